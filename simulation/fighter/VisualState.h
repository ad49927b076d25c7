#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gameplay/PlayerAction.h"
#include "simulation/fighter/PlayerEventData.h"
#include "simulation/timeline/TrackData.h"

namespace Velmor {

class Emission;

// One free hitbox of an attack at one tick, as the fighter view draws it.
struct VisualStateTransform {
    // The action has a track for this hitbox.
    bool Valid = false;
    // The hitbox is active at this tick.
    bool Active = false;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btQuaternion Rotation = btQuaternion::getIdentity();
    btVector3 Scale{1.0f, 1.0f, 1.0f};
};

// One simulated tick of a fighter as the presentation needs it. Records are pooled by the
// fighter and keep their lists between uses.
struct VisualState {
    static constexpr std::size_t ListCapacity = 10;

    VisualState() {
        Events.reserve(ListCapacity);
        Emissions.reserve(ListCapacity);
        Effects.reserve(ListCapacity);
    }

    bool Valid = false;
    // In hit freeze.
    bool Freeze = false;
    // False for attacks (the grab included), hit stun and knock-downs.
    bool BlendAnimation = false;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btQuaternion Rotation = btQuaternion::getIdentity();
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    std::string Animation;
    std::int32_t GameTick = 0;
    std::int32_t AnimationTick = 0;
    std::vector<PlayerEventData> Events;
    // The live projectiles of that tick: the fighter's own objects, not copies, so they show
    // the projectiles as they are now.
    std::vector<const Emission*> Emissions;
    VisualStateTransform Hitbox1;
    VisualStateTransform Hitbox2;
    std::vector<EffectGroupState> Effects;

    // Milliseconds.
    float GameTime() const;
    float AnimationElapsedTime() const;

    // Back to an unused record; the lists keep their room.
    void Reset() {
        Valid = false;
        Freeze = false;
        Hitbox1.Valid = Hitbox1.Active = false;
        Hitbox2.Valid = Hitbox2.Active = false;
        Events.clear();
        Emissions.clear();
        Effects.clear();
    }
};

}  // namespace Velmor
