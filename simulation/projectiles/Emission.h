#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/IHitter.h"
#include "simulation/physics/CollisionGroup.h"
#include "simulation/physics/CollisionSpace.h"
#include "simulation/physics/TransformTree.h"
#include "simulation/projectiles/EmissionIdentifier.h"
#include "simulation/projectiles/EmissionSnapshot.h"

namespace Velmor {

class Player;
class IEmissionPool;

// One projectile of a fighter. Its simulated state is all in Snapshot; the nodes only place
// its sphere collider. Objects come from the owner's pools and are reused.
class Emission : public IHitter {
public:
    // Ticks from launch to death when nothing is hit.
    static constexpr std::int32_t DefaultLifeTime = 100;
    // Ticks a dead projectile stays in the live list (its view may still show its end).
    static constexpr std::int32_t ExpirationThreshold = 100;

    explicit Emission(Velmor::Player& player) : Player(&player) {}
    ~Emission() override;
    Emission(const Emission&) = delete;
    Emission& operator=(const Emission&) = delete;

    Velmor::Player* Player;
    EmissionSnapshot Snapshot;
    bool Dead = false;
    bool Expired = false;
    IEmissionPool* OwnerPool = nullptr;
    std::unique_ptr<Velmor::TransformTree> TransformTree;
    std::unique_ptr<Velmor::TransformTree> Collider;

    virtual Velmor::EmissionType Type() const = 0;
    EmissionIdentifier Identifier() const { return EmissionIdentifier::Of(Snapshot); }

    bool IsHitActive() const override;
    PlayerAction GetPlayerAction() const override { return Snapshot.PlayerAction; }
    virtual void Tick(const Gameplay::GameTime& time);

    // Its nodes and sphere in `space`, in `group`; it never touches any of `exempt` (the
    // owner's hurt volumes). Switched off.
    void SetupPhysics(Physics::CollisionSpace& space, float radius, Physics::CollisionGroup group,
                      std::span<Physics::Collidable* const> exempt);
    void SetActive(bool active);
    // Its collider's place in the collision order (see Physics::Collidable::OrderKey).
    void SetOrderKey(std::uint64_t key);
    void UpdateColliders();
    void Sync(const EmissionSnapshot& snapshot) { Snapshot = snapshot; }
    // After a restore: the dead and expired flags, the collider switch and the node placement
    // as they were at the end of `tick`, so the next collider update sees what the original
    // world saw.
    void Restore(std::int32_t tick);
    // Whether `now` is the tick to show its explosion.
    bool ExplodesAt(std::int32_t now) const;

protected:
    // The node's placement at `tick` while it flies (and, for a grenade, lies and blasts).
    virtual void Place(std::int32_t tick) = 0;
    // Whether the explosion tick was set by its own blast rather than by a contact.
    virtual bool ExplodedByItself() const { return false; }
    // Whether its death tick was set inside its own step of `tick`, after that tick's life
    // check: it then stayed live (and could still be touched) until the next tick.
    virtual bool DiedDuringOwnStep(std::int32_t) const { return false; }
    // The base step: the dead and expired flags and the collider switch.
    void UpdateLife(std::int32_t now);

private:
    void OnHit(Physics::Collidable& other, const Physics::CollisionPair& pair);
};

}  // namespace Velmor
