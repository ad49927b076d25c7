/*
 * Fills a player record from back-end replies, stores the part of it the device keeps, and derives
 * name, role, rank and battle strength from it. The mech and parts are owned outright, while the
 * clan and membership are links that may own or merely refer back, which keeps records that point
 * at each other from forming ownership cycles. The membership is looked up lazily and cached, and
 * each change of clan passes through SetClanLink, which drops that cache. Code that sets both must
 * therefore set the clan first.
 */
#include "records/UserData.h"

#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "records/ClanData.h"
#include "records/ClanMemberData.h"
#include "records/MyData.h"
#include "records/RecordServices.h"

namespace Velmor {

// Creates the mech and all six parts so that a fresh record can be serialized at once, as
// Serialize needs every one of them.
UserData::UserData()
    : MechData(std::make_unique<Velmor::MechData>()),
      EquippedPilotData(std::make_unique<PilotData>()),
      EquippedArmorData(std::make_unique<ArmorData>()),
      EquippedLegData(std::make_unique<LegData>()),
      EquippedShieldData(std::make_unique<ShieldData>()),
      EquippedArmData(std::make_unique<ArmData>()),
      EquippedCannonData(std::make_unique<CannonData>()) {}

UserData::UserData(JsonConstruct t) : ServerData(t) {}

// Starts without mech or parts, so those the reply omits stay null; the users of these pointers
// below test for that.
UserData::UserData(const JsonNode& node) : UserData(JsonConstruct{}) {
    UserData::SetData(node);
}

UserData::~UserData() = default;

// Leaves the field alone when the value is absent or reads as false, so a refill without a row
// keeps the earlier number.
void ReadRowNumber(const JsonNode& node, std::int32_t& field) {
    if (node.IsPresent() && node.AsBool()) {
        field = node.NumberTextInt();
    }
}

// Plain fields are assigned on each call, but the mech, parts, clan and membership are replaced
// only when their keys are present. A reply without them keeps the current ones.
void UserData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    RemoteId = node["id"].AsInt();
    name = node["name"].AsString();
    BotName = node["bot_name"].AsString();
    Score = node["score"].AsInt();
    ThisWeekScore = node["this_week_score"].AsInt();
    LastWeekScore = node["last_week_score"].AsInt();
    BattleCount = node["battle_count"].AsInt();
    BattleWonCount = node["battle_won_count"].AsInt();
    ReadRowNumber(node["row_number"], RowNumber);
    ReadRowNumber(node["this_week_row_number"], ThisWeekRowNumber);
    ReadRowNumber(node["last_week_row_number"], LastWeekRowNumber);
    Rank = node["rank"].AsInt();
    if (const auto n = node["mech"]; n.IsPresent()) {
        MechData = FromJson<Velmor::MechData>(n);
    }
    if (const auto n = node["equipped_pilot"]; n.IsPresent()) {
        EquippedPilotData = FromJson<PilotData>(n);
    }
    if (const auto n = node["equipped_armor"]; n.IsPresent()) {
        EquippedArmorData = FromJson<ArmorData>(n);
    }
    if (const auto n = node["equipped_leg"]; n.IsPresent()) {
        EquippedLegData = FromJson<LegData>(n);
    }
    if (const auto n = node["equipped_shield"]; n.IsPresent()) {
        EquippedShieldData = FromJson<ShieldData>(n);
    }
    if (const auto n = node["equipped_arm"]; n.IsPresent()) {
        EquippedArmData = FromJson<ArmData>(n);
    }
    if (const auto n = node["equipped_cannon"]; n.IsPresent()) {
        EquippedCannonData = FromJson<CannonData>(n);
    }
    if (const auto n = node["clan"]; n.IsPresent()) {
        // Must come before the membership below: the new clan object differs from the held one, so
        // SetClan clears the cached membership. If the reply has no membership, the next
        // ClanMember call searches this clan by the RemoteId read above.
        SetClan(SharedFromJson<ClanData>(n));
    }
    if (const auto n = node["clan_member"]; n.IsPresent()) {
        auto member = std::make_shared<ClanMemberData>(n);
        // This record owns the membership, so the membership only refers back; owning in both
        // directions would keep the two alive forever.
        member->User.Refer(*this);
        clanMember.Own(std::move(member));
        clanMemberCached = true;
    }
}

// Writes only the name, total score, battle counts, mech and parts. Ids, rank, weekly figures,
// clan and membership are not stored, and Deserialize leaves them untouched.
void UserData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddString("RawName", name);
    serializer.AddInt("Score", Score);
    serializer.AddInt("BattleCount", BattleCount);
    serializer.AddInt("BattleWonCount", BattleWonCount);
    serializer.AddOther("MechData", MechData.get());
    serializer.AddOther("EquippedPilotData", EquippedPilotData.get());
    serializer.AddOther("EquippedArmorData", EquippedArmorData.get());
    serializer.AddOther("EquippedLegData", EquippedLegData.get());
    serializer.AddOther("EquippedShieldData", EquippedShieldData.get());
    serializer.AddOther("EquippedArmData", EquippedArmData.get());
    serializer.AddOther("EquippedCannonData", EquippedCannonData.get());
}

void UserData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    name = deserializer.ReadString("RawName", std::nullopt);
    if (!name) {
        name = deserializer.ReadString("Name", std::nullopt);
    }
    // Without this fallback a missing name would count as a real one, because HasName only tests
    // for a difference from "Guest".
    if (!name) {
        name = "Guest";
    }
    Score = deserializer.ReadInt("Score", 0);
    BattleCount = deserializer.ReadInt("BattleCount", 0);
    BattleWonCount = deserializer.ReadInt("BattleWonCount", 0);
    MechData = deserializer.ReadOther<Velmor::MechData>("MechData");
    EquippedPilotData = deserializer.ReadOther<PilotData>("EquippedPilotData");
    EquippedArmorData = deserializer.ReadOther<ArmorData>("EquippedArmorData");
    EquippedLegData = deserializer.ReadOther<LegData>("EquippedLegData");
    EquippedShieldData = deserializer.ReadOther<ShieldData>("EquippedShieldData");
    EquippedArmData = deserializer.ReadOther<ArmData>("EquippedArmData");
    EquippedCannonData = deserializer.ReadOther<CannonData>("EquippedCannonData");
}

std::optional<std::string> UserData::Name() const {
    if (HasName()) {
        return name;
    }
    return RecordServices::Localization().GetTranslation(IsLocalPlayer() ? "You" : "Guest");
}

bool UserData::IsLocalPlayer() const {
    const auto account = RecordServices::CurrentAccount().Current();
    if (!account) {
        return false;
    }
    // Either id is enough for a match. The -1 tests are needed because -1 marks an unset id, and
    // two records without ids would otherwise look like the same player. With Id -1 on both sides
    // and RemoteId 7 on both, the result is true.
    return (Id != -1 && Id == account->Id) || (RemoteId != -1 && RemoteId == account->RemoteId);
}

void UserData::SetClanLink(RecordRef<ClanData> link) {
    // Compares the clan objects, not their contents, and must run before the move replaces the old
    // link. Taking the same clan through another kind of link keeps the cached membership.
    if (link.Get() != clan.Get()) {
        clanMember.Reset();
        clanMemberCached = false;
    }
    clan = std::move(link);
}

void UserData::SetClan(std::shared_ptr<ClanData> value) {
    RecordRef<ClanData> link;
    link.Own(std::move(value));
    SetClanLink(std::move(link));
}

void UserData::SetClan(const RecordRef<ClanData>& link) {
    SetClanLink(link);
}

void UserData::SetClanReference(ClanData& value) {
    RecordRef<ClanData> link;
    link.Refer(value);
    SetClanLink(std::move(link));
}

// Const because the lazy lookup in ClanMember calls it; it changes only the mutable cache.
void UserData::CacheClanMember(const std::shared_ptr<ClanMemberData>& member) const {
    // A membership whose user is this record holds it or refers to it, so it must not be owned here.
    if (member && member->User.Get() == this) {
        clanMember.Refer(*member);
    } else {
        clanMember.Own(member);
    }
    // Set for a null member too, so a failed lookup is remembered and not repeated until the clan
    // changes.
    clanMemberCached = true;
}

ClanMemberData* UserData::ClanMember() const {
    if (!clanMemberCached) {
        // With no clan the flag stays false, so a clan set later is still searched.
        if (const auto c = clan.Get()) {
            CacheClanMember(c->FindClanMember(RemoteId));
        }
    }
    return clanMember.Get();
}

void UserData::SetClanMember(std::shared_ptr<ClanMemberData> value) {
    CacheClanMember(value);
}

RecordRef<ClanMemberData> UserData::KeepClanMember() const {
    // Called for its side effect: it fills the cache from the present clan, so the copied link is
    // not empty merely because nobody had asked yet.
    ClanMember();
    return clanMember;
}

// Call this after changing the clan, since SetClanLink would clear the restored link. An empty
// link also counts as cached and prevents a lookup in the new clan.
void UserData::RestoreClanMember(RecordRef<ClanMemberData> kept) {
    clanMember = std::move(kept);
    clanMemberCached = true;
}

ClanMemberRole UserData::Role() const {
    // A user without a clan is a plain Member even if a membership is still cached; the same role
    // is given when the clan has no entry for the user.
    const auto member = clan.Get() ? ClanMember() : nullptr;
    return member ? member->Role : ClanMemberRole::Member;
}

float UserData::Attack() const {
    return (EquippedArmData ? EquippedArmData->ComparableValue() : 0.0f) +
           (EquippedCannonData ? EquippedCannonData->ComparableValue() : 0.0f);
}

float UserData::Defense() const {
    float sum = 0;
    // The casts give the four part types one common pointer type for the list. A missing part adds
    // 0, so defenses of 3, 4 and 2 with no shield give 9.
    for (const DefensiveItemData* part : {static_cast<const DefensiveItemData*>(EquippedPilotData.get()),
                                          static_cast<const DefensiveItemData*>(EquippedArmorData.get()),
                                          static_cast<const DefensiveItemData*>(EquippedLegData.get()),
                                          static_cast<const DefensiveItemData*>(EquippedShieldData.get())}) {
        sum += part ? part->Defense : 0.0f;
    }
    return sum;
}

// Overwrites levels and strengths in place, skipping a missing mech or part. With all four
// defensive parts present, Defense gives 4 * 2 = 8 afterwards.
void UserData::PatchForTutorial() {
    if (MechData) {
        MechData->HitPoints = 100;
        MechData->Level = 1;
    }
    for (DefensiveItemData* part : {static_cast<DefensiveItemData*>(EquippedPilotData.get()),
                                    static_cast<DefensiveItemData*>(EquippedArmorData.get()),
                                    static_cast<DefensiveItemData*>(EquippedLegData.get()),
                                    static_cast<DefensiveItemData*>(EquippedShieldData.get())}) {
        if (part) {
            part->Level = 1;
            part->Defense = 2;
        }
    }
    for (OffensiveItemData* part : {static_cast<OffensiveItemData*>(EquippedArmData.get()),
                                    static_cast<OffensiveItemData*>(EquippedCannonData.get())}) {
        if (part) {
            part->Level = 1;
            part->DamageMultiplier = 1;
        }
    }
    if (EquippedCannonData) {
        // A cannon may come without attack data, so one is created before its name is set.
        if (!EquippedCannonData->AttackData) {
            EquippedCannonData->AttackData = std::make_unique<AttackData>();
        }
        EquippedCannonData->AttackData->Name = "RocketAttack";
    }
}

std::int32_t UserData::RankFromScore(std::int32_t score) {
    // Ranks start at 1 and rise every 380 points: 379 gives 1, 380 gives 2 and 4180 gives 12. The
    // limit is 12 * 380 = 4560, where the division would otherwise yield 13.
    return score < MaxRank * ScorePerRank ? score / ScorePerRank + 1 : MaxRank;
}

// AccPoints is not part of the reply and keeps its value.
void MechData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Name = node["name"].AsString();
    HitPoints = node["hit_points"].AsFloat();
    Level = node["level"].AsInt();
    Points = node["points"].AsInt();
    PointsToUpgrade = node["points_to_upgrade"].AsInt();
    GoldToUpgrade = node["gold_to_upgrade"].AsInt();
}

// Stores only the level and AccPoints; Deserialize reads the same two, with 0 for a missing key,
// and leaves the reply's other fields as they are.
void MechData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddInt("Level", Level);
    serializer.AddInt("AccPoints", AccPoints);
}

void MechData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    Level = deserializer.ReadInt("Level", 0);
    AccPoints = deserializer.ReadInt("AccPoints", 0);
}

}  // namespace Velmor
