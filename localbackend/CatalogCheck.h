#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/EnumNames.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerWeapon.h"

namespace Velmor {

// The rules the local back end's code relies on in the part catalog of a database, each broken one
// named with what breaks it. The shipped catalog keeps them all; the tests hold it to that.
class CatalogCheck {
public:
    enum class Rule {
        // Every catalog row loads (names of rarities and weapons, no missing values) and its chances are
        // fractions from 0 to 1.
        RowsLoad,
        // No catalog table has a column the loaders take for an owned part's or a chest entry's.
        CatalogColumns,
        // New players and rank-1 rivals get one part of each kind.
        RankOnePartOfEveryKind,
        // The first wooden chest gives a common card of the player's own armor and arm.
        CommonStartingArmorAndArm,
        // Chests draw every rarity of every kind but common pilots.
        EveryChestRarity,
        // Each arm fights with a light chain "Down" and a heavy chain "Up".
        DownAndUpSets,
        // Every attack is a fighter action with a move timeline.
        AttacksHaveTimelines,
        // The tutorial rival's parts exist.
        TutorialParts,
        // Part names are localization keys: unique, and each in the list of names.
        NamesListed,
    };

    struct Problem {
        Rule Broken;
        std::string Detail;
        std::string Text() const;
    };

    // Whether the battle content has a timeline for the action: with a weapon, that weapon's own or a
    // shared one; without, a shared one.
    using HasTimeline = std::function<bool(std::optional<PlayerWeapon> weapon, PlayerAction action)>;

    // The catalog of the database file; an empty result keeps every rule. A file that cannot be read
    // throws SQLite::Exception.
    static std::vector<Problem> Check(const std::filesystem::path& database, const HasTimeline& hasTimeline,
                                      const std::vector<std::string>& partNames);
    // The list of part names: one a line, blank lines and lines starting with '#' left out. Empty when
    // the file cannot be read.
    static std::vector<std::string> ReadPartNames(const std::filesystem::path& path);
};

template <>
struct EnumNames<CatalogCheck::Rule> {
    static constexpr std::array<std::string_view, 9> Names{
        "RowsLoad",         "CatalogColumns", "RankOnePartOfEveryKind", "CommonStartingArmorAndArm",
        "EveryChestRarity", "DownAndUpSets",  "AttacksHaveTimelines",   "TutorialParts",
        "NamesListed"};
};

}  // namespace Velmor
