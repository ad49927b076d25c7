#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "localbackend/SqlCommand.h"
#include "localbackend/SqlRows.h"
#include "records/ArmData.h"
#include "records/AttackData.h"
#include "records/AttackSetData.h"
#include "records/BattleData.h"
#include "records/CannonData.h"
#include "records/ChestData.h"
#include "records/ChestItemData.h"
#include "records/DefensiveItemData.h"
#include "records/MechData.h"
#include "records/MyData.h"
#include "records/ShopMechItemData.h"
#include "records/UserData.h"

namespace Velmor {

// Builds every record the local back end hands out from its rows, and computes the numbers derived
// from them (rank, level progress, upgrade gold, level-scaled hit points, defense and damage, chest
// cards and gold) here and nowhere else. A loader fills a record its caller made (the record's own
// defaults stand where it sets nothing) from one row, and runs further statements on the operation's
// command for the record's nested parts. A row it cannot read raises BadRowError.
class StubDataLoader {
public:
    // Each level multiplies a part's and a mech's base numbers by this.
    static constexpr double LevelGrowth = 1.1;
    static constexpr std::int32_t MechPointsBase = 10;
    static constexpr std::int32_t MaxSlotChests = 3;

    // Dispatches on the record's class.
    template <typename T>
    static void Load(T& itemData, SqlCommand& command, const SqlRow& reader) {
        if constexpr (std::is_same_v<T, ArmData>) {
            LoadArmData(itemData, command, reader);
        } else if constexpr (std::is_base_of_v<OffensiveItemData, T>) {
            LoadOffensiveItemData(itemData, command, reader);
        } else if constexpr (std::is_base_of_v<DefensiveItemData, T>) {
            LoadDefensiveItemData(itemData, reader);
        } else {
            LoadItemData(itemData, reader);
        }
    }

    // A catalog row, or a catalog row joined with an ownership row (it has a level column).
    static void LoadItemData(ItemData& data, const SqlRow& reader);
    static void LoadDefensiveItemData(DefensiveItemData& data, const SqlRow& reader);
    static void LoadOffensiveItemData(OffensiveItemData& data, SqlCommand& command, const SqlRow& reader);
    static void LoadArmData(ArmData& data, SqlCommand& command, const SqlRow& reader);
    static void LoadMechData(MechData& data, const SqlRow& reader);
    // A users row with its mech and equipped parts.
    static void LoadUserData(UserData& data, SqlCommand& command, const SqlRow& reader);
    // The player's users row with owned parts, the catalog, the slot, crown and free chests. The
    // record must be held by a std::shared_ptr: its chests refer back to it. Slot chests beyond the
    // third are deleted.
    static void LoadMyData(MyData& data, SqlCommand& command, const SqlRow& reader);
    // The chest was made with its owner, whose rank sizes it.
    static void LoadChest(ChestData& data, SqlCommand& command, const SqlRow& reader);
    static void LoadBattleData(BattleData& data, SqlCommand& command, const SqlRow& reader);
    static void LoadShopMechItem(ShopMechItemData& data, SqlCommand& command, const SqlRow& reader);

    // What the attack, attack-set and chest-entry records read of their own rows.
    static void LoadAttack(AttackData& data, const SqlRow& reader);
    static void LoadAttackSet(AttackSetData& data, SqlCommand& command, const SqlRow& reader);
    static void LoadChestItem(ChestItemData& data, const SqlRow& reader);

    // A statement that a database from before the chests' cost_amount column rejects with "no such
    // column: cost_amount" is run again as `legacySql`.
    static SqlRows QueryChests(SqlCommand& command, std::string_view sql, std::string_view legacySql,
                               std::initializer_list<SqlParameter> parameters);
};

}  // namespace Velmor
