#include "tools/balance/Loadout.h"

#include <charconv>
#include <vector>

#include "localbackend/TutorialParts.h"

namespace Velmor::Tools {

namespace {

std::string DefaultPart(ItemKind kind) {
    for (const TutorialPart& part : TutorialRivalParts) {
        if (part.Kind == kind) {
            return std::string(part.Name);
        }
    }
    return {};
}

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

constexpr ItemKind Written[] = {ItemKind::Arm,   ItemKind::Cannon, ItemKind::Pilot,
                                ItemKind::Armor, ItemKind::Leg,    ItemKind::Shield};

}  // namespace

std::string Loadout::Text() const {
    std::string text = Part(ItemKind::Arm) + "+" + Part(ItemKind::Cannon);
    bool defaults = true;
    for (ItemKind kind : {ItemKind::Pilot, ItemKind::Armor, ItemKind::Leg, ItemKind::Shield}) {
        defaults = defaults && Part(kind) == DefaultPart(kind);
    }
    if (!defaults) {
        for (ItemKind kind : {ItemKind::Pilot, ItemKind::Armor, ItemKind::Leg, ItemKind::Shield}) {
            text += "+" + Part(kind);
        }
    }
    if (Level != 1) {
        text += "@" + std::to_string(Level);
    }
    return text;
}

std::optional<Loadout> Loadout::Parse(std::string_view text) {
    Loadout loadout;
    const std::size_t at = text.find('@');
    if (at != std::string_view::npos) {
        const std::string_view level = text.substr(at + 1);
        const auto [end, error] = std::from_chars(level.data(), level.data() + level.size(), loadout.Level);
        if (error != std::errc() || end != level.data() + level.size() || loadout.Level < 1 ||
            loadout.Level > MaxLevel) {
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
        loadout.Parts[static_cast<std::size_t>(kind)] = std::move(name);
    }
    return loadout;
}

}  // namespace Velmor::Tools
