#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "records/ArmData.h"
#include "records/CannonData.h"
#include "records/DefensiveItemData.h"
#include "records/MechData.h"
#include "records/RecordEnums.h"
#include "records/ServerData.h"

namespace Velmor {

class ClanData;
class ClanMemberData;

// A player as any screen or battle sees them. The record owns its mech and part records; its
// clan and membership are shared with whoever else holds them, or are back references when
// the clan (or the membership) holds this record.
class UserData : public ServerData, public BackReferenced<UserData> {
public:
    static constexpr std::int32_t ScorePerRank = 380;
    static constexpr std::int32_t MaxRank = 12;

    // With a new empty mech and new empty equipped parts.
    UserData();
    // With no mech and no parts until SetData brings them.
    explicit UserData(JsonConstruct);
    explicit UserData(const JsonNode& node);
    ~UserData() override;
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    std::int32_t RowNumber = 0;
    std::int32_t ThisWeekRowNumber = 0;
    std::int32_t LastWeekRowNumber = 0;
    std::int32_t Id = -1;
    std::int32_t RemoteId = -1;
    std::optional<std::string> BotName;
    std::int32_t Rank = 0;
    std::int32_t Score = 0;
    std::int32_t ThisWeekScore = 0;
    std::int32_t LastWeekScore = 0;
    std::int32_t BattleCount = 0;
    std::int32_t BattleWonCount = 0;
    std::unique_ptr<Velmor::MechData> MechData;
    std::unique_ptr<PilotData> EquippedPilotData;
    std::unique_ptr<ArmorData> EquippedArmorData;
    std::unique_ptr<LegData> EquippedLegData;
    std::unique_ptr<ShieldData> EquippedShieldData;
    std::unique_ptr<ArmData> EquippedArmData;
    std::unique_ptr<CannonData> EquippedCannonData;
    float BotDifficulty = -1;

    void SetData(const JsonNode& node) override;
    // Needs the mech and all six parts (a missing nested record cannot be written).
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    const std::optional<std::string>& RawName() const { return name; }
    void SetRawName(std::optional<std::string> value) { name = std::move(value); }
    // The stored name, or for a "Guest" the localized "You" (local player) or "Guest".
    virtual std::optional<std::string> Name() const;
    virtual void SetName(std::optional<std::string> value) { name = std::move(value); }
    bool HasName() const { return name != "Guest"; }
    bool IsLocalPlayer() const;
    std::int32_t BattleLostCount() const { return BattleCount - BattleWonCount; }
    bool IsBot() const { return BotName.has_value() && !BotName->empty(); }

    ClanData* Clan() const { return clan.Get(); }
    // The clan as this record holds it, for another record to take the same link.
    const RecordRef<ClanData>& ClanLink() const { return clan; }
    // Shares the clan; a different clan forgets the cached membership.
    void SetClan(std::shared_ptr<ClanData> value);
    // Takes the same link as another record's (owned or a back reference).
    void SetClan(const RecordRef<ClanData>& link);
    // Refers back to a clan that holds this record.
    void SetClanReference(ClanData& value);
    // The cached membership, looked up in the clan (and cached, found or not) when none is.
    ClanMemberData* ClanMember() const;
    void SetClanMember(std::shared_ptr<ClanMemberData> value);
    ClanMemberRole Role() const;
    // The membership as cached now, and putting such a one back (invitations keep it across
    // a change of clan).
    RecordRef<ClanMemberData> KeepClanMember() const;
    void RestoreClanMember(RecordRef<ClanMemberData> kept);

    float Attack() const;
    float Defense() const;
    // Fixed values for both users of a tutorial battle; runs before the ranged chain is read.
    void PatchForTutorial();

    // Rank of a score as the local back end derives it.
    static std::int32_t RankFromScore(std::int32_t score);

private:
    void SetClanLink(RecordRef<ClanData> link);
    void CacheClanMember(const std::shared_ptr<ClanMemberData>& member) const;

    std::optional<std::string> name;
    RecordRef<ClanData> clan;
    mutable RecordRef<ClanMemberData> clanMember;
    mutable bool clanMemberCached = false;
};

}  // namespace Velmor
