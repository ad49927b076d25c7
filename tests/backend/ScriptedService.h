/*
 * Declares a DataService for tests that replies from public fields instead of a server, and an
 * environment that creates it. A test sets the fields, starts an operation's task, lets frames
 * pass and then compares the two logs, one of calls made and one of replies given. The fields
 * belong to the whole service rather than to one call, so tasks that wait at the same time share
 * them. The environment lets code that asks for its service through ServerEnvironment meet the
 * scripted one, while the test reaches the same object with its full type.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/DataService.h"
#include "backend/GoldPack.h"
#include "backend/ServerEnvironment.h"
#include "engine/Task.h"

namespace Velmor::Testing {

// A back end whose replies a test scripts: every operation is recorded with its arguments, and
// answers after a number of frames (or never) with a success or an HTTP error and the record the
// test gave for that operation.
class ScriptedService : public DataService {
public:
    // One logged operation. The arguments are flattened to a single comma-separated string, so a
    // test can write an expected call as two literals.
    struct Call {
        std::string Operation;
        std::string Arguments;
        // Compares both strings exactly, which lets whole lists of calls be compared in one
        // assertion.
        bool operator==(const Call&) const = default;
    };

    // Needs no arguments, since the service supplies its own transport, one that throws when used.
    ScriptedService();

    // Frames between the task's first run and its answer.
    int Frames = 1;
    // False: the task waits for ever and never calls back.
    bool Answers = true;
    // True: replies carry an HTTP error with the code "scripted_failure" and no record, even where
    // Results has an entry. It has no effect on operations without a callback, which have no way
    // to report an error.
    bool Fails = false;
    // Runs just before a reply is handed over (a back end that installs the player's new record).
    std::function<void()> BeforeAnswer;
    // The result of an operation by name; a new empty record of the reply's type otherwise.
    std::map<std::string, std::shared_ptr<ServerData>> Results;

    // Grows over the life of the service and is not cleared by it. An operation with a callback is
    // entered when it is called, so it appears here even while its answer is still pending or is
    // never to come.
    std::vector<Call> Calls;
    // Callbacks run, by operation.
    std::vector<std::string> Answered;

    // Adopts the host as well as logging the call. It does not follow Frames, Answers or Fails, so
    // a service that is scripted never to answer can still be woken.
    Engine::Task WakeUp(std::string host) override;
    Engine::Task GetConfig(ResponseCallback<ConfigData> callback) override;
    Engine::Task Vars(ResponseCallback<GameVarsData> callback) override;
    Engine::Task CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                              std::int32_t overrideScore) override;
    Engine::Task FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                              ResponseCallback<BattleData> callback) override;
    Engine::Task GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback) override;
    Engine::Task CreateUser(std::string name, ResponseCallback<MyData> callback) override;
    // Scripted under the key "CreateUser7"; an entry for "CreateUser" affects only the overload
    // above.
    Engine::Task CreateUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                            std::int32_t battleCount, std::int32_t battleWonCount,
                            EquippedParts equippedParts, ResponseCallback<MyData> callback) override;
    Engine::Task SyncUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                          std::int32_t battleCount, std::int32_t battleWonCount, EquippedParts equippedParts,
                          ResponseCallback<MyData> callback) override;
    Engine::Task SendUserName(std::string name, ResponseCallback<MyData> callback) override;
    Engine::Task SendSocialData(std::string id, ResponseCallback<MyData> callback) override;
    Engine::Task SendFirebaseToken(std::string token, bool notificationsEnabled,
                                   ResponseCallback<ServerData> callback) override;
    // The log keeps the size of the latency table and not its contents.
    Engine::Task RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                              ResponseCallback<MatchRequestData> callback) override;
    // The reply type is ServerData itself, the type Results stores, so any record scripted for
    // this operation passes the cast.
    Engine::Task BuyGold(std::shared_ptr<const GoldPack> goldPack,
                         ResponseCallback<ServerData> callback) override;
    Engine::Task BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItemData,
                             ResponseCallback<ShopMechItemData> callback) override;
    // The reply type is UserData here and a LeaderboardData for the remote boards below, so a
    // record scripted for one operation does not serve the other.
    Engine::Task Leaderboard(ResponseCallback<UserData> callback) override;
    Engine::Task RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>> callback) override;
    // Overload resolution picks the reply type from the record passed, so a bare nullptr as the
    // record does not by itself say which kind is meant. A typed null pointer is fine and is
    // logged as "none".
    Engine::Task Equip(std::shared_ptr<const PilotData> data, ResponseCallback<PilotData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ArmorData> data, ResponseCallback<ArmorData> callback) override;
    Engine::Task Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ShieldData> data,
                       ResponseCallback<ShieldData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback) override;
    Engine::Task Equip(std::shared_ptr<const CannonData> data,
                       ResponseCallback<CannonData> callback) override;
    // The chest is const and is only read for its id. A test that needs a changed chest must
    // supply it through Results or change its own state in BeforeAnswer.
    Engine::Task StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                  ResponseCallback<ChestData> callback) override;
    Engine::Task OpenChest(std::shared_ptr<const ChestData> chest,
                           ResponseCallback<ChestData> callback) override;
    Engine::Task UpgradeItem(std::shared_ptr<const ItemData> itemData,
                             ResponseCallback<ItemData> callback) override;
    // Takes no callback, so the task ends as soon as the call is logged and nothing is added to
    // Answered. A test should look for such operations in Calls.
    Engine::Task SetGold(std::int32_t gold) override;
    Engine::Task UnlockAllItems() override;
    Engine::Task SetScore(std::int32_t score, ResponseCallback<MyData> callback) override;
    Engine::Task SetXP(std::int32_t xp) override;
    Engine::Task RefreshShop() override;
    Engine::Task ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData,
                                       std::int32_t timeToReduce) override;
    Engine::Task WinBattle() override;
    Engine::Task UnlockStoryBits() override;
    Engine::Task ReduceRequestTime() override;
    Engine::Task ResetDonations() override;
    Engine::Task IncreaseItems() override;
    Engine::Task PatchUser() override;
    Engine::Task PatchUserToken(std::string remoteToken, std::string token) override;
    // An integer first argument selects this overload and a string selects the one above; both are
    // logged as "PatchUserToken".
    Engine::Task PatchUserToken(std::int32_t userId, std::string token) override;
    Engine::Task AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount) override;
    Engine::Task DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount, std::int32_t gold,
                            std::int32_t xp) override;
    // The log follows the parameter order, with the kind as a number and the callback left out.
    Engine::Task CreateClan(std::string clanName, std::int32_t badge, std::string clanDescription,
                            ClanKind kind, std::int32_t trophies, std::int32_t price,
                            ResponseCallback<ClanData> callback) override;
    Engine::Task UpdateClan(std::int32_t clanId, std::int32_t badge, std::string clanDescription,
                            ClanKind kind, std::int32_t trophies,
                            ResponseCallback<ClanData> callback) override;
    Engine::Task SearchClan(std::string term, std::int32_t page,
                            ResponseCallback<ClanData> callback) override;
    Engine::Task SearchUser(std::string term, std::int32_t page,
                            ResponseCallback<UserData> callback) override;
    Engine::Task ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>> callback) override;
    // Invites without naming a user; the log then holds the clan id alone.
    Engine::Task CreateClanMemberInvite(std::int32_t clanId,
                                        ResponseCallback<ClanMemberInviteData> callback) override;
    Engine::Task CreateClanMemberInvite(std::int32_t clanId, std::int32_t invitedUserId,
                                        ResponseCallback<ClanMemberInviteData> callback) override;
    Engine::Task CancelClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                        ResponseCallback<ClanMemberInviteData> callback) override;
    Engine::Task AcceptClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                        ResponseCallback<ClanMemberInviteData> callback) override;
    Engine::Task RejectClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                        ResponseCallback<ClanMemberInviteData> callback) override;
    Engine::Task JoinClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) override;
    Engine::Task LeaveClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback) override;
    // The second id is that of the membership, not a user id as in the two-id invite above.
    Engine::Task PromoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                   ResponseCallback<ClanMemberData> callback) override;
    Engine::Task DemoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                  ResponseCallback<ClanMemberData> callback) override;
    Engine::Task KickOutClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                   ResponseCallback<ClanMemberData> callback) override;
    Engine::Task BanClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                               ResponseCallback<ClanMemberData> callback) override;

private:
    // Defined in the .cpp file, which works because the only callers are the operations there. An
    // inline call from this header in another source file would not find the definition.
    template <typename T>
    Engine::Task Answer(std::string operation, std::string arguments, ResponseCallback<T> callback);
    // The path for operations that have no callback: the log entry is all they produce.
    Engine::Task Record(std::string operation, std::string arguments);
    // The delayed half of Answer. It is a member coroutine and uses the service's fields after
    // each wait, so the service must outlive every task that is still to be resumed.
    template <typename T>
    Engine::Task Reply(std::string operation, ResponseCallback<T> callback);
};

// An environment whose service is a scripted back end.
class ScriptedEnvironment : public ServerEnvironment {
public:
    explicit ScriptedEnvironment(std::string apiUrl) : ServerEnvironment(std::move(apiUrl), "") {}
    // Each call makes a new service with default settings and empty logs. The base class decides
    // when to call it, so settings should go on the object that Scripted returns.
    std::unique_ptr<DataService> NewService() override { return std::make_unique<ScriptedService>(); }
    // The cast is unchecked and holds because NewService above makes a ScriptedService. A subclass
    // that overrides NewService with another type would make this undefined behaviour.
    ScriptedService& Scripted() { return static_cast<ScriptedService&>(Service()); }
};

}  // namespace Velmor::Testing
