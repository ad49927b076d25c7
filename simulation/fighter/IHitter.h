#pragma once

#include "core/gameplay/PlayerAction.h"

namespace Velmor {

// Anything that can hit a fighter: a weapon volume or a projectile.
class IHitter {
public:
    virtual ~IHitter() = default;
    virtual bool IsHitActive() const = 0;
    virtual PlayerAction GetPlayerAction() const = 0;
};

}  // namespace Velmor
