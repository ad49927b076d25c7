#pragma once

#include "simulation/projectiles/Emission.h"

namespace Velmor {

// Flies straight ahead from its launch point.
class Rocket : public Emission {
public:
    using Emission::Emission;

    Velmor::EmissionType Type() const override { return EmissionType::Rocket; }
    void Tick(const Gameplay::GameTime& time) override;

protected:
    void Place(std::int32_t tick) override;
};

}  // namespace Velmor
