/*
 * Places a rocket on a straight line, recomputing its position from launch point, speed and
 * elapsed ticks, so no rounding error builds up between ticks.
 */
#include "simulation/projectiles/Rocket.h"

namespace Velmor {

void Rocket::Tick(const Gameplay::GameTime& time) {
    Emission::Tick(time);
    if (Dead || Expired) {
        return;
    }
    Place(time.CurrentTick);
}

void Rocket::Place(std::int32_t tick) {
    if (!TransformTree) {
        return;
    }
    const float t = Gameplay::GameTime::TickTime(tick - Snapshot.StartTick);
    TransformTree->Transform.Position = Snapshot.StartPosition + Snapshot.Speed * t;
}

}  // namespace Velmor
