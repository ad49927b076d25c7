#pragma once

#include "core/gameplay/PlayerWeapon.h"

namespace Velmor::Ai {

// How far each attack of a weapon reaches: the first hit and the full chain, light and heavy.
struct WeaponDistances {
    float LightFirst = 0.0f;
    float LightFull = 0.0f;
    float HeavyFirst = 0.0f;
    float HeavyFull = 0.0f;

    // The table entry of the weapon; an unknown weapon number reads as Fist.
    static const WeaponDistances& For(PlayerWeapon weapon) {
        static constexpr WeaponDistances fist{1.84f, 1.51f, 2.22f, 1.93f};
        static constexpr WeaponDistances axe{1.68f, 1.52f, 2.36f, 2.11f};
        static constexpr WeaponDistances chain{2.7f, 2.04f, 2.48f, 2.48f};
        switch (weapon) {
            case PlayerWeapon::Axe:
                return axe;
            case PlayerWeapon::Chain:
                return chain;
            default:
                return fist;
        }
    }
};

}  // namespace Velmor::Ai
