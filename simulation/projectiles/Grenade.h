#pragma once

#include "simulation/projectiles/Emission.h"

namespace Velmor {

// Thrown on an arc; lies on the floor, then blasts, growing its sphere twentyfold.
class Grenade : public Emission {
public:
    using Emission::Emission;

    // Units per second squared, applied as y0 + vy*t + acceleration/2*t^2.
    static constexpr float acceleration = -19.6f;
    // Ticks on the floor before the blast.
    static constexpr std::int32_t tickingThreshold = 35;
    static constexpr std::int32_t BlastLength = 10;
    // The blast's scale at its end.
    static constexpr float WaveMaxSize = 20.0f;

    // The tick (from launch) of the later root of c + b*t + a*t^2 = 0, as a float.
    static float FloorTickForAcceleration(float a, float b, float c);
    static float FloorTick(float ySpeed, float startY);
    static float ExplodeTick(float ySpeed, float startY);

    Velmor::EmissionType Type() const override { return EmissionType::Grenade; }
    void Tick(const Gameplay::GameTime& time) override;

protected:
    void Place(std::int32_t tick) override;
    bool ExplodedByItself() const override;
    bool DiedDuringOwnStep(std::int32_t tick) const override;

private:
    float Floor() const { return FloorTick(Snapshot.Speed.y(), Snapshot.StartPosition.y()); }
};

}  // namespace Velmor
