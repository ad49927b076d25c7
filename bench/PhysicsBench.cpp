#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "simulation/fighter/FighterBody.h"
#include "simulation/physics/SphereEntity.h"
#include "simulation/world/Arena.h"
#include "tests/support/ShippedContent.h"

namespace {

using namespace Velmor;

// One busy tick's collision work on what a battle builds: the arena (floor and 12 walls), two
// fighters' bodies from the shipped colliders with both fighters in the active frames of an
// attack (one weapon volume each, as every shipped attack has; with the argument 4, all four
// volumes at once, which no shipped attack does), and a rocket and a grenade in flight between
// them. The fighters sway between 1.6 and 2.4 apart, so the volumes and the
// projectiles reach the rival for part of the time and the pairs really change. Both spaces are
// updated, as every tick does; placing the volumes is counted too.
void BM_SpaceUpdateArenaAndTwoFighters(benchmark::State& state) {
    const ColliderListData& colliders = Testing::ShippedContent()->Colliders;
    Arena arena(colliders);
    FighterBody first(colliders, arena.AttackSpace(), arena.MoveSpace());
    FighterBody second(colliders, arena.AttackSpace(), arena.MoveSpace());
    int touches = 0;
    const auto count = [&touches](Physics::Collidable&, Physics::Collidable&, const Physics::CollisionPair&) {
        ++touches;
    };
    const auto volumesOn = static_cast<std::size_t>(state.range(0));
    for (FighterBody* body : {&first, &second}) {
        body->LeftWeapon.Transform.Position = btVector3(-0.4f, 1.2f, 0.6f);
        body->RightWeapon.Transform.Position = btVector3(0.4f, 1.2f, 0.6f);
        body->Hitbox1Collider.Transform.Position = btVector3(0.0f, 1.0f, 0.8f);
        body->Hitbox2Collider.Transform.Position = btVector3(0.0f, 0.5f, 0.9f);
        // The right hand first: the one most shipped attacks use.
        const std::array<TransformTree*, 4> volumes{&body->RightWeaponCollider, &body->LeftWeaponCollider,
                                                    &body->Hitbox1Collider, &body->Hitbox2Collider};
        for (std::size_t v = 0; v < volumesOn && v < volumes.size(); ++v) {
            volumes[v]->SetActive(true);
            volumes[v]->Collider()->AddTouchHandler(count);
        }
    }
    Physics::SphereEntity rocket(colliders.GetSphereCollider("ClientRocket")->Radius);
    Physics::SphereEntity grenade(colliders.GetSphereCollider("ClientGrenade")->Radius);
    for (auto [projectile, owner] : {std::pair{&rocket, &first}, std::pair{&grenade, &second}}) {
        projectile->SetGroup(FighterBody::EmissionCollisionGroup());
        for (TransformTree* hurt : owner->HurtboxColliders()) {
            projectile->NeverCollideWith(*hurt->Collider());
        }
        projectile->AddTouchHandler(count);
        arena.AttackSpace().Add(*projectile);
    }
    int tick = 0;
    for (auto _ : state) {
        const float phase = static_cast<float>(tick++ % 120) * 0.05f;
        const float side = 1.0f + 0.2f * std::sin(phase);
        for (FighterBody* body : {&first, &second}) {
            const float sign = body == &first ? -1.0f : 1.0f;
            Transform& root = body->PlayerTransformTree.Transform;
            root.Position = btVector3(sign * side, 0.0f, 0.3f * std::cos(phase));
            root.Rotation = btQuaternion(btVector3(0.0f, 1.0f, 0.0f), -sign * 1.5707964f);
            body->PlayerCollider.UpdateCollider();
            for (TransformTree* hurt : body->HurtboxColliders()) {
                hurt->UpdateCollider();
            }
            for (TransformTree* volume : body->HitVolumes()) {
                if (volume->Active()) {
                    volume->UpdateCollider();
                }
            }
        }
        const float flight = 2.4f * std::sin(phase * 0.5f);
        rocket.SetPosition(btVector3(flight, 1.0f, 0.2f));
        grenade.SetPosition(btVector3(-flight, 0.6f, -0.2f));
        arena.UpdateSpaces();
    }
    benchmark::DoNotOptimize(touches);
}
BENCHMARK(BM_SpaceUpdateArenaAndTwoFighters)->Arg(1)->Arg(4);

}  // namespace
