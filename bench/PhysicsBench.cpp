#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "simulation/content/FileData.h"
#include "simulation/fighter/FighterBody.h"
#include "simulation/world/Arena.h"

namespace {

using namespace Velmor;

std::string ContentRoot() {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/Assets/Multiplayer/Resources/";
}

// One tick's collision work on what a battle builds: the arena (floor and 12 walls) and two
// fighters' bodies from the shipped colliders (body and hurt spheres, and every hit volume
// switched on and held out in front, as in an attack), the fighters swaying between 1.6 and 2.4
// apart so that the volumes reach the rival for part of the time and the pairs really change.
// Both spaces are updated, as every tick does; placing the volumes is counted too.
void BM_SpaceUpdateArenaAndTwoFighters(benchmark::State& state) {
    const ColliderListData colliders = FileData::ReadData(ContentRoot()).Colliders;
    Arena arena(colliders);
    FighterBody first(colliders, arena.AttackSpace(), arena.MoveSpace());
    FighterBody second(colliders, arena.AttackSpace(), arena.MoveSpace());
    int touches = 0;
    for (FighterBody* body : {&first, &second}) {
        body->LeftWeapon.Transform.Position = btVector3(-0.4f, 1.2f, 0.6f);
        body->RightWeapon.Transform.Position = btVector3(0.4f, 1.2f, 0.6f);
        body->Hitbox1Collider.Transform.Position = btVector3(0.0f, 1.0f, 0.8f);
        body->Hitbox2Collider.Transform.Position = btVector3(0.0f, 0.5f, 0.9f);
        for (TransformTree* volume : body->HitVolumes()) {
            volume->SetActive(true);
            volume->Collider()->AddTouchHandler([&touches](Physics::Collidable&, Physics::Collidable&,
                                                           const Physics::CollisionPair&) { ++touches; });
        }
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
                volume->UpdateCollider();
            }
        }
        arena.UpdateSpaces();
    }
    benchmark::DoNotOptimize(touches);
}
BENCHMARK(BM_SpaceUpdateArenaAndTwoFighters);

}  // namespace
