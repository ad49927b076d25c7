#include "backend/DataService.h"

#include <stdexcept>

#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "backend/UrlSafety.h"
#include "core/Utf16.h"
#include "engine/Logger.h"

namespace Velmor {
namespace {

constexpr const char* RefusedCall = "Este metodo no se deberia estar llamando";

}  // namespace

void DataService::NotBuilt(std::string_view operation) {
    throw std::logic_error("DataService::" + std::string(operation) +
                           ": the REST client does not send it yet");
}

Engine::Task DataService::WakeUp(std::string newHost) {
    if (IsPlainHttpToRemoteHost(newHost)) {
        // Every request carries the account token; it must not cross a network in clear.
        Engine::Logger::Error("Refusing the back end " + newHost +
                              ": plain HTTP to another machine would send the account token in clear; no "
                              "request will be sent (use https)");
        host.clear();
    } else {
        host = std::move(newHost);
        Engine::Logger::Log("Host: " + host);
    }
    co_await Engine::NextFrame();
}

Engine::Task DataService::GetConfig(ResponseCallback<ConfigData>) {
    NotBuilt("GetConfig");
}
Engine::Task DataService::Vars(ResponseCallback<GameVarsData>) {
    NotBuilt("Vars");
}
Engine::Task DataService::CreateBattle(std::int32_t, ResponseCallback<BattleData>, std::int32_t) {
    NotBuilt("CreateBattle");
}
Engine::Task DataService::FinishBattle(std::int32_t, std::int32_t, ResponseCallback<BattleData>) {
    NotBuilt("FinishBattle");
}
Engine::Task DataService::GetBattle(std::int32_t, ResponseCallback<BattleData>) {
    NotBuilt("GetBattle");
}
Engine::Task DataService::CreateUser(std::string, ResponseCallback<MyData>) {
    // The remote back end registers a player only with the whole profile.
    throw std::logic_error(RefusedCall);
}
Engine::Task DataService::CreateUser(std::string, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     EquippedParts, ResponseCallback<MyData>) {
    NotBuilt("CreateUser");
}
Engine::Task DataService::SyncUser(std::string, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   EquippedParts, ResponseCallback<MyData>) {
    NotBuilt("SyncUser");
}
Engine::Task DataService::SendUserName(std::string, ResponseCallback<MyData>) {
    NotBuilt("SendUserName");
}
Engine::Task DataService::SendSocialData(std::string, ResponseCallback<MyData>) {
    NotBuilt("SendSocialData");
}
Engine::Task DataService::SendFirebaseToken(std::string, bool, ResponseCallback<ServerData>) {
    NotBuilt("SendFirebaseToken");
}
Engine::Task DataService::RequestMatch(std::int32_t, RegionLatencies, ResponseCallback<MatchRequestData>) {
    NotBuilt("RequestMatch");
}
Engine::Task DataService::BuyGold(std::shared_ptr<const GoldPack>, ResponseCallback<ServerData>) {
    NotBuilt("BuyGold");
}
Engine::Task DataService::BuyMechItem(std::shared_ptr<const ShopMechItemData>,
                                      ResponseCallback<ShopMechItemData>) {
    // Daily offers are bought on the local back end only.
    throw std::logic_error("BuyMechItem is not implemented by the remote back end");
}
Engine::Task DataService::Leaderboard(ResponseCallback<UserData>) {
    co_return;
}
Engine::Task DataService::RemoteLeaderboards(ResponseCallback<LeaderboardData<UserData>>) {
    NotBuilt("RemoteLeaderboards");
}
Engine::Task DataService::Equip(std::shared_ptr<const PilotData>, ResponseCallback<PilotData>) {
    NotBuilt("Equip");
}
Engine::Task DataService::Equip(std::shared_ptr<const ArmorData>, ResponseCallback<ArmorData>) {
    NotBuilt("Equip");
}
Engine::Task DataService::Equip(std::shared_ptr<const LegData>, ResponseCallback<LegData>) {
    NotBuilt("Equip");
}
Engine::Task DataService::Equip(std::shared_ptr<const ShieldData>, ResponseCallback<ShieldData>) {
    NotBuilt("Equip");
}
Engine::Task DataService::Equip(std::shared_ptr<const ArmData>, ResponseCallback<ArmData>) {
    NotBuilt("Equip");
}
Engine::Task DataService::Equip(std::shared_ptr<const CannonData>, ResponseCallback<CannonData>) {
    NotBuilt("Equip");
}
Engine::Task DataService::StartUnlockChest(std::shared_ptr<const ChestData>, ResponseCallback<ChestData>) {
    NotBuilt("StartUnlockChest");
}
Engine::Task DataService::OpenChest(std::shared_ptr<const ChestData>, ResponseCallback<ChestData>) {
    NotBuilt("OpenChest");
}
Engine::Task DataService::UpgradeItem(std::shared_ptr<const ItemData>, ResponseCallback<ItemData>) {
    NotBuilt("UpgradeItem");
}
Engine::Task DataService::SetScore(std::int32_t, ResponseCallback<MyData>) {
    NotBuilt("SetScore");
}

// What the remote back end does not serve sends nothing: the task ends on its first run, without a
// frame's wait and without calling back.
Engine::Task DataService::SetGold(std::int32_t) {
    co_return;
}
Engine::Task DataService::UnlockAllItems() {
    co_return;
}
Engine::Task DataService::SetXP(std::int32_t) {
    co_return;
}
Engine::Task DataService::RefreshShop() {
    co_return;
}
Engine::Task DataService::ReduceChestTimeWithAd(std::shared_ptr<const ChestData>, std::int32_t) {
    co_return;
}
Engine::Task DataService::WinBattle() {
    co_return;
}
Engine::Task DataService::UnlockStoryBits() {
    co_return;
}
Engine::Task DataService::ReduceRequestTime() {
    co_return;
}
Engine::Task DataService::ResetDonations() {
    co_return;
}
Engine::Task DataService::IncreaseItems() {
    co_return;
}
Engine::Task DataService::PatchUser() {
    co_return;
}
Engine::Task DataService::PatchUserToken(std::string, std::string) {
    co_return;
}
Engine::Task DataService::PatchUserToken(std::int32_t, std::string) {
    co_return;
}
Engine::Task DataService::AddCards(std::shared_ptr<const ItemData>, std::int32_t) {
    co_return;
}
Engine::Task DataService::DonateCard(std::shared_ptr<const ItemData>, std::int32_t, std::int32_t,
                                     std::int32_t) {
    co_return;
}

Engine::Task DataService::CreateClan(std::string, std::int32_t, std::string, ClanKind, std::int32_t,
                                     std::int32_t, ResponseCallback<ClanData>) {
    NotBuilt("CreateClan");
}
Engine::Task DataService::UpdateClan(std::int32_t, std::int32_t, std::string, ClanKind, std::int32_t,
                                     ResponseCallback<ClanData>) {
    NotBuilt("UpdateClan");
}
Engine::Task DataService::SearchClan(std::string, std::int32_t, ResponseCallback<ClanData>) {
    NotBuilt("SearchClan");
}
Engine::Task DataService::SearchUser(std::string, std::int32_t, ResponseCallback<UserData>) {
    NotBuilt("SearchUser");
}
Engine::Task DataService::ClanLeaderboards(ResponseCallback<LeaderboardData<ClanData>>) {
    NotBuilt("ClanLeaderboards");
}
Engine::Task DataService::CreateClanMemberInvite(std::int32_t, ResponseCallback<ClanMemberInviteData>) {
    NotBuilt("CreateClanMemberInvite");
}
Engine::Task DataService::CreateClanMemberInvite(std::int32_t, std::int32_t,
                                                 ResponseCallback<ClanMemberInviteData>) {
    NotBuilt("CreateClanMemberInvite");
}
Engine::Task DataService::CancelClanMemberInvite(std::int32_t, std::int32_t,
                                                 ResponseCallback<ClanMemberInviteData>) {
    NotBuilt("CancelClanMemberInvite");
}
Engine::Task DataService::AcceptClanMemberInvite(std::int32_t, std::int32_t,
                                                 ResponseCallback<ClanMemberInviteData>) {
    NotBuilt("AcceptClanMemberInvite");
}
Engine::Task DataService::RejectClanMemberInvite(std::int32_t, std::int32_t,
                                                 ResponseCallback<ClanMemberInviteData>) {
    NotBuilt("RejectClanMemberInvite");
}
Engine::Task DataService::JoinClan(std::int32_t, ResponseCallback<ClanMemberData>) {
    NotBuilt("JoinClan");
}
Engine::Task DataService::LeaveClan(std::int32_t, ResponseCallback<ClanMemberData>) {
    NotBuilt("LeaveClan");
}
Engine::Task DataService::PromoteClanMember(std::int32_t, std::int32_t, ResponseCallback<ClanMemberData>) {
    NotBuilt("PromoteClanMember");
}
Engine::Task DataService::DemoteClanMember(std::int32_t, std::int32_t, ResponseCallback<ClanMemberData>) {
    NotBuilt("DemoteClanMember");
}
Engine::Task DataService::KickOutClanMember(std::int32_t, std::int32_t, ResponseCallback<ClanMemberData>) {
    NotBuilt("KickOutClanMember");
}
Engine::Task DataService::BanClanMember(std::int32_t, std::int32_t, ResponseCallback<ClanMemberData>) {
    NotBuilt("BanClanMember");
}

bool DataService::HasValidCredentials() const {
    const auto& account = SaveManager::Current().MyData;
    return account && account->Token && !account->Token->empty();
}

void DataService::ClearCredentials() {
    if (const auto& account = SaveManager::Current().MyData) {
        account->Token.reset();
    }
    SaveManager::Save(true);
}

std::vector<std::uint8_t> DataService::tokenBytes() const {
    std::vector<std::uint8_t> bytes;
    const auto& account = SaveManager::Current().MyData;
    if (!account || !account->Token) {
        return bytes;
    }
    for (char16_t unit : ToUtf16(*account->Token)) {
        bytes.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : static_cast<std::uint8_t>('?'));
    }
    return bytes;
}

}  // namespace Velmor
