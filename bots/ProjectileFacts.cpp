/*
 * Copies the state of a fighter's emissions into plain values, so the bots can work on them
 * without holding pointers into the simulation.
 */
#include "bots/ProjectileFacts.h"

#include "simulation/fighter/Player.h"
#include "simulation/projectiles/Emission.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/projectiles/Grenade.h"

namespace Velmor::Ai {

// The result follows the order of the manager's list. Null entries are skipped, while dead
// emissions stay in with their flag set, so callers have to check Dead themselves.
std::vector<ProjectileFacts> ProjectileFacts::Of(const Player& owner) {
    std::vector<ProjectileFacts> facts;
    if (owner.EmissionsManager == nullptr) {
        return facts;
    }
    facts.reserve(owner.EmissionsManager->Emissions.size());
    for (const Emission* emission : owner.EmissionsManager->Emissions) {
        if (emission == nullptr) {
            continue;
        }
        ProjectileFacts fact;
        fact.Type = emission->Type();
        // An emission without a transform tree is reported at its launch position.
        fact.Position = emission->TransformTree != nullptr ? emission->TransformTree->Position()
                                                           : emission->Snapshot.StartPosition;
        fact.Speed = emission->Snapshot.Speed;
        fact.StartPosition = emission->Snapshot.StartPosition;
        fact.StartTick = emission->Snapshot.StartTick;
        fact.Dead = emission->Dead;
        fact.HitActive = emission->IsHitActive();
        facts.push_back(fact);
    }
    return facts;
}

float ProjectileFacts::GrenadeExplodeTick(float verticalSpeed, float height) {
    return Grenade::ExplodeTick(verticalSpeed, height);
}

}  // namespace Velmor::Ai
