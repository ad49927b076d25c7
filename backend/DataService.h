#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "backend/IWebTransport.h"
#include "backend/Response.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "records/ArmData.h"
#include "records/BattleData.h"
#include "records/CannonData.h"
#include "records/ChestData.h"
#include "records/ClanData.h"
#include "records/ClanMemberData.h"
#include "records/ClanMemberInviteData.h"
#include "records/DefensiveItemData.h"
#include "records/ItemData.h"
#include "records/MyData.h"
#include "records/ServiceRecords.h"
#include "records/ShopMechItemData.h"
#include "records/UserData.h"

namespace Velmor {

class GoldPack;

// Maps sent to the back end keep their order, so a request body (and its signature) is the same on
// every run.
using EquippedParts = std::vector<std::pair<std::string, std::int32_t>>;
using RegionLatencies = std::vector<std::pair<std::string, std::int64_t>>;

// The back-end service interface. This class is the remote back end's REST client; the local back
// end derives from it and replaces the operations it serves. Every operation returns a task that
// does nothing until the frame loop runs it. Its callback, when it has one, runs on the main thread
// from inside that task, never inside the call, at most once per run, with an envelope of its own;
// failures arrive as the envelope's flags. A callback may be empty: the reply is then dropped.
// Record arguments are shared, so a task that runs after its caller has moved on still has them.
//
// As the REST client, every operation the remote back end serves is one request to the host plus a
// resource path, signed over its body and the saved token, and it calls back exactly once for every
// request it starts: with the reply, or with NetworkError when none came (no connection, the time-out,
// no host to send to). Arguments that cannot make a request (a part kind without a path, a missing
// equipped part) are programming errors, refused in the call before any task exists.
class DataService {
public:
    // Through the engine's web client.
    DataService();
    explicit DataService(std::shared_ptr<IWebTransport> transport);
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;
    virtual ~DataService() = default;

    virtual Engine::Task WakeUp(std::string host);
    virtual Engine::Task GetConfig(ResponseCallback<ConfigData> callback);
    virtual Engine::Task Vars(ResponseCallback<GameVarsData> callback);
    // overrideScore -1: none.
    virtual Engine::Task CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                                      std::int32_t overrideScore);
    virtual Engine::Task FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                                      ResponseCallback<BattleData> callback);
    virtual Engine::Task GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback);
    virtual Engine::Task CreateUser(std::string name, ResponseCallback<MyData> callback);
    virtual Engine::Task CreateUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                    std::int32_t battleCount, std::int32_t battleWonCount,
                                    EquippedParts equippedParts, ResponseCallback<MyData> callback);
    virtual Engine::Task SyncUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                  std::int32_t battleCount, std::int32_t battleWonCount,
                                  EquippedParts equippedParts, ResponseCallback<MyData> callback);
    virtual Engine::Task SendUserName(std::string name, ResponseCallback<MyData> callback);
    virtual Engine::Task SendSocialData(std::string id, ResponseCallback<MyData> callback);
    virtual Engine::Task SendFirebaseToken(std::string token, bool notificationsEnabled,
                                           ResponseCallback<ServerData> callback);
    virtual Engine::Task RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                                      ResponseCallback<MatchRequestData> callback);
    virtual Engine::Task BuyGold(std::shared_ptr<const GoldPack> goldPack,
                                 ResponseCallback<ServerData> callback);
    virtual Engine::Task BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItemData,
                                     ResponseCallback<ShopMechItemData> callback);
    // A list reply.
    virtual Engine::Task Leaderboard(ResponseCallback<UserData> callback);
    virtual Engine::Task RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>> callback);
    // Equip, one overload per part kind.
    virtual Engine::Task Equip(std::shared_ptr<const PilotData> data, ResponseCallback<PilotData> callback);
    virtual Engine::Task Equip(std::shared_ptr<const ArmorData> data, ResponseCallback<ArmorData> callback);
    virtual Engine::Task Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback);
    virtual Engine::Task Equip(std::shared_ptr<const ShieldData> data, ResponseCallback<ShieldData> callback);
    virtual Engine::Task Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback);
    virtual Engine::Task Equip(std::shared_ptr<const CannonData> data, ResponseCallback<CannonData> callback);
    virtual Engine::Task StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                          ResponseCallback<ChestData> callback);
    virtual Engine::Task OpenChest(std::shared_ptr<const ChestData> chest,
                                   ResponseCallback<ChestData> callback);
    virtual Engine::Task UpgradeItem(std::shared_ptr<const ItemData> itemData,
                                     ResponseCallback<ItemData> callback);
    virtual Engine::Task SetGold(std::int32_t gold);
    virtual Engine::Task UnlockAllItems();
    virtual Engine::Task SetScore(std::int32_t score, ResponseCallback<MyData> callback);
    virtual Engine::Task SetXP(std::int32_t xp);
    virtual Engine::Task RefreshShop();
    virtual Engine::Task ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData,
                                               std::int32_t timeToReduce);
    virtual Engine::Task WinBattle();
    virtual Engine::Task UnlockStoryBits();
    virtual Engine::Task ReduceRequestTime();
    virtual Engine::Task ResetDonations();
    virtual Engine::Task IncreaseItems();
    virtual Engine::Task PatchUser();
    virtual Engine::Task PatchUserToken(std::string remoteToken, std::string token);
    virtual Engine::Task PatchUserToken(std::int32_t userId, std::string token);
    virtual Engine::Task AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount);
    virtual Engine::Task DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount,
                                    std::int32_t gold, std::int32_t xp);

    // Clans: served by the remote back end only.
    virtual Engine::Task CreateClan(std::string clanName, std::int32_t badge, std::string clanDescription,
                                    ClanKind kind, std::int32_t trophies, std::int32_t price,
                                    ResponseCallback<ClanData> callback);
    virtual Engine::Task UpdateClan(std::int32_t clanId, std::int32_t badge, std::string clanDescription,
                                    ClanKind kind, std::int32_t trophies,
                                    ResponseCallback<ClanData> callback);
    // List replies.
    virtual Engine::Task SearchClan(std::string term, std::int32_t page, ResponseCallback<ClanData> callback);
    virtual Engine::Task SearchUser(std::string term, std::int32_t page, ResponseCallback<UserData> callback);
    virtual Engine::Task ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>> callback);
    // A request to join.
    virtual Engine::Task CreateClanMemberInvite(std::int32_t clanId,
                                                ResponseCallback<ClanMemberInviteData> callback);
    // An invitation of another player.
    virtual Engine::Task CreateClanMemberInvite(std::int32_t clanId, std::int32_t invitedUserId,
                                                ResponseCallback<ClanMemberInviteData> callback);
    virtual Engine::Task CancelClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                ResponseCallback<ClanMemberInviteData> callback);
    virtual Engine::Task AcceptClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                ResponseCallback<ClanMemberInviteData> callback);
    virtual Engine::Task RejectClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                                ResponseCallback<ClanMemberInviteData> callback);
    virtual Engine::Task JoinClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback);
    virtual Engine::Task LeaveClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback);
    virtual Engine::Task PromoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                           ResponseCallback<ClanMemberData> callback);
    virtual Engine::Task DemoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                          ResponseCallback<ClanMemberData> callback);
    virtual Engine::Task KickOutClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                           ResponseCallback<ClanMemberData> callback);
    virtual Engine::Task BanClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                       ResponseCallback<ClanMemberData> callback);

    // The saved token serves the local and the remote back end alike.
    bool HasValidCredentials() const;
    // Forgets the saved token and saves the game with the cloud hand-off.
    void ClearCredentials();
    // The saved token in ASCII (anything else becomes '?'); empty without one.
    std::vector<std::uint8_t> tokenBytes() const;

    // The base URL of every request; empty until WakeUp accepted one.
    const std::string& Host() const { return host; }

    // The facade's debug switch: log every request's method and URL, and its body with the values of
    // token fields hidden. Headers (the token, the signature) are never logged.
    static inline bool DebugRequests = false;
    static constexpr long DefaultTimeoutSeconds = 30;
    static constexpr const char* BundleVersion = "12";

protected:
    // Takes the host as it is, without the checks WakeUp makes of a remote back end's address.
    void AdoptHost(std::string newHost);

    std::string host;
    // The part-kind word of the part paths, by record type.
    std::map<std::type_index, std::string> typeToUrl;

private:
    // A prepared request; none when there is no host to send it to.
    using Prepared = std::optional<Engine::WebRequest>;

    // The URL, the time-out, the form body of a POST (form, empty or not) and the headers; logged
    // under the debug switch.
    Prepared Prepare(const char* method, const std::string& path, const Engine::FormFields* form) const;
    Prepared Post(const std::string& path) const;
    void AddHeaders(Engine::WebRequest& request) const;

    // Sends the request, waits for it, reads the reply and calls back.
    template <typename T>
    Engine::Task SendWebRequest(Prepared request, ResponseCallback<T> callback);
    // Builds the request on the task's first run, then sends it.
    template <typename T>
    Engine::Task SendOnFirstRun(const char* method, std::string path, Engine::FormFields form,
                                ResponseCallback<T> callback);
    Engine::Task CreateOrSyncUser(std::string path, Engine::FormFields form,
                                  ResponseCallback<MyData> callback);
    const std::string& PartUrl(const ServerData& record) const;
    template <typename T>
    Engine::Task EquipPart(const std::shared_ptr<const T>& data, ResponseCallback<T> callback);

    std::shared_ptr<IWebTransport> transport;
    long timeoutSeconds = DefaultTimeoutSeconds;
};

}  // namespace Velmor
