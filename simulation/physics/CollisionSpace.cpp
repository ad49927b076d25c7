#include "simulation/physics/CollisionSpace.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "simulation/physics/CollisionRules.h"

namespace Velmor::Physics {

namespace {

bool IsFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

Collidable* EntityOf(const btBroadphaseProxy* proxy) {
    return proxy ? Collidable::FromObject(static_cast<const btCollisionObject*>(proxy->m_clientObject))
                 : nullptr;
}

}  // namespace

struct CollisionSpace::PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const Collidable* a = EntityOf(proxy0);
        const Collidable* b = EntityOf(proxy1);
        return a && b && a->MayCollideWith(*b);
    }
};

struct CollisionSpace::Dispatch {
    // Replaces the library's near callback: the pair is always processed with the lower key first,
    // so the result never depends on the broad phase's order, and its manifold is emptied first,
    // so the contacts are those of the current placements only.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        Collidable* first = EntityOf(pair.m_pProxy0);
        Collidable* second = EntityOf(pair.m_pProxy1);
        if (!first || !second || !first->MayCollideWith(*second)) {
            return;
        }
        if (second->OrderKey() < first->OrderKey()) {
            std::swap(first, second);
        }
        const btCollisionObject* object0 = &first->Object();
        const btCollisionObject* object1 = &second->Object();
        btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0,
                                       object0->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1,
                                       object1->getWorldTransform(), -1, -1);
        if (!pair.m_algorithm) {
            pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        }
        if (!pair.m_algorithm) {
            return;
        }
        static thread_local btManifoldArray manifolds;
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) {
            manifolds[i]->clearManifold();
        }
        btManifoldResult result(&wrap0, &wrap1);
        pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);

        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        CollisionPair* forFirst = nullptr;
        CollisionPair* forSecond = nullptr;
        for (int m = 0; m < manifolds.size(); ++m) {
            const btPersistentManifold& manifold = *manifolds[m];
            const bool firstIsA = manifold.getBody0() == object0;
            for (int p = 0; p < manifold.getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold.getContactPoint(p);
                const float depth = -point.getDistance();
                if (!(depth >= 0.0f)) {
                    continue;  // separated (within the library's margin) or NaN
                }
                // The library's normal lies on B and points towards A.
                btVector3 normal = firstIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
                const float length = IsFinite(normal) ? normal.length() : 0.0f;
                normal = length > 1e-6f ? normal / length : btVector3(1.0f, 0.0f, 0.0f);
                btVector3 position = (point.m_positionWorldOnA + point.m_positionWorldOnB) * 0.5f;
                if (!IsFinite(position)) {
                    position = (first->Position() + second->Position()) * 0.5f;
                }
                Contact contact{position, normal, std::isfinite(depth) ? depth : 0.0f};
                if (!forFirst) {
                    forFirst = &first->NextPair();
                    forFirst->Other = second;
                    forSecond = &second->NextPair();
                    forSecond->Other = first;
                }
                forFirst->Add(contact);
                contact.Normal = -normal;
                forSecond->Add(contact);
            }
        }
    }
};

CollisionSpace::CollisionSpace()
    : configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      filter(std::make_unique<PairFilter>()),
      world(std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), configuration.get())) {
    dispatcher->setNearCallback(&Dispatch::NearCallback);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setForceUpdateAllAabbs(true);
}

CollisionSpace::~CollisionSpace() {
    for (Collidable* entity : entities) {
        world->removeCollisionObject(&entity->Object());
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
    {
        // The broad phase may consult the group rules while it inserts the entity.
        auto rules = CollisionRules::ReadLock();
        world->addCollisionObject(&entity.Object());
    }
    InsertInOrder(entity);
    entity.space = this;
    entity.ClearPairs();
}

void CollisionSpace::InsertInOrder(Collidable& entity) {
    const auto at = std::lower_bound(
        entities.begin(), entities.end(), &entity,
        [](const Collidable* a, const Collidable* b) { return a->OrderKey() < b->OrderKey(); });
    entities.insert(at, &entity);
}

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
    world->removeCollisionObject(&entity.Object());
    entities.erase(std::find(entities.begin(), entities.end(), &entity));
    std::replace(eventOrder.begin(), eventOrder.end(), &entity, static_cast<Collidable*>(nullptr));
    entity.space = nullptr;
    entity.ClearPairs();
    for (Collidable* other : entities) {
        other->ErasePairsWith(&entity);
    }
}

void CollisionSpace::DropPair(Collidable& a, Collidable& b) {
    world->getPairCache()->removeOverlappingPair(a.Object().getBroadphaseHandle(),
                                                 b.Object().getBroadphaseHandle(), dispatcher.get());
    a.ErasePairsWith(&b);
    b.ErasePairsWith(&a);
}

void CollisionSpace::Update() {
    if (updating) {
        throw std::logic_error("CollisionSpace::Update called from a touch handler of the same space");
    }
    updating = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating};

    for (Collidable* entity : entities) {
        entity->ClearPairs();
    }
    {
        auto rules = CollisionRules::ReadLock();
        world->performDiscreteCollisionDetection();
    }
    for (Collidable* entity : entities) {
        entity->SortPairs();
    }

    eventOrder.assign(entities.begin(), entities.end());
    for (std::size_t e = 0; e < eventOrder.size(); ++e) {
        Collidable* self = eventOrder[e];
        if (!self || self->touchHandlers.empty()) {
            continue;
        }
        for (std::size_t p = 0; p < self->pairCount; ++p) {
            // A copy: a handler may remove entities, which edits the pair lists.
            const CollisionPair pair = self->pairs[p];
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

namespace {

// Collects every hit and keeps the nearest, ties to the lower id, so the answer does not depend
// on the order in which the broad phase visits the entries.
struct NearestRay final : btCollisionWorld::RayResultCallback {
    const CollisionSpace::RayFilter* filter = nullptr;
    Collidable* best = nullptr;
    float bestFraction = 2.0f;
    btVector3 bestNormal{0.0f, 1.0f, 0.0f};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collidable* entry = EntityOf(proxy);
        return entry && (!*filter || (*filter)(*entry));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        Collidable* entry = Collidable::FromObject(result.m_collisionObject);
        const float fraction = result.m_hitFraction;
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
    if (!IsFinite(from) || !IsFinite(to) || (to - from).length2() <= 0.0f) {
        return std::nullopt;
    }
    NearestRay callback;
    callback.filter = &rayFilter;
    world->rayTest(from, to, callback);
    if (!callback.best) {
        return std::nullopt;
    }
    RayHit hit;
    hit.Entry = callback.best;
    hit.Fraction = callback.bestFraction;
    hit.Point = from.lerp(to, callback.bestFraction);
    const float length = IsFinite(callback.bestNormal) ? callback.bestNormal.length() : 0.0f;
    hit.Normal = length > 1e-6f ? callback.bestNormal / length : btVector3(0.0f, 1.0f, 0.0f);
    return hit;
}

}  // namespace Velmor::Physics
