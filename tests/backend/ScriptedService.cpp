/*
 * Logs back-end operations for tests and answers them from settings held on the object. An
 * operation with a callback goes through Answer, which logs the call and hands over to the
 * coroutine Reply; that waits, runs the hook, builds a response from the failure switch or the
 * scripted results, notes the answer and runs the callback. An operation without a callback goes
 * through Record, which only logs, and WakeUp has a path of its own because it also adopts a host.
 * The operation string serves as both the log name and the key into Results, so renaming one
 * changes what tests must script and expect.
 */
#include "tests/backend/ScriptedService.h"

#include <stdexcept>

#include "engine/Logger.h"

namespace Velmor::Testing {
namespace {

// The scripted back end sends nothing over a network.
class NoTransport : public IWebTransport {
public:
    // DataService needs a transport, so this one turns any request that reaches it into an
    // exception. An operation that fell through to the base class and tried to send would then
    // fail at once instead of passing unnoticed.
    void Send(const Engine::WebRequest&, Done) override {
        throw std::logic_error("the scripted back end sends no requests");
    }
};

// Builds the argument text kept in a Call. Parts are not escaped, so a comma inside a name or
// description looks the same as a separator.
std::string Join(std::initializer_list<std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) {
        // The comma depends on the text so far, not on the position of the part. {"7", "0"} gives
        // "7,0" and {"7", ""} gives "7,", but {"", "2"} gives just "2" because nothing stood
        // before the second part.
        joined += (joined.empty() ? "" : ",") + part;
    }
    return joined;
}

// The 64-bit parameter takes the 32-bit ids and amounts, the container sizes and bool alike. A
// bool is logged as 1 or 0, not as a word.
std::string N(std::int64_t value) {
    return std::to_string(value);
}

// Logs a record by its Id alone, so two records with equal ids look the same in the log. A null
// pointer is accepted and logged as "none".
template <typename T>
std::string IdOf(const std::shared_ptr<const T>& record) {
    return record ? N(record->Id) : "none";
}

}  // namespace

// The base class gets the throwing transport.
ScriptedService::ScriptedService() : DataService(std::make_shared<NoTransport>()) {}

// A plain function, not a coroutine: the call is logged as soon as an operation is invoked, even
// if the returned task is never run. Only the reply is put off to Reply. T is deduced from the
// callback, so the operations need not name it.
template <typename T>
Engine::Task ScriptedService::Answer(std::string operation, std::string arguments,
                                     ResponseCallback<T> callback) {
    // The operation is copied here because the next line still moves it into Reply; the arguments
    // are not needed again.
    Calls.push_back({operation, std::move(arguments)});
    return Reply<T>(std::move(operation), std::move(callback));
}

// The parameters are taken by value so that they live in the coroutine frame across the waits;
// references to the caller's strings could dangle by the time the reply is built. The settings are
// read when the coroutine reaches them, not when the operation was called, so a test can change
// them while a task is waiting.
template <typename T>
Engine::Task ScriptedService::Reply(std::string operation, ResponseCallback<T> callback) {
    // Frames is compared again after each wait, so raising or lowering it affects tasks already in
    // the loop. With 0 the reply is made without waiting for a frame.
    for (int frame = 0; frame < Frames; ++frame) {
        co_await Engine::NextFrame();
    }
    if (!Answers) {
        // The condition is constantly false, so the task stays suspended here: the hook does not
        // run, nothing is added to Answered and the callback is not called. Setting Answers back
        // to true does not release a task that has got this far.
        Engine::WaitUntil never([] { return false; });
        co_await never;
    }
    if (BeforeAnswer) {
        // Runs before Fails and Results are read, so the hook can still change this very reply. It
        // runs ahead of a failure as well as a success.
        BeforeAnswer();
    }
    Response<T> reply;
    // Failure wins over a scripted result: with Fails set, an entry in Results for the operation
    // is ignored and no record is put into the reply.
    if (Fails) {
        reply.HttpError = true;
        reply.HttpErrorCode = "scripted_failure";
    } else if (const auto found = Results.find(operation); found != Results.end()) {
        // The cast checks the type at run time. If the stored record is not a T, or the stored
        // pointer is null, the reply carries a null Result without being marked as an error. The
        // record is shared with the map, so a repeated operation hands out the same object again.
        reply.Result = std::dynamic_pointer_cast<T>(found->second);
    } else {
        // With nothing scripted, each reply gets a fresh record of its own, which is why T must be
        // default constructible.
        reply.Result = std::make_shared<T>();
    }
    // Noted before the callback runs, so a callback that looks at Answered finds its own operation
    // there. The entry is made for an empty callback too.
    Answered.push_back(operation);
    if (callback) {
        callback(std::move(reply));
    }
}

// Logs and finishes, ignoring Frames, Answers, Fails and BeforeAnswer and leaving Answered alone.
// Unlike Answer this is itself a coroutine, so the entry is made when its body runs.
Engine::Task ScriptedService::Record(std::string operation, std::string arguments) {
    Calls.push_back({std::move(operation), std::move(arguments)});
    co_return;
}

// Logs the host first, since the next step moves it away. The scripted settings play no part here:
// the host is adopted before the wait, and the task always takes one frame more whatever Frames
// says.
Engine::Task ScriptedService::WakeUp(std::string host) {
    Calls.push_back({"WakeUp", host});
    AdoptHost(std::move(host));
    co_await Engine::NextFrame();
}
Engine::Task ScriptedService::GetConfig(ResponseCallback<ConfigData> callback) {
    return Answer("GetConfig", "", std::move(callback));
}
Engine::Task ScriptedService::Vars(ResponseCallback<GameVarsData> callback) {
    return Answer("Vars", "", std::move(callback));
}
// The score is logged straight after the player although the callback stands between them in the
// signature: player 7 with score 0 gives "7,0".
Engine::Task ScriptedService::CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                                           std::int32_t overrideScore) {
    return Answer("CreateBattle", Join({N(playerId), N(overrideScore)}), std::move(callback));
}
Engine::Task ScriptedService::FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                                           ResponseCallback<BattleData> callback) {
    return Answer("FinishBattle", Join({N(battleId), N(winnerId)}), std::move(callback));
}
Engine::Task ScriptedService::GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback) {
    return Answer("GetBattle", N(battleId), std::move(callback));
}
Engine::Task ScriptedService::CreateUser(std::string name, ResponseCallback<MyData> callback) {
    return Answer("CreateUser", name, std::move(callback));
}
// Logged as "CreateUser7", unlike the shorter overload, so a result for this one must be stored
// under that key. Of the equipped parts only the number is logged, so a test cannot tell from the
// log which parts were sent.
Engine::Task ScriptedService::CreateUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                         std::int32_t battleCount, std::int32_t battleWonCount,
                                         EquippedParts equippedParts, ResponseCallback<MyData> callback) {
    return Answer("CreateUser7",
                  Join({name, N(score), N(mechLevel), N(battleCount), N(battleWonCount),
                        N(static_cast<std::int64_t>(equippedParts.size()))}),
                  std::move(callback));
}
// Has the same argument layout as the long CreateUser: a user "Ann" with score 100, level 2, 5
// battles, 3 won and 4 parts gives "Ann,100,2,5,3,4".
Engine::Task ScriptedService::SyncUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                       std::int32_t battleCount, std::int32_t battleWonCount,
                                       EquippedParts equippedParts, ResponseCallback<MyData> callback) {
    return Answer("SyncUser",
                  Join({name, N(score), N(mechLevel), N(battleCount), N(battleWonCount),
                        N(static_cast<std::int64_t>(equippedParts.size()))}),
                  std::move(callback));
}
Engine::Task ScriptedService::SendUserName(std::string name, ResponseCallback<MyData> callback) {
    return Answer("SendUserName", name, std::move(callback));
}
Engine::Task ScriptedService::SendSocialData(std::string id, ResponseCallback<MyData> callback) {
    return Answer("SendSocialData", id, std::move(callback));
}
// The flag is logged as a digit, so token "abc" with notifications on gives "abc,1".
Engine::Task ScriptedService::SendFirebaseToken(std::string token, bool notificationsEnabled,
                                                ResponseCallback<ServerData> callback) {
    return Answer("SendFirebaseToken", Join({token, N(notificationsEnabled)}), std::move(callback));
}
// Logs how many latencies were passed, not the regions or their values: player 7 with three
// entries gives "7,3".
Engine::Task ScriptedService::RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                                           ResponseCallback<MatchRequestData> callback) {
    return Answer("RequestMatch", Join({N(playerId), N(static_cast<std::int64_t>(latencyInMs.size()))}),
                  std::move(callback));
}
// A gold pack is logged by its name rather than by an id, with "none" for a null pointer.
Engine::Task ScriptedService::BuyGold(std::shared_ptr<const GoldPack> goldPack,
                                      ResponseCallback<ServerData> callback) {
    return Answer("BuyGold", goldPack ? goldPack->Name() : "none", std::move(callback));
}
Engine::Task ScriptedService::BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItemData,
                                          ResponseCallback<ShopMechItemData> callback) {
    return Answer("BuyMechItem", IdOf(shopMechItemData), std::move(callback));
}
Engine::Task ScriptedService::Leaderboard(ResponseCallback<UserData> callback) {
    return Answer("Leaderboard", "", std::move(callback));
}
Engine::Task ScriptedService::RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>> callback) {
    return Answer("RemoteLeaderboards", "", std::move(callback));
}
// The Equip overloads share one operation name, and the word before the id tells them apart in the
// log, as in "Pilot,12" or "Pilot,none". They also share one entry in Results, so a record stored
// for one kind reaches a callback for an unrelated kind as null.
Engine::Task ScriptedService::Equip(std::shared_ptr<const PilotData> data,
                                    ResponseCallback<PilotData> callback) {
    return Answer("Equip", "Pilot," + IdOf(data), std::move(callback));
}
Engine::Task ScriptedService::Equip(std::shared_ptr<const ArmorData> data,
                                    ResponseCallback<ArmorData> callback) {
    return Answer("Equip", "Armor," + IdOf(data), std::move(callback));
}
Engine::Task ScriptedService::Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback) {
    return Answer("Equip", "Leg," + IdOf(data), std::move(callback));
}
Engine::Task ScriptedService::Equip(std::shared_ptr<const ShieldData> data,
                                    ResponseCallback<ShieldData> callback) {
    return Answer("Equip", "Shield," + IdOf(data), std::move(callback));
}
Engine::Task ScriptedService::Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback) {
    return Answer("Equip", "Arm," + IdOf(data), std::move(callback));
}
Engine::Task ScriptedService::Equip(std::shared_ptr<const CannonData> data,
                                    ResponseCallback<CannonData> callback) {
    return Answer("Equip", "Cannon," + IdOf(data), std::move(callback));
}
Engine::Task ScriptedService::StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                               ResponseCallback<ChestData> callback) {
    return Answer("StartUnlockChest", IdOf(chest), std::move(callback));
}
Engine::Task ScriptedService::OpenChest(std::shared_ptr<const ChestData> chest,
                                        ResponseCallback<ChestData> callback) {
    return Answer("OpenChest", IdOf(chest), std::move(callback));
}
// Without a scripted result the reply is a plain ItemData, whatever derived kind of item was
// passed in.
Engine::Task ScriptedService::UpgradeItem(std::shared_ptr<const ItemData> itemData,
                                          ResponseCallback<ItemData> callback) {
    return Answer("UpgradeItem", IdOf(itemData), std::move(callback));
}
Engine::Task ScriptedService::SetGold(std::int32_t gold) {
    return Record("SetGold", N(gold));
}
Engine::Task ScriptedService::UnlockAllItems() {
    return Record("UnlockAllItems", "");
}
Engine::Task ScriptedService::SetScore(std::int32_t score, ResponseCallback<MyData> callback) {
    return Answer("SetScore", Join({N(score), callback ? "callback" : "no callback"}), std::move(callback));
}
Engine::Task ScriptedService::SetXP(std::int32_t xp) {
    return Record("SetXP", N(xp));
}
Engine::Task ScriptedService::RefreshShop() {
    return Record("RefreshShop", "");
}
Engine::Task ScriptedService::ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData,
                                                    std::int32_t timeToReduce) {
    return Record("ReduceChestTimeWithAd", Join({IdOf(chestData), N(timeToReduce)}));
}
Engine::Task ScriptedService::WinBattle() {
    return Record("WinBattle", "");
}
Engine::Task ScriptedService::UnlockStoryBits() {
    return Record("UnlockStoryBits", "");
}
Engine::Task ScriptedService::ReduceRequestTime() {
    return Record("ReduceRequestTime", "");
}
Engine::Task ScriptedService::ResetDonations() {
    return Record("ResetDonations", "");
}
Engine::Task ScriptedService::IncreaseItems() {
    return Record("IncreaseItems", "");
}
Engine::Task ScriptedService::PatchUser() {
    return Record("PatchUser", "");
}
Engine::Task ScriptedService::PatchUserToken(std::string remoteToken, std::string token) {
    return Record("PatchUserToken", Join({remoteToken, token}));
}
// Has the same name and two-part form as the overload above, so the id 42 and the remote token
// "42" give equal entries when the other token matches.
Engine::Task ScriptedService::PatchUserToken(std::int32_t userId, std::string token) {
    return Record("PatchUserToken", Join({N(userId), token}));
}
Engine::Task ScriptedService::AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount) {
    return Record("AddCards", Join({IdOf(itemData), N(amount)}));
}
// The order is item id, amount, gold, xp: item 12, 3 cards, 50 gold and 10 xp give "12,3,50,10".
Engine::Task ScriptedService::DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount,
                                         std::int32_t gold, std::int32_t xp) {
    return Record("DonateCard", Join({IdOf(itemData), N(amount), N(gold), N(xp)}));
}
// The clan kind is logged as the number of its enumerator, so reordering ClanKind would change the
// text that tests compare with.
Engine::Task ScriptedService::CreateClan(std::string clanName, std::int32_t badge,
                                         std::string clanDescription, ClanKind kind, std::int32_t trophies,
                                         std::int32_t price, ResponseCallback<ClanData> callback) {
    return Answer(
        "CreateClan",
        Join({clanName, N(badge), clanDescription, N(static_cast<int>(kind)), N(trophies), N(price)}),
        std::move(callback));
}
// Starts with the clan id where CreateClan has the name, and ends with the trophies because an
// update has no price.
Engine::Task ScriptedService::UpdateClan(std::int32_t clanId, std::int32_t badge, std::string clanDescription,
                                         ClanKind kind, std::int32_t trophies,
                                         ResponseCallback<ClanData> callback) {
    return Answer("UpdateClan",
                  Join({N(clanId), N(badge), clanDescription, N(static_cast<int>(kind)), N(trophies)}),
                  std::move(callback));
}
// An empty term leaves no trace: page 2 of such a search is logged as "2", while the term "abc"
// gives "abc,2".
Engine::Task ScriptedService::SearchClan(std::string term, std::int32_t page,
                                         ResponseCallback<ClanData> callback) {
    return Answer("SearchClan", Join({term, N(page)}), std::move(callback));
}
Engine::Task ScriptedService::SearchUser(std::string term, std::int32_t page,
                                         ResponseCallback<UserData> callback) {
    return Answer("SearchUser", Join({term, N(page)}), std::move(callback));
}
Engine::Task ScriptedService::ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>> callback) {
    return Answer("ClanLeaderboards", "", std::move(callback));
}
Engine::Task ScriptedService::CreateClanMemberInvite(std::int32_t clanId,
                                                     ResponseCallback<ClanMemberInviteData> callback) {
    return Answer("CreateClanMemberInvite", N(clanId), std::move(callback));
}
// Shares its name, and so its scripted result, with the overload above; the second number shows
// which was called, "5" against "5,9".
Engine::Task ScriptedService::CreateClanMemberInvite(std::int32_t clanId, std::int32_t invitedUserId,
                                                     ResponseCallback<ClanMemberInviteData> callback) {
    return Answer("CreateClanMemberInvite", Join({N(clanId), N(invitedUserId)}), std::move(callback));
}
Engine::Task ScriptedService::CancelClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                     ResponseCallback<ClanMemberInviteData> callback) {
    return Answer("CancelClanMemberInvite", Join({N(clanId), N(clanMemberInviteId)}), std::move(callback));
}
Engine::Task ScriptedService::AcceptClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                     ResponseCallback<ClanMemberInviteData> callback) {
    return Answer("AcceptClanMemberInvite", Join({N(clanId), N(clanMemberInviteId)}), std::move(callback));
}
Engine::Task ScriptedService::RejectClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                     ResponseCallback<ClanMemberInviteData> callback) {
    return Answer("RejectClanMemberInvite", Join({N(clanId), N(clanMemberInviteId)}), std::move(callback));
}
Engine::Task ScriptedService::JoinClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) {
    return Answer("JoinClan", N(clanId), std::move(callback));
}
Engine::Task ScriptedService::LeaveClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) {
    return Answer("LeaveClan", N(clanId), std::move(callback));
}
// The operations on a member log the clan id first and the member id second, so a swapped pair
// shows up in the log.
Engine::Task ScriptedService::PromoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                                ResponseCallback<ClanMemberData> callback) {
    return Answer("PromoteClanMember", Join({N(clanId), N(clanMemberId)}), std::move(callback));
}
Engine::Task ScriptedService::DemoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                               ResponseCallback<ClanMemberData> callback) {
    return Answer("DemoteClanMember", Join({N(clanId), N(clanMemberId)}), std::move(callback));
}
Engine::Task ScriptedService::KickOutClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                                ResponseCallback<ClanMemberData> callback) {
    return Answer("KickOutClanMember", Join({N(clanId), N(clanMemberId)}), std::move(callback));
}
Engine::Task ScriptedService::BanClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                            ResponseCallback<ClanMemberData> callback) {
    return Answer("BanClanMember", Join({N(clanId), N(clanMemberId)}), std::move(callback));
}

}  // namespace Velmor::Testing
