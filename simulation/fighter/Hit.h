#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>

#include "core/gameplay/PlayerAction.h"

namespace Velmor {

class Player;

// One hit of one fighter on the other in the current tick.
struct Hit {
    bool Valid = false;
    Player* Sender = nullptr;
    Player* Other = nullptr;
    std::int32_t Tick = 0;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    // The first contact point between the hit volume and the hurt volume.
    btVector3 Position{0.0f, 0.0f, 0.0f};
    // Unit direction from the defender to the attacker, turned for side attacks.
    btVector3 Direction{0.0f, 0.0f, 0.0f};
    // After defence and guard.
    float Damage = 0.0f;
    bool Checked = false;
    bool Blocked = false;
    std::int32_t BlockStun = 0;
    std::int32_t HitStun = 0;
    bool Critical = false;
    bool Invincible = false;

    // Keeps everything but Valid and Tick: the snapshot reads the last damage taken.
    void Reset() {
        Valid = false;
        Tick = 0;
    }

    bool operator==(const Hit&) const = default;
};

}  // namespace Velmor
