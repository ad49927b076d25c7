#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerWeapon.h"
#include "simulation/content/ColliderListData.h"
#include "simulation/content/ai/BobotWithName.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

struct ActionDataWithId {
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    Velmor::ActionData ActionData;
};

struct ActionDataWithWeaponId {
    Velmor::PlayerWeapon PlayerWeapon = Velmor::PlayerWeapon::Fist;
    std::vector<ActionDataWithId> ActionDatas;
};

// All battle content: timelines, colliders and bot profiles. Built once, then only read: the
// battles share it as a const object (sampling a timeline writes into the caller's buffer).
class GameDataHolder {
public:
    ColliderListData Colliders;
    std::vector<ActionDataWithId> PlayerActionData;
    std::vector<ActionDataWithWeaponId> WeaponPlayerActionData;
    std::vector<BobotWithName> Bobots;

    // The bot profiles every content set has, in the order they are loaded.
    static constexpr std::array<std::string_view, 4> BobotNames{"tavine", "merko", "rudel", "ivra"};

    // Throws ContentError "Missing action data <action>" when there is no such timeline. The
    // writable forms are for building content, never for a running battle.
    ActionData& GetActionData(PlayerAction playerAction);
    const ActionData& GetActionData(PlayerAction playerAction) const;
    // The weapon's own timeline, else the weapon-independent one.
    ActionData& GetActionData(PlayerWeapon playerWeapon, PlayerAction playerAction);
    const ActionData& GetActionData(PlayerWeapon playerWeapon, PlayerAction playerAction) const;
    // Without throwing: nullptr when neither exists.
    const ActionData* FindActionData(PlayerWeapon playerWeapon, PlayerAction playerAction) const;
    const ActionData* FindActionData(PlayerAction playerAction) const;

    // Every timeline: the weapon-independent ones, then each weapon's, in order.
    std::vector<ActionData*> GetActionDataList();

    // Exact, case-sensitive; throws ContentError "Missing bobot <name>".
    const std::vector<Ai::StateAndAction>& GetBobot(std::string_view bobotName) const;
};

}  // namespace Velmor
