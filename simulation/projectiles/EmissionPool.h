/*
 * Lends projectile objects and takes them back without destroying them. Two lists carry this: all
 * owns the objects for the pool's lifetime, while emissions points to those free to lend. Get
 * takes from the front and switches the collider on; Release checks the object, appends it and
 * switches the collider off. SetupPhysics remembers its arguments so that objects made later by
 * Grow get the same collider.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Log.h"
#include "simulation/physics/CollisionGroup.h"
#include "simulation/physics/CollisionSpace.h"
#include "simulation/projectiles/Emission.h"
#include "simulation/projectiles/IEmissionPool.h"

namespace Velmor {

class Player;

// The projectile objects of one kind for one fighter, all made up front and reused first in,
// first out. More at once than made up front (possible with fast-firing content or a peer's
// state) grows the pool, with a warning, rather than failing.
template <typename T>
class EmissionPool final : public IEmissionPool {
public:
    EmissionPool(std::size_t maxCount, Velmor::Player& player) : player(&player) {
        all.reserve(maxCount);
        emissions.reserve(maxCount);
        for (std::size_t i = 0; i < maxCount; ++i) {
            all.push_back(std::make_unique<T>(player));
            emissions.push_back(all.back().get());
        }
    }

    // Reaches the free objects, so it belongs before the first Get.
    void SetupPhysics(Physics::CollisionSpace& space, float radius, Physics::CollisionGroup group,
                      std::span<Physics::Collidable* const> exempt) {
        // The exempt pointers are copied because the span may view an array that is gone by the
        // time Grow needs them.
        physics = Physics{&space, radius, group, {exempt.begin(), exempt.end()}};
        for (T* emission : emissions) {
            emission->SetupPhysics(space, radius, group, exempt);
            emission->SetActive(false);
        }
    }

    Emission& Get() override {
        if (emissions.empty()) {
            Grow();
        }
        // Grow has added an object if the list was empty, so front is valid. The object still
        // holds its last snapshot until the caller syncs a new one.
        T* emission = emissions.front();
        emissions.erase(emissions.begin());
        emission->OwnerPool = this;
        emission->SetActive(true);
        return *emission;
    }

    void Release(Emission& emission) override {
        // A second entry for one object would let two projectiles share it.
        if (std::find(emissions.begin(), emissions.end(), &emission) != emissions.end()) {
            Log::Warning("Emission alredy released");
            return;
        }
        // Found by address, which also gives back the concrete type the free list needs.
        T* own = Find(emission);
        if (own == nullptr) {
            Log::Warning("Emission released to a pool that did not lend it");
            return;
        }
        emissions.push_back(own);
        own->SetActive(false);
    }

    // Objects ready to lend.
    std::size_t FreeCount() const { return emissions.size(); }
    // Objects made so far.
    std::size_t TotalCount() const { return all.size(); }

private:
    struct Physics {
        Velmor::Physics::CollisionSpace* Space = nullptr;
        float Radius = 0.0f;
        Velmor::Physics::CollisionGroup Group;
        std::vector<Velmor::Physics::Collidable*> Exempt;
    };

    // Objects sit behind unique_ptr, so references already lent stay valid when all reallocates.
    void Grow() {
        Log::Warning("Emission pool of " + std::to_string(all.size()) + " exhausted; growing it");
        all.push_back(std::make_unique<T>(*player));
        T* emission = all.back().get();
        if (physics.Space != nullptr) {
            emission->SetupPhysics(*physics.Space, physics.Radius, physics.Group, physics.Exempt);
            emission->SetActive(false);
        }
        emissions.push_back(emission);
    }

    T* Find(Emission& emission) {
        for (const auto& own : all) {
            if (own.get() == &emission) {
                return own.get();
            }
        }
        return nullptr;
    }

    Velmor::Player* player;
    std::vector<std::unique_ptr<T>> all;
    // The free objects, oldest release first.
    std::vector<T*> emissions;
    Physics physics;
};

}  // namespace Velmor
