/*
 * Fills game records from database rows, running further queries for what a record contains. A
 * user brings the mech and its equipped parts; the player adds owned and catalog parts and chests,
 * and a chest or an arm loads its own contents. The shared fields are filled first, because the
 * id, level, rarity and rank read there feed later queries and formulas. Levels, costs and
 * percentages are derived here from stored totals and base values. Loading the player can also
 * delete surplus chests, so it is not purely a read.
 */
#include "localbackend/StubDataLoader.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "localbackend/EconomyTables.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StoredTimes.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

// A floating-point result truncated toward zero to an int32; out of range it saturates.
std::int32_t TruncatedInt(double value) {
    // A NaN would pass through the clamp unchanged, and casting it is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Both int32 limits are exact as doubles, so the clamped value always fits the cast.
    const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(clamped);
}

std::int32_t Saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// factor * 2^exponent, the power taken in floating point.
std::int32_t TimesPowerOfTwo(std::int32_t factor, std::int32_t exponent) {
    // 5 and 3 give 40; 1 and 31 would be 2147483648 and saturate to 2147483647. A negative
    // exponent gives a fraction, which is truncated: 1 and -1 give 0.
    return TruncatedInt(factor * std::pow(2.0, exponent));
}

// base * 1.1^(level - 1), in double precision, kept as a float.
float LevelScaled(double base, std::int32_t level) {
    // A base of 100 stays 100 at level 1 and becomes 121 at level 3. It is rounded to float once,
    // at the end.
    return static_cast<float>(base * std::pow(StubDataLoader::LevelGrowth, level - 1));
}

// A chance stored as a fraction, as a whole percentage: multiplied as a float, then truncated.
std::int32_t Percentage(double fraction) {
    // The float step affects the result: 0.29 gives 29, where a product in double would be just
    // under 29 and truncate to 28.
    return TruncatedInt(static_cast<float>(fraction) * 100.0f);
}

std::int32_t RarityIndex(ItemRarity rarity) {
    // A rarity beyond the gold table takes its last entry, a negative one the first. The xp table
    // is read with the same index, so it needs at least as many entries.
    return std::clamp(static_cast<std::int32_t>(rarity), 0,
                      static_cast<std::int32_t>(ItemData::gold.size()) - 1);
}

// Finds a part only when the user owns it, not merely because the mech names it. A NULL @partId
// equals nothing and so finds no row.
std::string EquippedPartQuery(std::string_view kind) {
    return "SELECT * FROM " + OwnedPartsFrom(kind) + " WHERE uhi.user_id = @userId AND " + std::string(kind) +
           "s.id = @partId LIMIT 1";
}

std::string OwnedPartsQuery(std::string_view kind) {
    return "SELECT * FROM " + OwnedPartsFrom(kind) + " WHERE uhi.user_id = @userId";
}

std::string ChestContentsQuery(std::string_view kind) {
    // A table name cannot be a bound parameter, so the kind is written into the text: "arm" joins
    // arms with chest_has_arms on arms.id = chi.arm_id.
    const std::string k(kind);
    return "SELECT * FROM " + k + "s INNER JOIN chest_has_" + k + "s AS chi ON " + k + "s.id = chi." + k +
           "_id WHERE chi.chest_id = @chestId";
}

// A new list of records of the kind's class, one per row.
template <typename Record>
std::vector<std::unique_ptr<Record>> LoadParts(SqlCommand& command, const SqlRows& rows) {
    std::vector<std::unique_ptr<Record>> parts;
    parts.reserve(rows.size());
    for (const SqlRow row : rows) {
        auto part = std::make_unique<Record>();
        // The overload of Load is chosen at compile time by the record's class.
        StubDataLoader::Load(*part, command, row);
        parts.push_back(std::move(part));
    }
    return parts;
}

// The player's closed or opened chest of one kind outside the slots ("crown", "free").
std::unique_ptr<ChestData> LoadSingleChest(MyData& data, SqlCommand& command, std::string_view kind) {
    // The kind is placed in the text unescaped, so it must be one of the program's own words.
    const std::string head =
        "SELECT * FROM chests WHERE user_id = @userId AND kind = '" + std::string(kind) + "'";
    // Only a chest not yet opened matches, and without one the result is null. The older form
    // differs just in leaving out the cost condition.
    const SqlRows rows =
        StubDataLoader::QueryChests(command, head + " AND cost_amount = 0 AND opened_at IS NULL LIMIT 1",
                                    head + " AND opened_at IS NULL LIMIT 1", {{"@userId", data.Id}});
    if (rows.empty()) {
        return nullptr;
    }
    // The chest is made with its owner because LoadChest derives card counts and gold from the
    // owner's rank, which must be loaded by now.
    auto chest = std::make_unique<ChestData>(data);
    StubDataLoader::LoadChest(*chest, command, rows[0]);
    return chest;
}

}  // namespace

// Runs a chest query on databases with or without the cost_amount column. The first form is tried,
// and the second runs only when that column is what SQLite could not find.
SqlRows StubDataLoader::QueryChests(SqlCommand& command, std::string_view sql, std::string_view legacySql,
                                    std::initializer_list<SqlParameter> parameters) {
    try {
        return command.Query(sql, parameters);
    } catch (const SQLite::Exception& error) {
        // The message is compared whole, so the first form must write the column without a table
        // prefix; "chests.cost_amount" would be reported differently and rethrown.
        if (std::string_view(error.what()) != "no such column: cost_amount") {
            throw;
        }
    }
    return command.Query(legacySql, parameters);
}

void StubDataLoader::LoadItemData(ItemData& data, const SqlRow& reader) {
    data.Id = reader.Int("id");
    data.Rarity = ReadStoredName<ItemRarity>(reader, "rarity");
    data.Name = reader.Text("name");
    // A row from the catalog table alone has no level, and the record then keeps its default
    // level, points and upgrade costs.
    if (reader.HasColumn("level")) {
        const std::int32_t level = reader.Int("level");
        const std::int32_t points = reader.Int("points");
        data.Level = level;
        data.AccPoints = points;
        // Level 1 starts from 0, not from 2^0 = 1. At level 4 with 13 points, 8 were needed to get
        // there, so Points is 5 and PointsToUpgrade 16.
        const std::int32_t reached = level == 1 ? 0 : TimesPowerOfTwo(1, level - 1);
        // Subtracted in 64 bits and then saturated, so extreme stored values cannot overflow.
        data.Points = Saturated(std::int64_t{points} - reached);
        data.PointsToUpgrade = TimesPowerOfTwo(1, level);
        // The rarity's base price doubles with the level: the base itself at level 1, four times
        // it at level 3. Rarity must already be set.
        data.GoldToUpgrade = TimesPowerOfTwo(ItemData::gold[RarityIndex(data.Rarity)], level - 1);
    }
    // Parts have no level cap.
    data.MaxLevel = std::numeric_limits<std::int32_t>::max();
    data.XP = ItemData::xp[RarityIndex(data.Rarity)];
}

void StubDataLoader::LoadDefensiveItemData(DefensiveItemData& data, const SqlRow& reader) {
    // Goes first because the scaling below uses the level it sets.
    LoadItemData(data, reader);
    // A catalog entry keeps level -1, so it shows 1.1^-2 of its base.
    data.Defense = LevelScaled(reader.Double("defense"), data.Level);
}

void StubDataLoader::LoadOffensiveItemData(OffensiveItemData& data, SqlCommand& command,
                                           const SqlRow& reader) {
    // Sets the level that scales the damage; the chances and the other multipliers do not grow
    // with it.
    LoadItemData(data, reader);
    data.DamageMultiplier = LevelScaled(reader.Double("damage_multiplier"), data.Level);
    data.CriticalChance = Percentage(reader.Double("critical_chance"));
    data.BleedChance = Percentage(reader.Double("bleed_chance"));
    data.CriticalMultiplier = static_cast<float>(reader.Double("critical_multiplier"));
    data.BleedMultiplierPerSecond = static_cast<float>(reader.Double("bleed_multiplier_per_second"));
    data.BleedDuration = reader.Int("bleed_duration");
    // With no matching attack the loop does not run and AttackData stays as it was. A null
    // attack_id is an error.
    for (const SqlRow row : command.Query("SELECT * FROM attacks WHERE id = @attackId",
                                          {{"@attackId", reader.Int64("attack_id")}})) {
        data.AttackData = std::make_unique<AttackData>();
        LoadAttack(*data.AttackData, row);
    }
}

void StubDataLoader::LoadArmData(ArmData& data, SqlCommand& command, const SqlRow& reader) {
    LoadOffensiveItemData(data, command, reader);
    // For arms the "kind" column holds the weapon's name.
    data.Weapon = ReadStoredName<PlayerWeapon>(reader, "kind");
    // Cleared so that loading into a used record replaces the sets and does not add to them.
    data.AttackSetsData.clear();
    // The link table's rowid fixes the order of the sets, which the join alone would leave open.
    // The "id" that LoadAttackSet reads is the set's, as attack_sets stands first.
    for (const SqlRow row : command.Query("SELECT * FROM attack_sets INNER JOIN arm_has_attack_sets ahas ON "
                                          "attack_sets.id = ahas.attack_set_id WHERE ahas.arm_id = @armId "
                                          "ORDER BY ahas.rowid",
                                          {{"@armId", data.Id}})) {
        auto set = std::make_unique<AttackSetData>();
        LoadAttackSet(*set, command, row);
        data.AttackSetsData.push_back(std::move(set));
    }
}

void StubDataLoader::LoadAttack(AttackData& data, const SqlRow& reader) {
    data.Id = reader.Int("id");
    data.Name = reader.Text("name");
}

void StubDataLoader::LoadAttackSet(AttackSetData& data, SqlCommand& command, const SqlRow& reader) {
    // Read before the query below, which binds it.
    data.Id = reader.Int("id");
    data.Name = reader.Text("name");
    data.AttacksData.clear();
    for (const SqlRow row :
         command.Query("SELECT * FROM attacks INNER JOIN attack_set_has_attacks AS asha ON "
                       "attacks.id = asha.attack_id WHERE asha.attack_set_id = @setId "
                       "ORDER BY asha.rowid",
                       {{"@setId", data.Id}})) {
        // An attack linked to several sets gets a separate record in each.
        auto attack = std::make_unique<AttackData>();
        LoadAttack(*attack, row);
        data.AttacksData.push_back(std::move(attack));
    }
}

void StubDataLoader::LoadChestItem(ChestItemData& data, const SqlRow& reader) {
    // Chest contents pass the same joined row here and to the part's loader.
    data.Points = reader.Int("points");
    data.Gold = reader.Int("gold");
}

void StubDataLoader::LoadMechData(MechData& data, const SqlRow& reader) {
    const std::int32_t level = reader.Int("level");
    const std::int32_t points = reader.Int("points");
    data.Id = reader.Int("id");
    data.Name = reader.Text("name");
    data.Level = level;
    data.HitPoints = LevelScaled(reader.Double("hit_points"), level);
    data.AccPoints = points;
    // Points count from the total at which the level was reached; the goal is the next level's total.
    const std::int32_t reached = level == 1 ? 0 : TimesPowerOfTwo(MechPointsBase, level - 1);
    data.Points = Saturated(std::int64_t{points} - reached);
    data.PointsToUpgrade = TimesPowerOfTwo(MechPointsBase, level);
    data.GoldToUpgrade = 0;
}

void StubDataLoader::LoadUserData(UserData& data, SqlCommand& command, const SqlRow& reader) {
    // Columns that only some queries select are tested first, since reading a missing one throws.
    if (DataRecordExtensions::HasColumn(reader, "row_number")) {
        data.RowNumber = reader.Int("row_number");
    }
    data.Id = reader.Int("id");
    data.SetRawName(reader.Text("name"));
    if (const auto botName = reader.OptionalText("bot_name")) {
        data.BotName = botName;
    }
    data.Score = reader.Int("score");
    // Derived from the score at each load, not read from the row. Chest loading depends on it.
    data.Rank = UserData::RankFromScore(data.Score);
    data.BattleCount = reader.Int("battle_count");
    data.BattleWonCount = reader.Int("battle_won_count");
    if (DataRecordExtensions::HasColumn(reader, "bot_difficulty")) {
        data.BotDifficulty = static_cast<float>(reader.Double("bot_difficulty"));
    }
    const SqlRows mechs =
        command.Query("SELECT * FROM mechs WHERE user_id = @userId LIMIT 1", {{"@userId", data.Id}});
    // Without a mech there are no part ids to follow, so the equipped records are left untouched.
    if (mechs.empty()) {
        return;
    }
    const SqlRow mech = mechs[0];
    data.MechData = std::make_unique<MechData>();
    LoadMechData(*data.MechData, mech);
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        const std::string column = std::string(Kind::Name) + "_id";
        // The mech's column for the kind, such as "pilot_id", names the part. A null there is
        // bound as NULL and finds nothing.
        const SqlRows rows = command.Query(EquippedPartQuery(Kind::Name),
                                           {{"@userId", data.Id}, {"@partId", mech.OptionalInt(column)}});
        // A part the user does not own leaves the empty record in place; the player's reload repairs it.
        if (!rows.empty()) {
            auto part = std::make_unique<typename Kind::Record>();
            Load(*part, command, rows[0]);
            Kind::Equipped(data) = std::move(part);
        }
    });
}

void StubDataLoader::LoadMyData(MyData& data, SqlCommand& command, const SqlRow& reader) {
    // Must come first: the queries below bind the Id it reads, and the chests use the Rank.
    LoadUserData(data, command, reader);
    data.Gems = reader.Int("gems");
    data.Gold = reader.Int("gold");
    data.Token = reader.Text("token");
    if (const auto socialId = reader.OptionalText("social_id")) {
        data.SocialId = socialId;
    }
    data.Debug = reader.Int64("debug") == 1;
    if (DataRecordExtensions::HasColumn(reader, "is_in_tutorial")) {
        data.IsInTutorial = reader.Int64("is_in_tutorial") == 1;
    }
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        using Record = typename Kind::Record;
        // Owned parts come from the join and so have level and points; the full list below comes
        // from the catalog table alone.
        Kind::Owned(data) =
            LoadParts<Record>(command, command.Query(OwnedPartsQuery(Kind::Name), {{"@userId", data.Id}}));
        Kind::All(data) =
            LoadParts<Record>(command, command.Query("SELECT * FROM " + std::string(Kind::Name) + "s"));
    });

    // Starts from an empty list, so a repeated load does not count earlier chests toward the
    // limit.
    data.SlotChestsData.emplace();
    const std::int32_t highestSlot = static_cast<std::int32_t>(StubDataService::SlotChest.back());
    const SqlRows slotChests = QueryChests(
        command,
        StubDataService::UserSlotChestQuery("*", "AND cost_amount = 0 AND opened_at IS NULL ORDER BY id"),
        StubDataService::UserSlotChestQuery("*", "AND opened_at IS NULL ORDER BY id"),
        {{"@userId", data.Id}, {"@highestSlot", highestSlot}});
    // The rows come in id order, so the lowest ids fill the list and the rest are deleted.
    // Deleting during the walk does not disturb it, because the rows are already in memory.
    for (std::size_t i = 0; i < slotChests.size(); ++i) {
        if (static_cast<std::int32_t>(data.SlotChestsData->size()) < MaxSlotChests) {
            auto chest = std::make_unique<ChestData>(data);
            LoadChest(*chest, command, slotChests[i]);
            data.SlotChestsData->push_back(std::move(chest));
        } else {
            // The player keeps the three oldest closed slot chests.
            command.Execute("DELETE FROM chests WHERE id = @id", {{"@id", slotChests[i].Int64("id")}});
        }
    }
    const SqlRows opened = QueryChests(
        command,
        StubDataService::UserSlotChestQuery(
            "count(*)", "AND kind = 'wood' AND cost_amount = 0 AND opened_at IS NOT NULL"),
        StubDataService::UserSlotChestQuery("count(*)", "AND kind = 'wood' AND opened_at IS NOT NULL"),
        {{"@userId", data.Id}, {"@highestSlot", highestSlot}});
    // SQLite names this column after the selected expression, so the name read here must match the
    // text "count(*)" passed above.
    data.OpenedWoodSlotChestsCount = opened.empty() ? 0 : opened[0].Int("count(*)");

    data.CrownChestData = LoadSingleChest(data, command, "crown");
    data.FreeChestData = LoadSingleChest(data, command, "free");
}

void StubDataLoader::LoadChest(ChestData& data, SqlCommand& command, const SqlRow& reader) {
    const UserData* owner = data.userData.Get();
    // A chest without an owner is valued as for rank 0.
    const std::int32_t rank = owner ? owner->Rank : 0;
    data.Id = reader.Int("id");
    data.Kind = ReadStoredName<ChestKind>(reader, "kind");
    // The kind's numeric value is the index, so the table must follow the order of ChestKind.
    data.Delay = ChestData::ChestDelay[static_cast<std::size_t>(data.Kind)];
    data.CardsCount = EconomyTables::CardCount(data.Kind, rank);
    data.GuaranteedCardsCount = EconomyTables::GuaranteedCardsByRarity(data.Kind, rank);
    data.Slot = reader.Int("slot");
    data.Gems = reader.Int("gems");
    data.Gold = reader.Int("gold");
    data.AdsCount = reader.Int("ads_count");
    // A kind without a gold range keeps the GoldMin and GoldMax it had.
    if (EconomyTables::GoldRanges().contains(data.Kind)) {
        const IntRange range = EconomyTables::GoldRange(data.Kind, rank);
        data.GoldMin =
            TruncatedInt(std::floor(static_cast<float>(range.Min) * EconomyTables::GoldRangeMultiplier));
        data.GoldMax =
            TruncatedInt(std::floor(static_cast<float>(range.Max) * EconomyTables::GoldRangeMultiplier));
    }
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        using Entry = typename Kind::ChestEntry;
        // The list is created even when no row follows, so a loaded chest has an empty list for a
        // kind it lacks, not an absent one.
        auto& entries = Kind::InChest(data).emplace();
        for (const SqlRow row : command.Query(ChestContentsQuery(Kind::Name), {{"@chestId", data.Id}})) {
            auto part = std::make_shared<typename Kind::Record>();
            // One joined row serves twice: the catalog columns fill the part, and the points and
            // gold fill the entry around it.
            Load(*part, command, row);
            auto entry = std::make_shared<Entry>();
            entry->ItemData = std::move(part);
            LoadChestItem(*entry, row);
            entries.push_back(std::move(entry));
        }
    });
    data.BattlesWon = reader.Int("battles_won");
    data.MaxBattlesWon = StubDataService::BattlesWonCountPerCrownChest;
    if (!reader.IsNull("ready_at")) {
        data.ReadyAt = ReadStoredTime(reader, "ready_at");
        // SecondsLeft is asked only after ReadyAt is set. A negative answer means the moment has
        // passed, and the fixed marker replaces the running count.
        if (data.SecondsLeft() < 0) {
            data.secondsLeft = ChestData::TimerRanOut;
        }
    } else {
        // The marker of a chest whose unlock has not started.
        data.secondsLeft = data.Delay + 1;
    }
    // Databases without the cost columns keep the record's defaults, in line with the fallback in
    // QueryChests.
    if (DataRecordExtensions::HasColumn(reader, "cost_amount")) {
        data.CostAmount = reader.Int("cost_amount");
        data.CostCurrency = ReadStoredName<Currency>(reader, "cost_currency");
    }
    // A chest stored without a creation time counts as created now, by the service's clock.
    data.CreatedAt =
        reader.IsNull("created_at") ? RecordServices::Clock().UtcNow() : ReadStoredTime(reader, "created_at");
}

void StubDataLoader::LoadBattleData(BattleData& data, SqlCommand& command, const SqlRow& reader) {
    data.Id = reader.Int("id");
    // A battle without a winner keeps the record's default WinnerId.
    if (const auto winner = reader.OptionalInt("winner_id")) {
        data.WinnerId = *winner;
    }
    data.UserGold1 = reader.Int("attacker_gold");
    data.UserScore1 = reader.Int("attacker_score");
    data.UserGold2 = reader.Int("defender_gold");
    data.UserScore2 = reader.Int("defender_score");
    data.BotDifficulty = static_cast<float>(reader.Double("bot_difficulty"));
    const std::string arena = reader.Text("arena");
    // Arenas are parsed as written, without the first-letter change that ReadStoredName makes for
    // lower-case names.
    const auto environment = ParseEnum<EnvironmentOptions>(arena);
    if (!environment) {
        throw BadRowError("column arena: \"" + arena + "\" is no arena");
    }
    data.Environment = *environment;
    // Loads a user with mech and equipped parts, or gives null when the row is gone. The battle
    // then keeps the user record it already had.
    const auto loadUser = [&](std::string_view column) -> std::shared_ptr<UserData> {
        const SqlRows rows = command.Query("SELECT * FROM users WHERE id = @userId LIMIT 1",
                                           {{"@userId", reader.Int64(column)}});
        if (rows.empty()) {
            return nullptr;
        }
        auto user = std::make_shared<UserData>();
        LoadUserData(*user, command, rows[0]);
        return user;
    };
    if (auto attacker = loadUser("attacker_id")) {
        data.UserData1 = std::move(attacker);
    }
    if (auto defender = loadUser("defender_id")) {
        data.UserData2 = std::move(defender);
    }
    if (!reader.IsNull("chest_id")) {
        // -1 (no chest was made) finds no row.
        const SqlRows rows = command.Query("SELECT * FROM chests WHERE id = @chestId LIMIT 1",
                                           {{"@chestId", reader.Int64("chest_id")}});
        if (!rows.empty()) {
            // The chest's rank-dependent values follow the winner's rank. Unless the attacker's id
            // is the WinnerId, the defender is used, even when no winner is stored. Both users
            // must therefore be loaded before this.
            const bool attackerWon = data.UserData1 && data.WinnerId == data.UserData1->Id;
            const auto& winner = attackerWon ? data.UserData1 : data.UserData2;
            data.ChestData = winner ? std::make_unique<ChestData>(*winner) : std::make_unique<ChestData>();
            LoadChest(*data.ChestData, command, rows[0]);
        }
    }
    data.WasCreatedInTutorial = reader.Int64("was_created_in_tutorial") != 0;
}

void StubDataLoader::LoadShopMechItem(ShopMechItemData& data, SqlCommand& command, const SqlRow& reader) {
    bool found = false;
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        const std::string column = std::string(Kind::Name) + "_id";
        // ForEachPartKind cannot stop early, so the flag skips the kinds after the first match. If
        // several columns are filled, the earliest kind in its order wins.
        if (found || reader.IsNull(column)) {
            return;
        }
        const SqlRows rows =
            command.Query("SELECT * FROM " + std::string(Kind::Name) + "s WHERE id = @partId LIMIT 1",
                          {{"@partId", reader.Int64(column)}});
        // An id without a catalog row does not end the search; the following kinds are still
        // tried.
        if (rows.empty()) {
            return;
        }
        auto part = std::make_shared<typename Kind::Record>();
        Load(*part, command, rows[0]);
        data.ItemData = std::move(part);
        // Set together with ItemData, so the kind matches the record's class.
        data.ItemKind = Kind::Kind;
        found = true;
    });
    data.Id = reader.Int("id");
    data.Points = reader.Int("points");
    data.CostAmount = reader.Int("cost_amount");
    data.CostCurrency = ReadStoredName<Currency>(reader, "cost_currency");
    data.ExpiredAt = ReadStoredTime(reader, "expired_at");
    // Only whether a purchase time exists matters here; the time itself is not read.
    data.Bought = !reader.IsNull("bought_at");
}

}  // namespace Velmor
