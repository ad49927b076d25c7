/*
 * Works out a grenade's flight, rest and blast from its start position, launch velocity and the
 * ticks since launch. Floor gives the elapsed tick of landing, and the later phases are counted
 * from it: the grenade lies for tickingThreshold ticks, then grows for BlastLength ticks. Tick
 * runs the base life check first, then records the blast and death ticks and places the node. The
 * position depends on nothing kept between ticks, so Restore can ask for it at a past tick.
 */
#include "simulation/projectiles/Grenade.h"

#include <cmath>

namespace Velmor {

namespace {

constexpr float HalfAcceleration = Grenade::acceleration / 2.0f;

// k^d / k^B with k = WaveMaxSize^(1 / BlastLength), in double precision.
float BlastScale(float d, float blastStart) {
    // The scale runs from 1 at blastStart to WaveMaxSize at blastStart + BlastLength, with the
    // square root of WaveMaxSize half way.
    const double k = std::pow(static_cast<double>(Grenade::WaveMaxSize), 1.0 / Grenade::BlastLength);
    return static_cast<float>(std::pow(k, static_cast<double>(d)) /
                              std::pow(k, static_cast<double>(blastStart)));
}

}  // namespace

// Seconds solve a*t*t + b*t + c = 0; for a negative a the minus sign picks the later root. With a
// = -5, b = 10 and c = 15 the root is (-10 - 20) / -10 = 3 seconds, which TimeTick turns into
// ticks.
float Grenade::FloorTickForAcceleration(float a, float b, float c) {
    const float minus4ac = -4.0f * a * c;
    const double bd = b;
    const double root =
        (-bd - std::sqrt(bd * bd + static_cast<double>(minus4ac))) / (2.0 * static_cast<double>(a));
    // A launch below the floor has no root: the saturating conversion makes that tick 0.
    return static_cast<float>(Gameplay::GameTime::TimeTick(static_cast<float>(root)));
}

float Grenade::FloorTick(float ySpeed, float startY) {
    return FloorTickForAcceleration(HalfAcceleration, ySpeed, startY);
}

// Counted from launch, unlike the absolute Snapshot.ExplodeTick; the blast itself begins one tick
// later.
float Grenade::ExplodeTick(float ySpeed, float startY) {
    return FloorTick(ySpeed, startY) + static_cast<float>(tickingThreshold);
}

void Grenade::Tick(const Gameplay::GameTime& time) {
    Emission::Tick(time);
    if (Dead || Expired) {
        return;
    }
    const std::int32_t now = time.CurrentTick;
    const float floor = Floor();
    const float d = static_cast<float>(now - Snapshot.StartTick);
    const float blastStart = floor + static_cast<float>(tickingThreshold);
    const float blastEnd = blastStart + static_cast<float>(BlastLength);
    if (d > blastStart && d <= blastEnd && Snapshot.ExplodeTick == -1) {
        Snapshot.ExplodeTick = now;
    }
    Place(now);
    if (d > blastEnd) {
        // Set after this step's life check, so Dead follows on the next tick; DiedDuringOwnStep
        // tells Restore about that gap.
        Snapshot.DeathTick = now;
    }
}

bool Grenade::DiedDuringOwnStep(std::int32_t tick) const {
    if (Snapshot.AlreadyHit || Snapshot.DeathTick != tick) {
        return false;
    }
    // The same float steps as Tick: the blast ends on the first tick past its end.
    const float blastEnd = Floor() + static_cast<float>(tickingThreshold) + static_cast<float>(BlastLength);
    const float d = static_cast<float>(tick - Snapshot.StartTick);
    const float before = static_cast<float>(tick - 1 - Snapshot.StartTick);
    // With the blast ending at 60, just 61 passes: 61 > 60 and 60 <= 60.
    return d > blastEnd && before <= blastEnd;
}

void Grenade::Place(std::int32_t tick) {
    if (!TransformTree) {
        return;
    }
    Transform& transform = TransformTree->Transform;
    const float floor = Floor();
    const float d = static_cast<float>(tick - Snapshot.StartTick);
    const btVector3& start = Snapshot.StartPosition;
    const btVector3& speed = Snapshot.Speed;
    const auto flight = [&](std::int32_t elapsed) {
        const float t = Gameplay::GameTime::TickTime(elapsed);
        const float t2 = static_cast<float>(static_cast<double>(t) * static_cast<double>(t));
        return btVector3(start.x() + t * speed.x(), start.y() + t * speed.y() + t2 * HalfAcceleration,
                         start.z() + t * speed.z());
    };
    if (d <= floor) {
        transform.Scale = btVector3(1.0f, 1.0f, 1.0f);
        transform.Position = flight(tick - Snapshot.StartTick);
        return;
    }
    // On the floor where the flight's last tick left it; computed rather than kept, so a
    // restored grenade lies where the original does.
    const btVector3 landed = flight(Gameplay::GameTime::TruncateToInt(floor));
    // The height is set to 0 because the last whole tick of flight can end above the floor.
    transform.Position = btVector3(landed.x(), 0.0f, landed.z());
    const float blastStart = floor + static_cast<float>(tickingThreshold);
    const float blastEnd = blastStart + static_cast<float>(BlastLength);
    if (d > blastStart && d <= blastEnd) {
        const float scale = BlastScale(d, blastStart);
        transform.Scale = btVector3(scale, scale, scale);
    } else if (d <= blastStart) {
        transform.Scale = btVector3(1.0f, 1.0f, 1.0f);
    }
}

bool Grenade::ExplodedByItself() const {
    // Follows from the strict comparison in Tick: with the blast start at 70, its own tick is 71.
    const float blastFirstTick = Floor() + static_cast<float>(tickingThreshold) + 1.0f;
    return static_cast<float>(Snapshot.ExplodeTick - Snapshot.StartTick) == blastFirstTick;
}

}  // namespace Velmor
