/*
 * Converts loadouts between their written form and the struct. Parse cuts the levels off the end,
 * splits the rest into names and fills in missing defensive parts, while Text leaves out whatever
 * Parse would fill in again. Both depend on the same order of kinds and the same defaults, so a
 * change to one needs the matching change in the other.
 */
#include "tools/balance/Loadout.h"

#include <charconv>
#include <span>
#include <utility>
#include <vector>

#include "localbackend/TutorialParts.h"

namespace Velmor::Tools {

namespace {

// Gives an empty name when the tutorial rival has no part of the kind, which Parse then turns
// down.
std::string DefaultPart(ItemKind kind) {
    for (const TutorialPart& part : TutorialRivalParts) {
        if (part.Kind == kind) {
            return std::string(part.Name);
        }
    }
    return {};
}

// Gives at least one piece, and empty ones between neighbouring separators: "A++B" becomes "A", ""
// and "B". The pieces are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(at + 1);
    }
}

// The parts in their written order: the two that make the mech's attacks, then the defensive ones.
constexpr ItemKind Written[] = {ItemKind::Arm,   ItemKind::Cannon, ItemKind::Pilot,
                                ItemKind::Armor, ItemKind::Leg,    ItemKind::Shield};
constexpr std::span<const ItemKind> Defensive = std::span(Written).subspan(2);

}  // namespace

std::string Loadout::Text() const {
    std::string text = Part(ItemKind::Arm) + "+" + Part(ItemKind::Cannon);
    bool defaults = true;
    for (ItemKind kind : Defensive) {
        // One part that differs makes all four be written, because Parse takes two or six names
        // and nothing between.
        defaults = defaults && Part(kind) == DefaultPart(kind);
    }
    if (!defaults) {
        for (ItemKind kind : Defensive) {
            text += "+" + Part(kind);
        }
    }
    if (Level != 1) {
        text += "@" + std::to_string(Level);
    }
    if (MechLevel != 1) {
        text += "#" + std::to_string(MechLevel);
    }
    return text;
}

std::optional<Loadout> Loadout::Parse(std::string_view text) {
    Loadout loadout;
    // The levels from the end: "#MECHLEVEL", then "@LEVEL".
    for (const auto& [mark, level] : {std::pair{'#', &loadout.MechLevel}, std::pair{'@', &loadout.Level}}) {
        // The mech level goes first because it stands last: "A+B@5#3" gives mech level 3 and
        // leaves "A+B@5", which gives level 5 and leaves "A+B". In the other order, "A+B#3@5", the
        // digits after the first mark would be "3@5" and the text is refused.
        const std::size_t at = text.find(mark);
        if (at == std::string_view::npos) {
            continue;
        }
        const std::string_view digits = text.substr(at + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *level);
        // The end check refuses trailing characters such as "5x", which from_chars would otherwise
        // accept as 5.
        if (error != std::errc() || end != digits.data() + digits.size() || *level < 1 || *level > MaxLevel) {
            return std::nullopt;
        }
        text = text.substr(0, at);
    }
    const std::vector<std::string_view> names = Split(text, '+');
    if (names.size() != 2 && names.size() != 6) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const ItemKind kind = Written[i];
        std::string name = i < names.size() ? std::string(names[i]) : DefaultPart(kind);
        if (name.empty()) {
            return std::nullopt;
        }
        // The written order is not the index order, so the kind picks the slot, not the loop
        // counter.
        loadout.Parts[static_cast<std::size_t>(kind)] = std::move(name);
    }
    return loadout;
}

}  // namespace Velmor::Tools
