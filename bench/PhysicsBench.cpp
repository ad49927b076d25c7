#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "simulation/physics/BoxEntity.h"
#include "simulation/physics/CollisionSpace.h"
#include "simulation/physics/SphereEntity.h"

namespace {

using namespace Velmor::Physics;

// One update of a space holding an arena (floor and 12 walls) and two fighters' volumes
// (per fighter: two body spheres, a hurt sphere and three boxes), the fighters moving a little
// every update so the pairs really change.
void BM_SpaceUpdateArenaAndTwoFighters(benchmark::State& state) {
    CollisionSpace space;
    std::vector<std::unique_ptr<Collidable>> statics;
    auto floor = std::make_unique<BoxEntity>(btVector3(20.0f, 1.0f, 20.0f));
    floor->SetPosition({0.0f, -0.5f, 0.0f});
    statics.push_back(std::move(floor));
    for (int i = 0; i < 12; ++i) {
        const btQuaternion rotation(btVector3(0.0f, 1.0f, 0.0f), i * 0.5235988f + 0.2617994f);
        auto wall = std::make_unique<BoxEntity>(btVector3(5.6548667f, 6.0f, 6.0f));
        wall->SetOrientation(rotation);
        wall->SetPosition(btVector3(0.0f, 3.0f, 0.0f) + quatRotate(rotation, btVector3(0.0f, 0.0f, -7.2f)));
        statics.push_back(std::move(wall));
    }
    std::vector<std::unique_ptr<Collidable>> fighters;
    for (int f = 0; f < 2; ++f) {
        for (int s = 0; s < 3; ++s) {
            fighters.push_back(std::make_unique<SphereEntity>(0.5f));
        }
        for (int b = 0; b < 3; ++b) {
            fighters.push_back(std::make_unique<BoxEntity>(btVector3(0.3f, 0.3f, 0.8f)));
        }
    }
    for (auto& entity : statics) {
        entity->SetStatic(true);
        space.Add(*entity);
    }
    int touches = 0;
    for (auto& entity : fighters) {
        entity->AddTouchHandler([&touches](Collidable&, Collidable&, const CollisionPair&) { ++touches; });
        space.Add(*entity);
    }
    int tick = 0;
    for (auto _ : state) {
        const float phase = static_cast<float>(tick++ % 120) * 0.05f;
        for (std::size_t i = 0; i < fighters.size(); ++i) {
            const float side = i < 6 ? -1.0f : 1.0f;
            const float offset = static_cast<float>(i % 6) * 0.2f;
            fighters[i]->SetPosition(
                {side * (0.4f + std::sin(phase)) + offset * 0.3f, 0.5f + offset, offset});
        }
        space.Update();
    }
    benchmark::DoNotOptimize(touches);
}
BENCHMARK(BM_SpaceUpdateArenaAndTwoFighters);

}  // namespace
