/*
 * Carries one projectile through its life: collider set-up, a life check driven by ticks,
 * contacts, and rebuilding after a restore. SetupPhysics creates the nodes; before it runs, the
 * collider calls do nothing. OnHit records a contact in Snapshot, and a later UpdateLife turns it
 * into the flags and the collider switch. Since those flags follow from Snapshot and a tick,
 * Restore can work them out again for the tick it is given.
 */
#include "simulation/projectiles/Emission.h"

#include <algorithm>

#include "simulation/fighter/FighterBody.h"
#include "simulation/fighter/Player.h"
#include "simulation/physics/SphereCollider.h"

namespace Velmor {

Emission::~Emission() {
    // The collider node goes before the node it hangs under.
    Collider.reset();
    TransformTree.reset();
}

bool Emission::IsHitActive() const {
    return !Dead && !Expired && !Snapshot.AlreadyHit;
}

void Emission::SetupPhysics(Physics::CollisionSpace& space, float radius, Physics::CollisionGroup group,
                            std::span<Physics::Collidable* const> exempt) {
    TransformTree = std::make_unique<Velmor::TransformTree>();
    Collider = std::make_unique<Velmor::TransformTree>(TransformTree.get(),
                                                       std::make_unique<SphereCollider>(radius));
    Physics::Collidable& entity = *Collider->Collider();
    entity.Tag = Type() == EmissionType::Grenade ? "Grenade" : "Rocket";
    entity.SetGroup(group);
    entity.Owner = this;
    // The handler captures this, so the object has to stay at its address for as long as the
    // collider lives.
    entity.AddTouchHandler([this](Physics::Collidable&, Physics::Collidable& other,
                                  const Physics::CollisionPair& pair) { OnHit(other, pair); });
    // Set before any SetActive call, which does nothing on a node without a Space.
    Collider->Space = &space;
    for (Physics::Collidable* hurt : exempt) {
        if (hurt != nullptr) {
            entity.NeverCollideWith(*hurt);
        }
    }
    SetActive(false);
}

void Emission::SetActive(bool active) {
    if (Collider) {
        Collider->SetActive(active);
    }
}

void Emission::SetOrderKey(std::uint64_t key) {
    if (Collider && Collider->Collider()) {
        Collider->Collider()->SetOrderKey(key);
    }
}

void Emission::UpdateColliders() {
    if (Collider) {
        Collider->UpdateCollider();
    }
}

// Both flags are set afresh in either direction, so an earlier tick brings a projectile back to
// life. With DeathTick 150 it is dead from 150 and expired from 250; a negative DeathTick means it
// does not die.
void Emission::UpdateLife(std::int32_t now) {
    if (Snapshot.DeathTick >= 0 && now >= Snapshot.DeathTick) {
        Dead = true;
        // In 64 bits: a death tick near the int32 limit must not wrap into "expired".
        Expired = static_cast<std::int64_t>(now) >=
                  static_cast<std::int64_t>(Snapshot.DeathTick) + ExpirationThreshold;
        SetActive(false);
    } else {
        Dead = false;
        Expired = false;
        SetActive(!Snapshot.AlreadyHit);
    }
}

void Emission::Tick(const Gameplay::GameTime& time) {
    UpdateLife(time.CurrentTick);
}

void Emission::Restore(std::int32_t tick) {
    UpdateLife(DiedDuringOwnStep(tick) ? tick - 1 : tick);
    Place(Dead ? std::min(tick, Snapshot.DeathTick) : tick);
}

// A grenade's blast at tick 40 may be touched in the next tick's contact pass, leaving both ticks
// at 40; ExplodedByItself then stops a second showing at 41.
bool Emission::ExplodesAt(std::int32_t now) const {
    if (now == Snapshot.ExplodeTick) {
        return true;
    }
    // Contacts are found at the start of a tick and stamped with the tick before it, so an
    // impact is shown in the tick that found it.
    return Snapshot.AlreadyHit && Snapshot.ExplodeTick >= 0 && Snapshot.ExplodeTick == Snapshot.DeathTick &&
           static_cast<std::int64_t>(now) == static_cast<std::int64_t>(Snapshot.ExplodeTick) + 1 &&
           !ExplodedByItself();
}

void Emission::OnHit(Physics::Collidable& other, const Physics::CollisionPair& pair) {
    // Further contacts in one pass find AlreadyHit set and change nothing, so the first accepted
    // one fixes the ticks.
    if (Dead || Expired || Snapshot.AlreadyHit) {
        return;
    }
    const Physics::CollisionGroup group = other.Group();
    std::int32_t tick = 0;
    if (group == FighterBody::HurtboxCollisionGroup() || group == FighterBody::PlayerCollisonGroup()) {
        const btVector3 point = pair.HasContacts() ? pair.Contacts().front().Position : Collider->Position();
        const btVector3 normal =
            pair.HasContacts() ? pair.Contacts().front().Normal : btVector3(0.0f, 0.0f, 0.0f);
        if (!Player->OnHit(*this, point, normal) || !Player->lastHit.Valid) {
            return;
        }
        tick = Player->lastHit.Tick;
    } else if (group == FighterBody::EmissionCollisionGroup()) {
        tick = Player->Time.CurrentTick;
    } else {
        return;
    }
    Snapshot.AlreadyHit = true;
    Snapshot.DeathTick = tick;
    // A grenade touched during its blast keeps the tick at which the blast began.
    if (Snapshot.ExplodeTick == -1) {
        Snapshot.ExplodeTick = tick;
    }
}

}  // namespace Velmor
