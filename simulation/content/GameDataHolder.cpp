/*
 * Finds timelines and bot profiles by scanning the holder's vectors from front to back, so where
 * two entries share a key the earlier one wins. The Find forms answer with a pointer or nullptr,
 * and the Get forms build on them and throw instead. Everything handed out points into the
 * holder's own vectors, so it stays valid only while the holder lives and those vectors are not
 * changed.
 */
#include "simulation/content/GameDataHolder.h"

#include <string>
#include <utility>

#include "simulation/content/ContentError.h"

namespace Velmor {

const ActionData* GameDataHolder::FindActionData(PlayerAction playerAction) const {
    for (const ActionDataWithId& entry : PlayerActionData) {
        if (entry.PlayerAction == playerAction) {
            return &entry.ActionData;
        }
    }
    return nullptr;
}

const ActionData* GameDataHolder::FindActionData(PlayerWeapon playerWeapon, PlayerAction playerAction) const {
    for (const ActionDataWithWeaponId& weapon : WeaponPlayerActionData) {
        if (weapon.PlayerWeapon != playerWeapon) {
            continue;
        }
        // Only the first entry of the weapon counts.
        for (const ActionDataWithId& entry : weapon.ActionDatas) {
            if (entry.PlayerAction == playerAction) {
                return &entry.ActionData;
            }
        }
        // An action this entry lacks goes to the weapon-independent search below, even when a
        // later entry for the same weapon holds it.
        break;
    }
    return FindActionData(playerAction);
}

const ActionData& GameDataHolder::GetActionData(PlayerAction playerAction) const {
    const ActionData* data = FindActionData(playerAction);
    if (data == nullptr) {
        throw ContentError("Missing action data " + std::string(EnumName(playerAction)));
    }
    return *data;
}

ActionData& GameDataHolder::GetActionData(PlayerAction playerAction) {
    // as_const selects the const overload; without it this method would call itself without end.
    // Casting the const away is allowed because the holder is not const in this overload.
    return const_cast<ActionData&>(std::as_const(*this).GetActionData(playerAction));
}

const ActionData& GameDataHolder::GetActionData(PlayerWeapon playerWeapon, PlayerAction playerAction) const {
    const ActionData* data = FindActionData(playerWeapon, playerAction);
    if (data == nullptr) {
        throw ContentError("Missing action data " + std::string(EnumName(playerAction)));
    }
    return *data;
}

ActionData& GameDataHolder::GetActionData(PlayerWeapon playerWeapon, PlayerAction playerAction) {
    return const_cast<ActionData&>(std::as_const(*this).GetActionData(playerWeapon, playerAction));
}

// Unlike the lookups, the list also includes timelines hidden behind an earlier entry with the
// same key.
std::vector<ActionData*> GameDataHolder::GetActionDataList() {
    std::vector<ActionData*> list;
    for (ActionDataWithId& entry : PlayerActionData) {
        list.push_back(&entry.ActionData);
    }
    for (ActionDataWithWeaponId& weapon : WeaponPlayerActionData) {
        for (ActionDataWithId& entry : weapon.ActionDatas) {
            list.push_back(&entry.ActionData);
        }
    }
    return list;
}

const std::vector<Ai::StateAndAction>& GameDataHolder::GetBobot(std::string_view bobotName) const {
    for (const BobotWithName& bobot : Bobots) {
        if (bobot.Name == bobotName) {
            return bobot.Bobot;
        }
    }
    throw ContentError("Missing bobot " + std::string(bobotName));
}

}  // namespace Velmor
