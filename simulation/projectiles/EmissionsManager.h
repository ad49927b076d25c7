#pragma once

#include <cstdint>
#include <vector>

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/PlayerEventData.h"
#include "simulation/physics/CollisionSpace.h"
#include "simulation/projectiles/EmissionPool.h"
#include "simulation/projectiles/Grenade.h"
#include "simulation/projectiles/Rocket.h"
#include "simulation/states/EmissionData.h"

namespace Velmor {

class Player;

// A fighter's projectiles: spawns them from its states' requests, steps them, raises their
// muzzle and explosion events and restores them from snapshots.
class EmissionsManager {
public:
    static constexpr std::int32_t MaxGrenadeCount = 10;
    static constexpr std::int32_t MaxRocketCount = 10;

    explicit EmissionsManager(Velmor::Player& player);
    ~EmissionsManager();
    EmissionsManager(const EmissionsManager&) = delete;
    EmissionsManager& operator=(const EmissionsManager&) = delete;

    // The live projectiles, in spawn order.
    std::vector<Emission*> Emissions;

    // Every pooled object gets its collider in `space` (the attack space), switched off.
    void SetupPhysics(Physics::CollisionSpace& space);
    void UpdateColliders();
    // Spawns one projectile per identity: a request whose identity is live changes nothing.
    // Throws std::invalid_argument for a type that is no projectile.
    void Add(const Gameplay::GameTime& time, const Simulation::EmissionData& data);
    void Tick(const Gameplay::GameTime& time);
    // This tick's muzzle and explosion events; valid until the next call.
    const std::vector<PlayerEventData>& Events();
    // Makes the live list equal to `remote`, placed as at the owner's current tick. Checks the
    // whole list first: a type that is no projectile throws std::invalid_argument and changes
    // nothing.
    void Sync(const std::vector<EmissionSnapshot>& remote);
    // An object of the snapshot's type holding the snapshot; not put into the live list.
    Emission& FromSnapshot(const EmissionSnapshot& snapshot);
    void Release(Emission& emission);
    void Remove(Emission& emission);
    bool HasActiveGrenade() const;
    void Clear();

    const EmissionPool<Grenade>& GrenadePool() const { return grenadePool; }
    const EmissionPool<Rocket>& RocketPool() const { return rocketPool; }

    // Throws std::invalid_argument("Unhandled emission type " + name) unless Grenade or Rocket.
    static void CheckType(EmissionType type);

private:
    Emission* FindLive(const EmissionIdentifier& id) const;
    IEmissionPool& PoolFor(EmissionType type);

    Velmor::Player* player;
    EmissionPool<Grenade> grenadePool;
    EmissionPool<Rocket> rocketPool;
    std::vector<PlayerEventData> events;
};

}  // namespace Velmor
