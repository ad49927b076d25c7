#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/ChatConnector.h"
#include "backend/DataService.h"
#include "engine/Task.h"
#include "records/ChatMessageData.h"
#include "runtime/SceneSingleton.h"

namespace Velmor {

class ServerEnvironment;

// The one door from the app to a back end. It holds two environments: the local one (Stub), whose
// service is the local back end over the device's database, and the remote one (Config), whose
// service is the REST client. Account, economy and battle operations go to the local back end;
// registration and sync, clans, searches and the global leaderboards to the remote one.
//
// Task operations return a task for the caller to run (started on a component or awaited inside
// the caller's own task); it runs the chosen service's task and ends with it. Where an operation
// has follow-ups (analytics events, the remote score, the clan chat), they run right after the
// caller's callback, in the same step, and only on a successful reply; FinishBattle's follow-ups
// come over the next two frames. Start-and-forget operations start the service's task on the
// facade itself and return. A reply never reaches a caller whose task's host is gone; the facade's
// own tasks live on the facade, and nothing touches the facade once it is gone.
class DataServer : public SceneSingleton<DataServer> {
public:
    // The app's bundle version, sent as "X-BUNDLE-VERSION".
    static constexpr std::int32_t Version = 12;
    // How long FinishBattle waits for the local back end by default ("finishbattlewait" in
    // section "server" of the local configuration).
    static constexpr long DefaultFinishBattleWaitSeconds = 10;

    // Log every request with its body; log every successful reply body. Read when the facade is
    // created, so set them on an inactive object before it is first activated.
    bool debugRequests = false;
    bool debugResponses = false;

    // None until the facade is created.
    ServerEnvironment* server = nullptr;
    ServerEnvironment* remoteServer = nullptr;

    // The clan chat's state: its messages and paging.
    std::vector<std::shared_ptr<ChatMessageData>> Messages;
    std::int32_t MoreMessagesPage = 1;
    bool LastPage = false;
    bool tryReconnect = false;

    // Serve from these two environments instead of the registry's Stub and Config (tests, and tools
    // that pick their back ends). They must outlive the facade.
    void UseEnvironments(ServerEnvironment& local, ServerEnvironment& remote);
    // The chat client; none puts back the one that opens nothing.
    void SetChatConnector(std::shared_ptr<IChatConnector> connector);

    // The environments' services, made on first use; throws before the facade is created.
    DataService& service() const;
    DataService& remoteService() const;

    Engine::Task WakeUp();
    Engine::Task RemoteWakeUp();
    bool HasValidCredentials() const;
    void ClearCredentials();
    bool HasValidRemoteCredentials() const;
    void ClearRemoteCredentials();

    Engine::Task GetConfig(ResponseCallback<ConfigData> callback);
    // On success, when the player has a clan: connects to its chat.
    Engine::Task GetRemoteConfig(ResponseCallback<ConfigData> callback);
    Engine::Task Vars(ResponseCallback<GameVarsData> callback);
    // overrideScore -1: none. On success: the match-start event.
    Engine::Task CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                              std::int32_t overrideScore = -1);
    // Calls back once with the local reply (an error reply with NetworkError when the local back
    // end does not answer within the wait setting); then the match-end event, next frame the gold
    // a won battle earned, the frame after the changed score (also sent to the remote back end)
    // and rank.
    Engine::Task FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                              ResponseCallback<BattleData> callback);
    Engine::Task GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback);
    Engine::Task CreateUser(std::string name, ResponseCallback<MyData> callback);
    Engine::Task CreateRemoteUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                  std::int32_t battleCount, std::int32_t battleWonCount,
                                  EquippedParts equippedParts, ResponseCallback<MyData> callback);
    Engine::Task SyncRemoteUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                                std::int32_t battleCount, std::int32_t battleWonCount,
                                EquippedParts equippedParts, ResponseCallback<MyData> callback);
    // Calls back twice: with the local reply, then (the remote request started on the facade,
    // without waiting) with the remote one.
    Engine::Task SendUserName(std::string name, ResponseCallback<MyData> callback);
    Engine::Task SendSocialData(std::string id, ResponseCallback<MyData> callback);
    Engine::Task SendFirebaseToken(std::string token, bool notificationsEnabled,
                                   ResponseCallback<ServerData> callback);
    // The local back end never answers it. On success: the match-request event.
    Engine::Task RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                              ResponseCallback<MatchRequestData> callback);
    // On success: the gems spent and the gold earned.
    Engine::Task BuyGold(std::shared_ptr<const GoldPack> goldPack, ResponseCallback<ServerData> callback);
    // On success: the offer's price spent, with its points.
    Engine::Task BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItemData,
                             ResponseCallback<ShopMechItemData> callback);
    Engine::Task Leaderboard(ResponseCallback<UserData> callback);
    Engine::Task RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>> callback);
    Engine::Task ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>> callback);
    // One per part kind. On success: the select-content event with the equipped part.
    template <typename T>
    Engine::Task Equip(std::shared_ptr<const T> data, ResponseCallback<T> callback);
    Engine::Task StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                  ResponseCallback<ChestData> callback);
    // On success: the spend fixed from the chest before the call, then the gold and the gems it gave.
    Engine::Task OpenChest(std::shared_ptr<const ChestData> chest, ResponseCallback<ChestData> callback);
    // On success: the gold spent, then a level-up when the mech's level rose.
    Engine::Task UpgradeItem(std::shared_ptr<const ItemData> itemData, ResponseCallback<ItemData> callback);

    void SetScore(std::int32_t score);
    void SetGold(std::int32_t gold);
    void UnlockAllItems();
    void SetXP(std::int32_t xp);
    void RefreshShop();
    void ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData, std::int32_t timeToReduce);
    void WinBattle();
    void UnlockStoryBits();
    void ReduceRequestTime();
    void ResetDonations();
    void IncreaseItems();
    void PatchUser();
    void PatchUserToken(std::string remoteToken, std::string token);
    void PatchUserToken(std::int32_t userId, std::string token);
    void AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount);
    void DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount, std::int32_t gold,
                    std::int32_t xp);

    // On success, when the player then has a clan: connects to its chat.
    Engine::Task CreateClan(std::string clanName, std::int32_t badge, std::string clanDescription,
                            ClanKind kind, std::int32_t trophies, std::int32_t price,
                            ResponseCallback<ClanData> callback);
    Engine::Task UpdateClan(std::int32_t clanId, std::int32_t badge, std::string clanDescription,
                            ClanKind kind, std::int32_t trophies, ResponseCallback<ClanData> callback);
    Engine::Task SearchClan(std::string term, std::int32_t page, ResponseCallback<ClanData> callback);
    Engine::Task SearchUser(std::string term, std::int32_t page, ResponseCallback<UserData> callback);
    // On success, when the player then has a clan: connects to its chat.
    Engine::Task JoinClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback);
    // On success, when the player then has no clan: disconnects from the chat.
    Engine::Task LeaveClan(std::int32_t clanId, ResponseCallback<ClanMemberData> callback);
    Engine::Task CreateClanMemberInvite(std::int32_t clanId, ResponseCallback<ClanMemberInviteData> callback);
    Engine::Task CreateClanMemberInvite(std::int32_t clanId, std::int32_t invitedUserId,
                                        ResponseCallback<ClanMemberInviteData> callback);
    Engine::Task CancelClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                        ResponseCallback<ClanMemberInviteData> callback);
    Engine::Task AcceptClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                        ResponseCallback<ClanMemberInviteData> callback);
    Engine::Task RejectClanMemberInvite(std::int32_t clanId, std::int32_t clanMemberInviteId,
                                        ResponseCallback<ClanMemberInviteData> callback);
    Engine::Task PromoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                   ResponseCallback<ClanMemberData> callback);
    Engine::Task DemoteClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                  ResponseCallback<ClanMemberData> callback);
    Engine::Task KickOutClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                                   ResponseCallback<ClanMemberData> callback);
    Engine::Task BanClanMember(std::int32_t clanId, std::int32_t clanMemberId,
                               ResponseCallback<ClanMemberData> callback);

    // Clears the messages, resets the paging and opens the clan's chat at the current environment's
    // API URL turned into a WebSocket address, + "/clans/{clanId}/chat".
    void ConnectToChat(std::int32_t clanId);
    void DisconnectFromChat();

    // The chat address of a clan on a back end at apiUrl.
    static std::string ChatUrl(const std::string& apiUrl, std::int32_t clanId);

protected:
    void OnCreated() override;

private:
    // The caller's callback, then the follow-ups on a successful reply (while the facade is there).
    template <typename T>
    ResponseCallback<T> ThenOnSuccess(ResponseCallback<T> callback,
                                      std::function<void(const Response<T>&)> followUps);
    static ServerEnvironment& Environment(ServerEnvironment* environment);
    // Runs the player's clan chat follow-up of a clan operation.
    void FollowClan(bool connect);

    // The tasks below are members, not static functions: clang 14 fails to write the debug
    // information of a static coroutine built for the fuzzer. Each touches the facade only while its
    // life token says it is there.
    Engine::Task RunFinishBattle(std::weak_ptr<void> facade, std::int32_t battleId, std::int32_t winnerId,
                                 ResponseCallback<BattleData> callback);
    // Stops the task once the real seconds have passed, and notes whether it was still running.
    Engine::Task StopAfter(Engine::TaskHandle task, double seconds, std::shared_ptr<bool> stopped);
    Engine::Task RunSendUserName(std::weak_ptr<void> facade, std::string name,
                                 ResponseCallback<MyData> callback);

    std::shared_ptr<IChatConnector> chatWebSocket = std::make_shared<NoChatConnector>();
};

namespace DataServerDetail {
// The select-content event of an equipped part: its content type is the record type's name
// (PilotData, ArmorData ...), the kind's name followed by "Data".
void SelectContent(const ItemData& part);
}  // namespace DataServerDetail

template <typename T>
ResponseCallback<T> DataServer::ThenOnSuccess(ResponseCallback<T> callback,
                                              std::function<void(const Response<T>&)> followUps) {
    return [facade = LifeToken(), callback = std::move(callback),
            followUps = std::move(followUps)](Response<T> reply) {
        if (callback) {
            // The caller owns its envelope; the follow-ups read the same records.
            callback(Response<T>(reply));
        }
        if (reply.Success() && !facade.expired()) {
            followUps(reply);
        }
    };
}

template <typename T>
Engine::Task DataServer::Equip(std::shared_ptr<const T> data, ResponseCallback<T> callback) {
    return service().Equip(std::move(data),
                           ThenOnSuccess<T>(std::move(callback), [](const Response<T>& reply) {
                               if (reply.Result) {
                                   DataServerDetail::SelectContent(*reply.Result);
                               }
                           }));
}

}  // namespace Velmor
