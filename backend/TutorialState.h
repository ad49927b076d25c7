#pragma once

#include <cstdint>

namespace Velmor {

// The tutorial's progress, kept in the save game as int32. Stored numbers are kept as they are,
// known member or not: the app repairs them at start-up.
enum class BattleState : std::int32_t { FirstBattle = 0, SecondBattle = 1, ThirdBattle = 2, End = 3 };
enum class MenuState1 : std::int32_t {
    Begin = 0,
    ShowUnlockChest = 1,
    ShowOpenChest = 2,
    ShowGoToMechPage = 3,
    ShowUpgradeItem1 = 4,
    ShowUpgradeItem2 = 5,
    ShowPumped = 6,
    End = 7
};
enum class MenuState2 : std::int32_t {
    Begin = 0,
    ShowSeeYou1 = 1,
    ShowSeeYou2 = 2,
    ShowSeeYou3 = 3,
    End = 4
};

}  // namespace Velmor
