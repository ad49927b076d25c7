/*
 * Forwards back-end calls to one of two services, the local environment's or the remote one's, and
 * adds what the app needs around the replies: analytics events, the clan chat connection and a
 * time limit on finishing a battle. Calls with extra work on success wrap the caller's callback in
 * ThenOnSuccess and copy what their reports need before the request is made. Operations that
 * return a task hand it to the caller, while those that return nothing start theirs on the facade.
 * OnCreated or UseEnvironments must have set both environments before the first request.
 */
#include "backend/DataServer.h"

#include <optional>
#include <stdexcept>

#include "backend/Analytics.h"
#include "backend/AppServices.h"
#include "backend/ConfigSeconds.h"
#include "backend/GoldPack.h"
#include "backend/ServerEnvironment.h"
#include "engine/Logger.h"
#include "records/ClanData.h"
#include "records/MechData.h"

namespace Velmor {
namespace {

// Asked anew wherever the current state matters, because the local back end may replace the record
// between two calls. The shared pointer keeps the record alive while it is read, and it is null
// before one is installed.
std::shared_ptr<MyData> Player() {
    return AppServices::CurrentPlayer().MyData();
}

// The battle count of the player's record, for the match events; none without a record.
std::optional<std::int32_t> PlayerBattleCount() {
    const auto player = Player();
    return player ? std::optional(player->BattleCount) : std::nullopt;
}

// A record without a mech counts as level 0, so level comparisons need no case of their own for
// it.
std::int32_t MechLevel(const MyData& player) {
    return player.MechData ? player.MechData->Level : 0;
}

std::string NameOf(const std::optional<std::string>& name) {
    return name.value_or("");
}

// What opening a chest is reported to have cost, fixed from the chest before it is opened.
struct ChestSpend {
    std::string ItemName;
    Currency SpentCurrency = Currency::Gems;
    std::int32_t Amount = 0;
};

// Picks one of three reports by CostAmount. A chest priced at 50 is reported under its kind plus
// "Chest", at 50 of its own currency. One at -1 gets the "OpenNow" prefix and 0 gems. Any other
// value, such as 0, gets the same prefix with the gems that OpenNowCost gives at this moment.
ChestSpend ChestSpendOf(const ChestData& chest) {
    const std::string kind(EnumName(chest.Kind));
    if (chest.CostAmount > 0) {
        return {kind + "Chest", chest.CostCurrency, chest.CostAmount};
    }
    // -1: a chest that costs nothing to open.
    if (chest.CostAmount == -1) {
        return {"OpenNow" + kind + "Chest", Currency::Gems, 0};
    }
    return {"OpenNow" + kind + "Chest", Currency::Gems, chest.OpenNowCost()};
}

}  // namespace

// The content type is the name of the part's CameraType with "Data" appended; a part without a
// name is reported with an empty item id.
void DataServerDetail::SelectContent(const ItemData& part) {
    Analytics::SelectContent(std::string(EnumName(part.CameraType())) + "Data", NameOf(part.Name),
                             part.Rarity, part.Level);
}

void DataServer::OnCreated() {
    SceneSingleton<DataServer>::OnCreated();
    // Switched on by the facade's settings, never off: a developer may have switched them on before.
    DataService::DebugRequests = DataService::DebugRequests || debugRequests;
    ReplyEnvelope::DebugResponses = ReplyEnvelope::DebugResponses || debugResponses;
    // Environments given through UseEnvironments before creation are kept. Testing one pointer is
    // enough, because the two are set together. The table returned by Environments keeps
    // ownership, and at() throws if an entry is absent.
    if (server == nullptr) {
        const auto& environments = ServerEnvironment::Environments();
        server = environments.at(ServerEnvironment::Name::Stub).get();
        remoteServer = environments.at(ServerEnvironment::Name::Config).get();
    }
}

// Only the addresses are stored, so both objects must outlive their use by the facade.
void DataServer::UseEnvironments(ServerEnvironment& local, ServerEnvironment& remote) {
    server = &local;
    remoteServer = &remote;
}

// A null connector becomes one that opens nothing, so the chat methods can call through the
// pointer without testing it.
void DataServer::SetChatConnector(std::shared_ptr<IChatConnector> connector) {
    chatWebSocket = connector ? std::move(connector) : std::make_shared<NoChatConnector>();
}

// Turns a request made too early into an exception that says why, instead of a null dereference.
// Most operations reach it while they are being called, before they have a task to return.
ServerEnvironment& DataServer::Environment(ServerEnvironment* environment) {
    if (environment == nullptr) {
        throw std::logic_error("The back-end facade has no environments before it is created");
    }
    return *environment;
}

// The environment is asked for its service at each request, so a switch made by UseEnvironments
// applies from the next request on.
DataService& DataServer::service() const {
    return Environment(server).Service();
}
DataService& DataServer::remoteService() const {
    return Environment(remoteServer).Service();
}

Engine::Task DataServer::WakeUp() {
    return Environment(server).WakeUp();
}
Engine::Task DataServer::RemoteWakeUp() {
    return Environment(remoteServer).WakeUp();
}

// This and the three credential methods below accept a missing environment: the questions answer
// false and the clearing does nothing. They can therefore be called before the facade is created,
// where a request would throw.
bool DataServer::HasValidCredentials() const {
    return server != nullptr && server->Service().HasValidCredentials();
}
void DataServer::ClearCredentials() {
    if (server != nullptr) {
        server->Service().ClearCredentials();
    }
}
bool DataServer::HasValidRemoteCredentials() const {
    return remoteServer != nullptr && remoteServer->Service().HasValidCredentials();
}
void DataServer::ClearRemoteCredentials() {
    if (remoteServer != nullptr) {
        remoteServer->Service().ClearCredentials();
    }
}

Engine::Task DataServer::GetConfig(ResponseCallback<ConfigData> callback) {
    return service().GetConfig(std::move(callback));
}
Engine::Task DataServer::GetRemoteConfig(ResponseCallback<ConfigData> callback) {
    // Once the remote configuration has arrived, a player who already belongs to a clan is
    // connected to its chat. Without a clan nothing happens, since FollowClan(true) never
    // disconnects.
    return remoteService().GetConfig(ThenOnSuccess<ConfigData>(
        std::move(callback), [this](const Response<ConfigData>&) { FollowClan(true); }));
}
Engine::Task DataServer::Vars(ResponseCallback<GameVarsData> callback) {
    return service().Vars(std::move(callback));
}

Engine::Task DataServer::CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                                      std::int32_t overrideScore) {
    return service().CreateBattle(playerId,
                                  ThenOnSuccess<BattleData>(std::move(callback),
                                                            [](const Response<BattleData>&) {
                                                                // The count is read when the reply is handled, not
                                                                // when the battle is requested, so it comes from the
                                                                // record that is current by then. Without a record
                                                                // no event is sent.
                                                                if (const auto count = PlayerBattleCount()) {
                                                                    Analytics::MatchStart(*count);
                                                                }
                                                            }),
                                  overrideScore);
}

Engine::Task DataServer::FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                                      ResponseCallback<BattleData> callback) {
    // The life token is taken here, while the facade surely exists, and travels as a weak pointer
    // in the task's own parameters. The task can then test it after each wait without touching the
    // facade.
    return RunFinishBattle(LifeToken(), battleId, winnerId, std::move(callback));
}

// Finishes a battle in four steps: note the player's score and rank, run the local finish as a
// separate task under a time limit, give the callback the reply or a made-up network error, then
// report what changed. The order matters, as the old score and rank are gone once the local back
// end has installed the new record. After every wait that is followed by a use of the facade's
// members, the token is tested again.
Engine::Task DataServer::RunFinishBattle(std::weak_ptr<void> facade, std::int32_t battleId,
                                         std::int32_t winnerId, ResponseCallback<BattleData> callback) {
    // The task's body may start later than the call that made it, so the facade can be gone
    // already.
    if (facade.expired()) {
        co_return;
    }
    // Left empty without a record, so that "unknown before" is not mistaken for a score or rank of
    // 0 and reported as a change.
    std::optional<std::int32_t> notedScore;
    std::optional<std::int32_t> notedRank;
    if (const auto before = Player()) {
        notedScore = before->Score;
        notedRank = before->Rank;
    }
    // The local finish runs on the facade and keeps its reply where this task can read it, also
    // after this task's host is gone: the battle is recorded either way.
    const auto kept = std::make_shared<std::optional<Response<BattleData>>>();
    Engine::TaskHandle finishing = StartTask(service().FinishBattle(
        battleId, winnerId, [kept](Response<BattleData> reply) { *kept = std::move(reply); }));
    // A local back end that does not answer is stopped at the bound, which ends the wait as well.
    const long bound = ServerSecondsSetting("finishbattlewait", DefaultFinishBattleWaitSeconds);
    // Shared with the timer task, which may outlive this one. It serves only to choose the log
    // text, telling a timeout from a task that ended for another reason.
    const auto boundReached = std::make_shared<bool>(false);
    Engine::TaskHandle timer = StartTask(StopAfter(finishing, static_cast<double>(bound), boundReached));
    co_await finishing;
    // The timer has no more work once the finish has ended; left alone, it would sleep on until
    // the bound.
    timer.Stop();
    // If the facade went away during the wait, the callback is not called and nothing is reported.
    if (facade.expired()) {
        co_return;
    }
    Response<BattleData> reply;
    // Whether there is an answer is decided by the stored reply and not by the timer's flag, so a
    // reply that came in counts even if the bound was reached as well.
    if (kept->has_value()) {
        reply = std::move(**kept);
    } else {
        // A missing answer is presented as a network error, so the caller hears of it through the
        // same callback and does not wait forever.
        reply.NetworkError = true;
        Engine::Logger::Error(*boundReached
                                  ? "The local back end did not answer FinishBattle of battle " +
                                        std::to_string(battleId) + " within " + std::to_string(bound) + " s"
                                  : "FinishBattle of battle " + std::to_string(battleId) +
                                        " ended without an answer (the local back end's task ended, or the "
                                        "facade's tasks were stopped)");
    }
    if (callback) {
        // The callback gets a copy, because the reply is still needed below for its success and
        // its winner.
        callback(Response<BattleData>(reply));
    }
    // The local back end has installed the player's new record by now.
    const std::shared_ptr<MyData> player = Player();
    if (!player) {
        co_return;
    }
    // The end of the match and the gold depend on the reply. The score and rank checks further
    // down depend only on the record, so they also run after a failed reply.
    if (reply.Success()) {
        Analytics::MatchEnd(player->BattleCount);
        co_await Engine::NextFrame();
        // The gold is reported only when this player won; a defeat sends the match event alone.
        if (reply.Result && reply.Result->WinnerId == player->Id) {
            Analytics::EarnVirtualCurrency(Currency::Gold, reply.Result->WinnerGold());
        }
    }
    co_await Engine::NextFrame();
    // Any difference counts, a loss as well as a gain. A noted 120 that is now 150 posts 150 with
    // the mech level and sends 150 to the remote back end; a score still at 120 does neither.
    if (notedScore && player->Score != *notedScore) {
        Analytics::PostScore("Score", player->Score, MechLevel(*player));
        // Frames have passed since the last test, and both the remote service and StartTask belong
        // to the facade. The analytics calls around it are static and need no such test.
        if (!facade.expired()) {
            // Started without waiting and with an empty callback, so a slow or failed remote
            // update does not hold up the rank report.
            StartTask(remoteService().SetScore(player->Score, {}));
        }
    }
    // A changed rank goes to analytics only; the score is the value passed on to the remote back
    // end.
    if (notedRank && player->Rank != *notedRank) {
        Analytics::PostScore("Rank", player->Rank, MechLevel(*player));
    }
}

// Races the given task against the clock. The flag is set from IsDone before Stop is called,
// because the task's state afterwards could no longer tell a timeout from a normal end. The handle
// and the flag are held by value, so neither depends on the task that started the timer.
Engine::Task DataServer::StopAfter(Engine::TaskHandle task, double seconds, std::shared_ptr<bool> stopped) {
    co_await Engine::WaitRealSeconds(seconds);
    *stopped = !task.IsDone();
    task.Stop();
}

Engine::Task DataServer::GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback) {
    return service().GetBattle(battleId, std::move(callback));
}
Engine::Task DataServer::CreateUser(std::string name, ResponseCallback<MyData> callback) {
    return service().CreateUser(std::move(name), std::move(callback));
}
// Unlike the local CreateUser, which needs just a name, the remote account is given the player's
// progress and equipped parts as well. SyncRemoteUser passes the same set for an account that is
// to be brought up to date.
Engine::Task DataServer::CreateRemoteUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                          std::int32_t battleCount, std::int32_t battleWonCount,
                                          EquippedParts equippedParts, ResponseCallback<MyData> callback) {
    return remoteService().CreateUser(std::move(name), score, mechLevel, battleCount, battleWonCount,
                                      std::move(equippedParts), std::move(callback));
}
Engine::Task DataServer::SyncRemoteUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                        std::int32_t battleCount, std::int32_t battleWonCount,
                                        EquippedParts equippedParts, ResponseCallback<MyData> callback) {
    return remoteService().SyncUser(std::move(name), score, mechLevel, battleCount, battleWonCount,
                                    std::move(equippedParts), std::move(callback));
}

Engine::Task DataServer::SendUserName(std::string name, ResponseCallback<MyData> callback) {
    return RunSendUserName(LifeToken(), std::move(name), std::move(callback));
}

// Renames locally first and then remotely, whatever the local reply was, since its result is not
// examined here. The same callback serves both requests, so it can run twice and must tolerate
// that.
Engine::Task DataServer::RunSendUserName(std::weak_ptr<void> facade, std::string name,
                                         ResponseCallback<MyData> callback) {
    // Taken at the start, while the asking task is the one running; the remote reply later arrives
    // on another task, where this host could no longer be asked for. Being weak, the pointer does
    // not keep the host alive.
    const std::weak_ptr<void> caller = co_await Engine::ThisTaskHostLife{};
    if (facade.expired()) {
        co_return;
    }
    // The name and the callback are passed as copies here, because the remote request below needs
    // both again and moves them.
    co_await service().SendUserName(name, callback);
    if (facade.expired()) {
        co_return;
    }
    // The remote reply comes on the facade's own task; it is handed over only while the host of
    // the task that asked is still there.
    StartTask(remoteService().SendUserName(std::move(name),
                                           [caller, callback = std::move(callback)](Response<MyData> reply) {
                                               if (callback && !caller.expired()) {
                                                   callback(std::move(reply));
                                               }
                                           }));
}

Engine::Task DataServer::SendSocialData(std::string id, ResponseCallback<MyData> callback) {
    return service().SendSocialData(std::move(id), std::move(callback));
}
Engine::Task DataServer::SendFirebaseToken(std::string token, bool notificationsEnabled,
                                           ResponseCallback<ServerData> callback) {
    return service().SendFirebaseToken(std::move(token), notificationsEnabled, std::move(callback));
}

Engine::Task DataServer::RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                                      ResponseCallback<MatchRequestData> callback) {
    return service().RequestMatch(
        playerId, std::move(latencyInMs),
        ThenOnSuccess<MatchRequestData>(std::move(callback), [](const Response<MatchRequestData>&) {
            // As with CreateBattle, the count belongs to the time of the reply, and a missing
            // record means no event.
            if (const auto count = PlayerBattleCount()) {
                Analytics::MatchRequest(*count);
            }
        }));
}

Engine::Task DataServer::BuyGold(std::shared_ptr<const GoldPack> goldPack,
                                 ResponseCallback<ServerData> callback) {
    // Checked before the pack is read, so the exception reaches the caller at once and no request
    // is made.
    if (!goldPack) {
        throw std::invalid_argument("BuyGold: the gold pack is none");
    }
    // The shared pointer is moved into the request, so the reports use their own copy of the pack
    // as it was when the purchase was made.
    const GoldPack pack = *goldPack;
    return service().BuyGold(
        std::move(goldPack),
        ThenOnSuccess<ServerData>(std::move(callback), [pack](const Response<ServerData>&) {
            // A successful purchase makes two events: the gems spent under the pack's name and the
            // gold received for them.
            Analytics::SpendVirtualCurrency(pack.Name(), Currency::Gems, pack.Cost);
            Analytics::EarnVirtualCurrency(Currency::Gold, pack.JustAmount());
        }));
}

Engine::Task DataServer::BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItemData,
                                     ResponseCallback<ShopMechItemData> callback) {
    if (!shopMechItemData) {
        throw std::invalid_argument("BuyMechItem: the offer is none");
    }
    // The four values are copied out before the offer is moved into the request, and the success
    // handler captures them by value. An offer without a part is reported with an empty item name.
    const std::string itemName = shopMechItemData->ItemData ? NameOf(shopMechItemData->ItemData->Name) : "";
    const Currency currency = shopMechItemData->CostCurrency;
    const std::int32_t amount = shopMechItemData->CostAmount;
    const std::int32_t points = shopMechItemData->Points;
    return service().BuyMechItem(
        std::move(shopMechItemData),
        ThenOnSuccess<ShopMechItemData>(std::move(callback), [=](const Response<ShopMechItemData>&) {
            Analytics::SpendVirtualCurrency(itemName, currency, amount, points);
        }));
}

Engine::Task DataServer::Leaderboard(ResponseCallback<UserData> callback) {
    return service().Leaderboard(std::move(callback));
}
Engine::Task DataServer::RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>> callback) {
    return remoteService().RemoteLeaderboards(std::move(callback));
}
Engine::Task DataServer::ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>> callback) {
    return remoteService().ClanLeaderboards(std::move(callback));
}

Engine::Task DataServer::StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                          ResponseCallback<ChestData> callback) {
    return service().StartUnlockChest(std::move(chest), std::move(callback));
}

Engine::Task DataServer::OpenChest(std::shared_ptr<const ChestData> chest,
                                   ResponseCallback<ChestData> callback) {
    if (!chest) {
        throw std::invalid_argument("OpenChest: the chest is none");
    }
    // Must come before the request, both because the chest is moved into it and because the cost
    // has to describe the chest while still unopened.
    const ChestSpend spend = ChestSpendOf(*chest);
    return service().OpenChest(
        std::move(chest),
        ThenOnSuccess<ChestData>(std::move(callback), [spend](const Response<ChestData>& reply) {
            // The spending is reported even when the reply carries no chest. The contents follow
            // only where they are above 0: a chest with 40 gold and no gems gives the spending and
            // one gold event.
            Analytics::SpendVirtualCurrency(spend.ItemName, spend.SpentCurrency, spend.Amount);
            if (!reply.Result) {
                return;
            }
            if (reply.Result->Gold > 0) {
                Analytics::EarnVirtualCurrency(Currency::Gold, reply.Result->Gold);
            }
            if (reply.Result->Gems > 0) {
                Analytics::EarnVirtualCurrency(Currency::Gems, reply.Result->Gems);
            }
        }));
}

Engine::Task DataServer::UpgradeItem(std::shared_ptr<const ItemData> itemData,
                                     ResponseCallback<ItemData> callback) {
    if (!itemData) {
        throw std::invalid_argument("UpgradeItem: the part is none");
    }
    const auto before = Player();
    // The number is copied instead of being read from the old record later. Replies may patch that
    // record in place, and the old level would then already show the new value.
    const std::optional<std::int32_t> levelBefore = before ? std::optional(MechLevel(*before)) : std::nullopt;
    const std::string itemName = "Upgrade" + NameOf(itemData->Name);
    const std::int32_t gold = itemData->GoldToUpgrade;
    return service().UpgradeItem(std::move(itemData),
                                 ThenOnSuccess<ItemData>(std::move(callback), [=](const Response<ItemData>&) {
                                     Analytics::SpendVirtualCurrency(itemName, Currency::Gold, gold);
                                     const auto after = Player();
                                     // Reports the level reached, not the steps taken: 4 to 5
                                     // sends 5, 4 to 6 sends a single event with 6, and an
                                     // unchanged level sends nothing. The record is fetched again
                                     // because the upgrade may have replaced it.
                                     if (after && levelBefore && MechLevel(*after) > *levelBefore) {
                                         Analytics::LevelUp(MechLevel(*after));
                                     }
                                 }));
}

// From here down to DonateCard the operations act on the local service and run as tasks of the
// facade. They return at once, before the work is known to be done, and take no callback, so a
// caller cannot learn the result from them.
void DataServer::SetScore(std::int32_t score) {
    StartTask(service().SetScore(score, {}));
}
void DataServer::SetGold(std::int32_t gold) {
    StartTask(service().SetGold(gold));
}
void DataServer::UnlockAllItems() {
    StartTask(service().UnlockAllItems());
}
void DataServer::SetXP(std::int32_t xp) {
    StartTask(service().SetXP(xp));
}
void DataServer::RefreshShop() {
    StartTask(service().RefreshShop());
}
// The chest is handed on without a null check, unlike in OpenChest, because none of its fields is
// read here.
void DataServer::ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData,
                                       std::int32_t timeToReduce) {
    StartTask(service().ReduceChestTimeWithAd(std::move(chestData), timeToReduce));
}
void DataServer::WinBattle() {
    StartTask(service().WinBattle());
}
void DataServer::UnlockStoryBits() {
    StartTask(service().UnlockStoryBits());
}
void DataServer::ReduceRequestTime() {
    StartTask(service().ReduceRequestTime());
}
void DataServer::ResetDonations() {
    StartTask(service().ResetDonations());
}
void DataServer::IncreaseItems() {
    StartTask(service().IncreaseItems());
}
void DataServer::PatchUser() {
    StartTask(service().PatchUser());
}
void DataServer::PatchUserToken(std::string remoteToken, std::string token) {
    StartTask(service().PatchUserToken(std::move(remoteToken), std::move(token)));
}
void DataServer::PatchUserToken(std::int32_t userId, std::string token) {
    StartTask(service().PatchUserToken(userId, std::move(token)));
}
void DataServer::AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount) {
    StartTask(service().AddCards(std::move(itemData), amount));
}
void DataServer::DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount, std::int32_t gold,
                            std::int32_t xp) {
    StartTask(service().DonateCard(std::move(itemData), amount, gold, xp));
}

// Brings the chat in line with the player's clan, but only in the direction asked for. With true
// it connects if there is a clan; with false it disconnects if there is none; the other two
// combinations change nothing. A leave reply handled while the record still shows a clan therefore
// keeps the chat open. A missing record counts as having no clan.
void DataServer::FollowClan(bool connect) {
    const auto player = Player();
    ClanData* clan = player ? player->Clan() : nullptr;
    if (connect && clan != nullptr) {
        ConnectToChat(clan->Id);
    } else if (!connect && clan == nullptr) {
        DisconnectFromChat();
    }
}

Engine::Task DataServer::CreateClan(std::string clanName, std::int32_t badge, std::string clanDescription,
                                    ClanKind kind, std::int32_t trophies, std::int32_t price,
                                    ResponseCallback<ClanData> callback) {
    // The chat of the new clan is opened through the player's record and not through the clan in
    // the reply, so the record must show the clan by the time the handler runs.
    return remoteService().CreateClan(
        std::move(clanName), badge, std::move(clanDescription), kind, trophies, price,
        ThenOnSuccess<ClanData>(std::move(callback),
                                [this](const Response<ClanData>&) { FollowClan(true); }));
}
Engine::Task DataServer::UpdateClan(std::int32_t clanId, std::int32_t badge, std::string clanDescription,
                                    ClanKind kind, std::int32_t trophies,
                                    ResponseCallback<ClanData> callback) {
    return remoteService().UpdateClan(clanId, badge, std::move(clanDescription), kind, trophies,
                                      std::move(callback));
}
Engine::Task DataServer::SearchClan(std::string term, std::int32_t page,
                                    ResponseCallback<ClanData> callback) {
    return remoteService().SearchClan(std::move(term), page, std::move(callback));
}
Engine::Task DataServer::SearchUser(std::string term, std::int32_t page,
                                    ResponseCallback<UserData> callback) {
    return remoteService().SearchUser(std::move(term), page, std::move(callback));
}
Engine::Task DataServer::JoinClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) {
    // Here too the clan to connect to comes from the record; the clanId argument only addresses
    // the request.
    return remoteService().JoinClan(
        clanId, ThenOnSuccess<ClanMemberData>(std::move(callback),
                                              [this](const Response<ClanMemberData>&) { FollowClan(true); }));
}
Engine::Task DataServer::LeaveClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) {
    // Passing false closes the chat only once the record no longer shows a clan.
    return remoteService().LeaveClan(
        clanId, ThenOnSuccess<ClanMemberData>(
                    std::move(callback), [this](const Response<ClanMemberData>&) { FollowClan(false); }));
}
// From here down to BanClanMember the requests go to the remote service with the caller's callback
// unchanged. None of them calls FollowClan, so the facade leaves the chat connection as it is.
Engine::Task DataServer::CreateClanMemberInvite(std::int32_t clanId,
                                                ResponseCallback<ClanMemberInviteData> callback) {
    return remoteService().CreateClanMemberInvite(clanId, std::move(callback));
}
Engine::Task DataServer::CreateClanMemberInvite(std::int32_t clanId, std::int32_t invitedUserId,
                                                ResponseCallback<ClanMemberInviteData> callback) {
    return remoteService().CreateClanMemberInvite(clanId, invitedUserId, std::move(callback));
}
Engine::Task DataServer::CancelClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                ResponseCallback<ClanMemberInviteData> callback) {
    return remoteService().CancelClanMemberInvite(clanId, clanMemberInviteId, std::move(callback));
}
Engine::Task DataServer::AcceptClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                ResponseCallback<ClanMemberInviteData> callback) {
    return remoteService().AcceptClanMemberInvite(clanId, clanMemberInviteId, std::move(callback));
}
Engine::Task DataServer::RejectClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                ResponseCallback<ClanMemberInviteData> callback) {
    return remoteService().RejectClanMemberInvite(clanId, clanMemberInviteId, std::move(callback));
}
Engine::Task DataServer::PromoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                           ResponseCallback<ClanMemberData> callback) {
    return remoteService().PromoteClanMember(clanId, clanMemberId, std::move(callback));
}
Engine::Task DataServer::DemoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                          ResponseCallback<ClanMemberData> callback) {
    return remoteService().DemoteClanMember(clanId, clanMemberId, std::move(callback));
}
Engine::Task DataServer::KickOutClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                           ResponseCallback<ClanMemberData> callback) {
    return remoteService().KickOutClanMember(clanId, clanMemberId, std::move(callback));
}
Engine::Task DataServer::BanClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                       ResponseCallback<ClanMemberData> callback) {
    return remoteService().BanClanMember(clanId, clanMemberId, std::move(callback));
}

// Builds the socket address from the API address, to which it adds a slash, so apiUrl should not
// end with one. Clan 7 gives the path "/clans/7/chat".
std::string DataServer::ChatUrl(const std::string& apiUrl, std::int32_t clanId) {
    std::string url = apiUrl;
    // Every "http" becomes "ws": http:// gives ws://, https:// gives wss://.
    for (std::size_t at = url.find("http"); at != std::string::npos; at = url.find("http", at + 2)) {
        // The search goes on two characters further, just behind the inserted "ws". With "https"
        // at position 0 the text becomes "wss" and the next search starts at the remaining "s", so
        // replaced text is not examined again.
        url.replace(at, 4, "ws");
    }
    return url + "/clans/" + std::to_string(clanId) + "/chat";
}

void DataServer::ConnectToChat(std::int32_t clanId) {
    // The message list and its paging start afresh with every connection, so messages of a
    // previous clan do not mix with those of the new one.
    Messages.clear();
    MoreMessagesPage = 1;
    LastPage = false;
    tryReconnect = true;
    const std::vector<std::uint8_t> token = service().tokenBytes();
    IChatConnector::Headers headers;
    // Without a token the header is left out rather than sent empty; the bundle version goes along
    // in either case.
    if (!token.empty()) {
        headers.emplace_back("X-TOKEN", std::string(token.begin(), token.end()));
    }
    headers.emplace_back("X-BUNDLE-VERSION", std::to_string(Version));
    chatWebSocket->Connect(ChatUrl(ServerEnvironment::Current().ApiUrl(), clanId), headers);
}

void DataServer::DisconnectFromChat() {
    // Cleared before the socket is closed, so whatever reacts to the closing already finds that no
    // reconnect is wanted. The messages stay until the next ConnectToChat.
    tryReconnect = false;
    chatWebSocket->Disconnect();
}

}  // namespace Velmor
