#pragma once

#include <LinearMath/btVector3.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "simulation/physics/Collidable.h"

class btCollisionConfiguration;
class btCollisionDispatcher;

namespace Velmor::Physics {

struct RayHit {
    Collidable* Entry = nullptr;
    btVector3 Point{0.0f, 0.0f, 0.0f};
    btVector3 Normal{0.0f, 1.0f, 0.0f};
    // Where along the ray, 0 at its start and 1 at its end.
    float Fraction = 0.0f;
};

// One collision world. Entities are placed by their owners; Update finds every touching pair
// from the current placements, computed from scratch (no contact survives from an earlier
// update), then raises the touch events in a fixed order: by entity id, then by the other
// entity's id. Both entities of a pair get the pair and its event, each seeing the contact
// normal pointing towards itself.
//
// A space holds a few dozen entities, so candidate pairs come from a plain test of every two
// bounding boxes, in order-key order, and spheres plainly clear of the other shape are left out;
// only the contact search itself is the library's. Nothing is allocated once every pair that
// meets has met.
//
// Degenerate placements (coincident centres, zero-sized shapes) never yield NaN: a contact
// without a usable normal gets +X for the entity with the lower id and -X for the other.
class CollisionSpace {
public:
    using RayFilter = std::function<bool(const Collidable& entry)>;

    CollisionSpace();
    ~CollisionSpace();
    CollisionSpace(const CollisionSpace&) = delete;
    CollisionSpace& operator=(const CollisionSpace&) = delete;

    // Adding an entity of another space moves it here; adding one already here does nothing.
    void Add(Collidable& entity);
    // Removing an entity that is not here does nothing. Its pairs, and every pair naming it,
    // are dropped at once.
    void Remove(Collidable& entity);
    bool Contains(const Collidable& entity) const { return entity.Space() == this; }
    // Sorted by id.
    std::span<Collidable* const> Entities() const { return entities; }

    // Refreshes every entity's pairs and raises the touch events. Handlers may add and remove
    // entities (the change shows in the next update) but must not update this space again.
    void Update();

    // The nearest entry hit between from and to that the filter accepts (every entry without a
    // filter); equally near entries go to the lower order key. Nothing for a zero-length or non-finite ray.
    std::optional<RayHit> RayCast(const btVector3& from, const btVector3& to,
                                  const RayFilter& filter = {}) const;

private:
    friend class Collidable;
    // Contacts of a pair that may touch, `first` having the lower order key.
    void Collide(Collidable& first, Collidable& second);
    void DropPair(Collidable& a, Collidable& b);
    // The library's contact algorithms are kept per pair, by the entity with the lower id.
    void FreeAlgorithms(Collidable& entity);
    // Keeps `entities` sorted by order key.
    void InsertInOrder(Collidable& entity);
    void Reorder(Collidable& entity);

    std::unique_ptr<btCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::vector<Collidable*> entities;
    std::vector<Collidable*> eventOrder;
    bool updating = false;
};

}  // namespace Velmor::Physics
