#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor::Achievements {

// The achievements the save game keeps flags for; the member names make the save file's keys.
enum class AchievementType : std::int32_t {
    FirstUpgrade = 0,
    FinishTraining = 1,
    RankingUp = 2,
    LevelUp = 3,
    JoinClan = 4,
    FirstDonate = 5,
    UnlockEpic = 6,
    UnlockLegend = 7,
    Donate90 = 8,
    Donate360 = 9,
    Donate1200 = 10,
    Donate4800 = 11,
    Size = 12
};

}  // namespace Velmor::Achievements

namespace Velmor {

template <>
struct EnumNames<Achievements::AchievementType> {
    static constexpr std::array<std::string_view, 13> Names{
        "FirstUpgrade", "FinishTraining", "RankingUp",    "LevelUp",  "JoinClan",
        "FirstDonate",  "UnlockEpic",     "UnlockLegend", "Donate90", "Donate360",
        "Donate1200",   "Donate4800",     "Size"};
};

}  // namespace Velmor
