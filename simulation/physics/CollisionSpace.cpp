/*
 * Finds which entities of a space touch and tells them so, using Bullet for the contact search and
 * the ray tests. Update refreshes the bounding boxes, passes each pair that may touch to Collide,
 * which fills the pair lists of both entities, and then calls the touch handlers from a snapshot
 * of the entities. Add, Remove and Reorder keep the entity list sorted by order key, which fixes
 * the order of pairs and events. The space does not own its entities, but it creates and frees the
 * contact algorithms cached in them. RayCast reads the current placements and needs no update
 * first.
 */
#include "simulation/physics/CollisionSpace.h"
#include "core/math/ExtendVector.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "simulation/physics/CollisionRules.h"

namespace Velmor::Physics {

namespace {

// Pools for the contact algorithms and their manifolds. A battle's spaces hold a few hundred pairs
// at most; beyond the pools the library allocates from the heap.
constexpr int PoolSize = 256;
// Bounding boxes are widened by this much, and a sphere's pairs are left out only when it is
// this far clear of the other shape: far beyond the contact search's rounding, so no pair that
// touches is ever missed.
constexpr float ClearMargin = 0.01f;

// What the library's own world passes to the contact algorithms.
const btDispatcherInfo DispatchInfo;

std::unique_ptr<btCollisionConfiguration> MakeConfiguration() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = PoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = PoolSize;
    return std::make_unique<btDefaultCollisionConfiguration>(info);
}

// Boxes that share just a face, edge or corner overlap. A NaN bound fails its comparison, so such
// an entity overlaps nothing.
bool Overlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
    return minA.x() <= maxB.x() && minB.x() <= maxA.x() && minA.y() <= maxB.y() && minB.y() <= maxA.y() &&
           minA.z() <= maxB.z() && minB.z() <= maxA.z();
}

// Measures in the box's own frame: a vector times the basis is a multiplication by its transpose,
// which undoes the box's rotation. With half extents of 1, a radius of 0.5 and a local centre of
// (2, 0, 0), the gap is (1, 0, 0), and 1 > 0.51 * 0.51, so the sphere is clear.
bool SphereClearOfBox(const btVector3& centre, float radius, const btTransform& box, const btVector3& half) {
    const btVector3 local = (centre - box.getOrigin()) * box.getBasis();
    const btVector3 outside(std::fabs(local.x()) - half.x(), std::fabs(local.y()) - half.y(),
                            std::fabs(local.z()) - half.z());
    // A negative component means the centre lies within the box's extent on that axis. Left
    // unclamped, its square would add to the distance and a touching sphere could pass as clear.
    const btVector3 gap(std::max(outside.x(), 0.0f), std::max(outside.y(), 0.0f),
                        std::max(outside.z(), 0.0f));
    const float reach = radius + ClearMargin;
    return gap.length2() > reach * reach;
}

// Whether the two shapes are plainly apart, so the contact search could find nothing; for the
// shape kinds that allow a cheap exact answer (spheres against spheres and boxes).
bool PlainlyApart(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* shapeA = a.getCollisionShape();
    const btCollisionShape* shapeB = b.getCollisionShape();
    const int typeA = shapeA->getShapeType();
    const int typeB = shapeB->getShapeType();
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        const float reach = static_cast<const btSphereShape*>(shapeA)->getRadius() +
                            static_cast<const btSphereShape*>(shapeB)->getRadius() + ClearMargin;
        return (a.getWorldTransform().getOrigin() - b.getWorldTransform().getOrigin()).length2() >
               reach * reach;
    }
    if (typeA == SPHERE_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE) {
        return SphereClearOfBox(a.getWorldTransform().getOrigin(),
                                static_cast<const btSphereShape*>(shapeA)->getRadius(), b.getWorldTransform(),
                                static_cast<const btBoxShape*>(shapeB)->getHalfExtentsWithMargin());
    }
    // The swapped call lands in the sphere-box case above, so this recurses once at most.
    if (typeA == BOX_SHAPE_PROXYTYPE && typeB == SPHERE_SHAPE_PROXYTYPE) {
        return PlainlyApart(b, a);
    }
    // For other shape kinds false means undecided, and the pair goes on to the contact search.
    return false;
}

}  // namespace

// The dispatcher keeps using the configuration, so the configuration is declared first: it is
// built before the dispatcher and destroyed after it.
CollisionSpace::CollisionSpace()
    : configuration(MakeConfiguration()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())) {}

// Runs before the members are destroyed, so the algorithms go back to a dispatcher that still
// exists. The entities live on with no space.
CollisionSpace::~CollisionSpace() {
    for (Collidable* entity : entities) {
        FreeAlgorithms(*entity);
        entity->space = nullptr;
        entity->ClearPairs();
    }
}

void CollisionSpace::Add(Collidable& entity) {
    if (entity.space == this) {
        return;
    }
    if (entity.space) {
        entity.space->Remove(entity);
    }
    InsertInOrder(entity);
    entity.space = this;
    entity.ClearPairs();
}

// Needs a list that is already sorted. An entity whose key equals that of others goes in front of
// them.
void CollisionSpace::InsertInOrder(Collidable& entity) {
    const auto at = std::lower_bound(
        entities.begin(), entities.end(), &entity,
        [](const Collidable* a, const Collidable* b) { return a->OrderKey() < b->OrderKey(); });
    entities.insert(at, &entity);
}

// The new key must already be set, since InsertInOrder reads it. The list is still sorted by the
// old key at that point, so the entity is found by address and not by binary search.
void CollisionSpace::Reorder(Collidable& entity) {
    if (updating) {
        throw std::logic_error("an entity's order key changed during its space's update");
    }
    entities.erase(std::find(entities.begin(), entities.end(), &entity));
    InsertInOrder(entity);
}

void CollisionSpace::Remove(Collidable& entity) {
    if (entity.space != this) {
        return;
    }
    FreeAlgorithms(entity);
    entities.erase(std::find(entities.begin(), entities.end(), &entity));
    // The slot is emptied and not erased: Update may be walking eventOrder by index, and erasing
    // would shift the entities still waiting for their events.
    std::replace(eventOrder.begin(), eventOrder.end(), &entity, static_cast<Collidable*>(nullptr));
    entity.space = nullptr;
    entity.ClearPairs();
    for (Collidable* other : entities) {
        other->ErasePairsWith(&entity);
    }
}

// An algorithm is cached by one entity of its pair, so both this entity's list and the entries
// naming it in the other lists have to be freed.
void CollisionSpace::FreeAlgorithms(Collidable& entity) {
    const auto free = [this](btCollisionAlgorithm* algorithm) {
        // The dispatcher supplied the memory, perhaps from its pool, so the destructor is called
        // by hand and the memory handed back instead of using delete.
        algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algorithm);
    };
    for (const Collidable::CachedAlgorithm& cached : entity.algorithms) {
        free(cached.Algorithm);
    }
    entity.algorithms.clear();
    for (Collidable* other : entities) {
        std::erase_if(other->algorithms, [&](const Collidable::CachedAlgorithm& cached) {
            if (cached.Other != &entity) {
                return false;
            }
            free(cached.Algorithm);
            return true;
        });
    }
}

// The cached algorithm of the two stays, unlike in Remove, and serves again if they meet later.
void CollisionSpace::DropPair(Collidable& a, Collidable& b) {
    a.ErasePairsWith(&b);
    b.ErasePairsWith(&a);
}

void CollisionSpace::Update() {
    if (updating) {
        throw std::logic_error("CollisionSpace::Update called from a touch handler of the same space");
    }
    updating = true;
    // Clears the flag when a handler throws as well; otherwise every later Update would be
    // refused.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating};

    const btVector3 margin(ClearMargin, ClearMargin, ClearMargin);
    for (Collidable* entity : entities) {
        entity->ClearPairs();
        // A static entity keeps its box from one update to the next until boundsKnown is cleared;
        // the others are measured each time.
        if (!entity->isStatic || !entity->boundsKnown) {
            const btCollisionObject& object = entity->Object();
            object.getCollisionShape()->getAabb(object.getWorldTransform(), entity->boundsMin,
                                                entity->boundsMax);
            entity->boundsMin -= margin;
            entity->boundsMax += margin;
            entity->boundsKnown = true;
        }
    }
    {
        // Held for the pair search and released before the handlers run. A handler that defines a
        // rule needs the lock exclusively and would otherwise wait on its own thread.
        auto rules = CollisionRules::ReadLock();
        // Every entity meets the others in key order, so each pair list comes out sorted.
        const std::size_t count = entities.size();
        // With keys 1, 2 and 3 the pairs come as (1, 2), (1, 3), (2, 3), so entity 2 lists 1
        // before 3.
        for (std::size_t i = 0; i < count; ++i) {
            Collidable& first = *entities[i];
            for (std::size_t j = i + 1; j < count; ++j) {
                Collidable& second = *entities[j];
                // The two flags first: they settle most pairs without a rule lookup.
                if ((first.isStatic && second.isStatic) || (first.passive && second.passive) ||
                    !Overlap(first.boundsMin, first.boundsMax, second.boundsMin, second.boundsMax) ||
                    !first.MayCollideWith(second) || PlainlyApart(first.Object(), second.Object())) {
                    continue;
                }
                Collide(first, second);
            }
        }
    }

    // Handlers may change entities, so the events walk this copy. An entity added meanwhile is not
    // in it, and one removed and added back keeps its empty slot, so neither raises events until
    // the next update.
    eventOrder.assign(entities.begin(), entities.end());
    for (std::size_t e = 0; e < eventOrder.size(); ++e) {
        Collidable* self = eventOrder[e];
        if (!self || self->touchHandlers.empty()) {
            continue;
        }
        for (std::size_t p = 0; p < self->pairCount; ++p) {
            // A copy: a handler may remove entities, which edits the pair lists.
            const CollisionPair pair = self->pairs[p];
            // Tested before each handler, because the one before may have taken either entity out
            // of the space; the pair's remaining handlers are then skipped.
            for (std::size_t h = 0;
                 h < self->touchHandlers.size() && eventOrder[e] && pair.Other->space == this; ++h) {
                self->touchHandlers[h](*self, *pair.Other, pair);
            }
            if (!eventOrder[e]) {
                break;
            }
        }
    }
    eventOrder.clear();
}

// Runs the pair's cached algorithm and turns its contact points into one pair per entity. For
// spheres of radius 1 at x = 0 (first) and x = 1.5 (second), the depth is 0.5 and the position x =
// 0.75; first gets the normal (-1, 0, 0) and second (1, 0, 0).
void CollisionSpace::Collide(Collidable& first, Collidable& second) {
    const btCollisionObject* object0 = &first.Object();
    const btCollisionObject* object1 = &second.Object();
    btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0,
                                   object0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1,
                                   object1->getWorldTransform(), -1, -1);
    // Chosen by id, not by order key, so a changed order key does not hide the pair's cache entry.
    Collidable& keeper = first.Id() < second.Id() ? first : second;
    const Collidable* other = &keeper == &first ? &second : &first;
    btCollisionAlgorithm* algorithm = nullptr;
    for (const Collidable::CachedAlgorithm& cached : keeper.algorithms) {
        if (cached.Other == other) {
            algorithm = cached.Algorithm;
            break;
        }
    }
    if (!algorithm) {
        algorithm = dispatcher->findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!algorithm) {
            return;
        }
        keeper.algorithms.push_back({other, algorithm});
    }

    // The manifold is emptied first, so the contacts are those of the current placements only.
    static thread_local btManifoldArray manifolds;
    // getAllContactManifolds appends, so the array, shared by all spaces updated on this thread,
    // must be emptied or it would still name another pair's manifolds. Emptying keeps its storage
    // for reuse.
    manifolds.resize(0);
    algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) {
        manifolds[i]->clearManifold();
    }
    btManifoldResult result(&wrap0, &wrap1);
    algorithm->processCollision(&wrap0, &wrap1, DispatchInfo, &result);

    // Collected again because an algorithm may create its manifold only while it processes the
    // collision.
    manifolds.resize(0);
    algorithm->getAllContactManifolds(manifolds);
    CollisionPair* forFirst = nullptr;
    CollisionPair* forSecond = nullptr;
    for (int m = 0; m < manifolds.size(); ++m) {
        const btPersistentManifold& manifold = *manifolds[m];
        // Which body is A is read from the manifold, as it may list the two in either order.
        const bool firstIsA = manifold.getBody0() == object0;
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // The library's distance is negative in penetration: -0.2 gives a depth of 0.2, while
            // a gap of 0.01 gives -0.01 and is skipped.
            const float depth = -point.getDistance();
            if (!(depth >= 0.0f)) {
                continue;  // separated (within the library's margin) or NaN
            }
            // The library's normal lies on B and points towards A.
            btVector3 normal = firstIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            // Dividing by a tiny or non-finite length would spread NaN or huge values, so such a
            // normal becomes +X for first and, negated below, -X for second.
            const float length = ExtendVector3::IsFinite(normal) ? normal.length() : 0.0f;
            normal = length > 1e-6f ? normal / length : btVector3(1.0f, 0.0f, 0.0f);
            btVector3 position = (point.m_positionWorldOnA + point.m_positionWorldOnB) * 0.5f;
            if (!ExtendVector3::IsFinite(position)) {
                position = (first.Position() + second.Position()) * 0.5f;
            }
            // An infinite depth passes the test above and is stored as 0.
            Contact contact{position, normal, std::isfinite(depth) ? depth : 0.0f};
            // The pair slots are taken at the first accepted contact, so a pair without contacts
            // is never listed.
            if (!forFirst) {
                forFirst = &first.NextPair();
                forFirst->Other = &second;
                forSecond = &second.NextPair();
                forSecond->Other = &first;
            }
            forFirst->Add(contact);
            contact.Normal = -normal;
            forSecond->Add(contact);
        }
    }
}

namespace {

// Collects every hit and keeps the nearest, ties to the lower order key, so the answer does not
// depend on the order in which the entries are visited.
struct NearestRay final : btCollisionWorld::RayResultCallback {
    Collidable* best = nullptr;
    // Beyond the ray's end at 1, so the first hit always wins and best is set before a tie reads
    // its key.
    float bestFraction = 2.0f;
    btVector3 bestNormal{0.0f, 1.0f, 0.0f};

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        Collidable* entry = Collidable::FromObject(result.m_collisionObject);
        const float fraction = result.m_hitFraction;
        // If keys 7 and 3 are both hit at 0.4, 3 wins whichever is seen first. A non-finite
        // fraction is ignored.
        if (entry && std::isfinite(fraction) &&
            (fraction < bestFraction || (fraction == bestFraction && entry->OrderKey() < best->OrderKey()))) {
            best = entry;
            bestFraction = fraction;
            bestNormal = normalInWorldSpace ? result.m_hitNormalLocal
                                            : result.m_collisionObject->getWorldTransform().getBasis() *
                                                  result.m_hitNormalLocal;
        }
        // Never narrow the search: an equally near entry must still be seen.
        return m_closestHitFraction;
    }
};

}  // namespace

std::optional<RayHit> CollisionSpace::RayCast(const btVector3& from, const btVector3& to,
                                              const RayFilter& rayFilter) const {
    if (!ExtendVector3::IsFinite(from) || !ExtendVector3::IsFinite(to) || (to - from).length2() <= 0.0f) {
        return std::nullopt;
    }
    NearestRay callback;
    // The ray test uses just the origins of these transforms, so the rotation stays identity.
    btTransform rayFrom = btTransform::getIdentity();
    btTransform rayTo = btTransform::getIdentity();
    rayFrom.setOrigin(from);
    rayTo.setOrigin(to);
    for (Collidable* entry : entities) {
        // An empty filter is tested first, since calling an empty std::function throws.
        if (!rayFilter || rayFilter(*entry)) {
            btCollisionObject& object = entry->Object();
            btCollisionWorld::rayTestSingle(rayFrom, rayTo, &object, object.getCollisionShape(),
                                            object.getWorldTransform(), callback);
        }
    }
    if (!callback.best) {
        return std::nullopt;
    }
    RayHit hit;
    hit.Entry = callback.best;
    hit.Fraction = callback.bestFraction;
    // A ray from x = 0 to x = 10 hit at fraction 0.25 gives the point x = 2.5.
    hit.Point = from.lerp(to, callback.bestFraction);
    const float length = ExtendVector3::IsFinite(callback.bestNormal) ? callback.bestNormal.length() : 0.0f;
    hit.Normal = length > 1e-6f ? callback.bestNormal / length : btVector3(0.0f, 1.0f, 0.0f);
    return hit;
}

}  // namespace Velmor::Physics
