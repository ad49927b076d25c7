// The fighter's collision side: set-up, collider placement, push-out and the touch handler of its
// hit volumes (which hands a touch to the hits).
#include <cmath>

#include "core/math/ExtendVector.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/StateClass.h"
#include "simulation/states/StuntStateBase.h"
#include "simulation/timeline/ActionData.h"
#include "simulation/world/Arena.h"
#include "simulation/world/Game.h"

namespace Velmor {

void Player::SetupPhysics(Physics::CollisionSpace& attackSpace, Physics::CollisionSpace& moveSpace) {
    body = std::make_unique<FighterBody>(GameDataHolder().Colliders, attackSpace, moveSpace);
    bodyRadius = body->BodyRadius();
    const auto volumes = body->HitVolumes();
    for (std::size_t h = 0; h < volumes.size(); ++h) {
        const auto hitbox = static_cast<Velmor::Hitbox>(h);
        volumes[h]->Collider()->AddTouchHandler(
            [this, hitbox](Physics::Collidable&, Physics::Collidable&, const Physics::CollisionPair& pair) {
                OnHitVolumeTouch(hitbox, pair);
            });
    }
    EmissionsManager->SetupPhysics(attackSpace);
    const btVector3 from = Position + btVector3(0.0f, 10.0f, 0.0f);
    const btVector3 to = Position - btVector3(0.0f, 10.0f, 0.0f);
    if (const auto hit = moveSpace.RayCast(from, to, RayCastFilter)) {
        floorY = hit->Point.y();
        Position.setY(floorY);
    }
}

bool Player::RayCastFilter(const Physics::Collidable& entry) {
    return entry.Group() == Arena::FloorCollisionGroup();
}

void Player::OnHitVolumeTouch(Velmor::Hitbox hitbox, const Physics::CollisionPair& pair) {
    const WeaponHitter& hitter = hitters[static_cast<std::size_t>(hitbox)];
    // The first connection ends the attack's hitting: several volumes touching both hurt
    // volumes in one update still make one hit.
    if (!hitter.IsHitActive() || AlreadyHit || !pair.HasContacts()) {
        return;
    }
    if (OnHit(hitter, pair.Contacts().front().Position, pair.Contacts().front().Normal)) {
        AlreadyHit = true;
        if (!Rival->IsInvincible()) {
            if (auto* attack = As<AttackState>(CurrentState)) {
                attack->RotatePlayerTowardsLock = true;
            }
        }
    }
}

void Player::UpdateColliders() {
    if (!body) {
        return;
    }
    body->PlayerTransformTree.Transform = Transform::Default();
    body->PlayerTransformTree.Transform.Position = Position;
    body->PlayerTransformTree.Transform.Rotation = Rotation;
    body->PlayerCollider.UpdateCollider();
    for (TransformTree* hurt : body->HurtboxColliders()) {
        hurt->UpdateCollider();
    }
    // Once the attack has connected its volumes can hit nothing more (the touch handler ignores
    // them), so they leave the space rather than have their contacts searched every tick. A
    // volume out of the space is not placed either: it is placed again when it comes back.
    const auto volumes = body->HitVolumes();
    for (std::size_t h = 0; h < volumes.size(); ++h) {
        TransformTree& volume = *volumes[h];
        volume.SetActive(IsHitboxActive(static_cast<Velmor::Hitbox>(h)) && !AlreadyHit);
        if (volume.Active()) {
            volume.UpdateCollider();
        }
    }
    EmissionsManager->UpdateColliders();
}

void Player::ResolvePhysics() {
    if (!body || Rival == nullptr || Health <= 0.0f || Rival->Health <= 0.0f) {
        return;
    }
    btVector3 correction(0.0f, 0.0f, 0.0f);
    for (const Physics::CollisionPair& pair : body->PlayerCollider.Collider()->Pairs()) {
        const Physics::CollisionGroup group = pair.Other->Group();
        const bool wall = group == Arena::WallCollisionGroup();
        if (!wall && group != FighterBody::PlayerCollisonGroup()) {
            continue;
        }
        for (const Physics::Contact& contact : pair.Contacts()) {
            if (!(contact.Depth > 0.0f) || !ExtendVector3::IsFinite(contact.Normal) ||
                !ExtendVector3::IsFinite(contact.Position)) {
                continue;
            }
            if (wall) {
                correction += contact.Normal * contact.Depth;
                continue;
            }
            // Each fighter moves half the overlap away from the other. The adapter's normal
            // already points towards this fighter (mirrored for the rival), which is the side
            // normal . (Position - contact) picks; taken as given it also parts bodies whose
            // centres (nearly) coincide, where that dot product is rounding noise.
            correction += contact.Normal * (contact.Depth * 0.5f);
        }
    }
    correction.setY(0.0f);
    Position += correction;
    if (Is<StuntStateBase>(CurrentState) && !correction.isZero()) {
        // A stunned fighter pushed out of a wall carries its rival back by the same amount.
        Rival->Position += correction;
    }
    totalCorrection += correction;
    Position.setY(floorY);
}

void Player::ApplyAttackSample(const Velmor::StateAtTick& sample) {
    ActiveHitboxes = {sample.LeftHitboxActive, sample.RightHitboxActive, sample.Hitbox1Active,
                      sample.Hitbox2Active};
    PlaceAttackNodes(sample);
}

void Player::PlaceAttackNodes(const Velmor::StateAtTick& sample) {
    if (!body) {
        return;
    }
    body->Hurtbox.Transform = sample.HurtboxTransform;
    body->LeftWeapon.Transform = sample.LeftHandTransform;
    body->RightWeapon.Transform = sample.RightHandTransform;
    body->Hitbox1Collider.Transform = sample.Hitbox1Transform;
    body->Hitbox2Collider.Transform = sample.Hitbox2Transform;
}

void Player::ResetAttackTransforms() {
    if (!body) {
        return;
    }
    for (TransformTree* node :
         {&body->Hurtbox, &body->LeftWeapon, &body->RightWeapon, &body->Hitbox1, &body->Hitbox2}) {
        node->Transform = Transform::Default();
    }
}

}  // namespace Velmor
