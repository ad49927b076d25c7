/*
 * Runs collision detection on Bullet without any dynamics: an entity owns its shape and Bullet
 * object, and a space holds plain pointers to the entities added to it. Update drops the old
 * contacts, lets Bullet find new ones, copies each touching manifold into the pair lists of both
 * entities and then calls their handlers. Ids, group numbers and group rules are shared by the
 * whole process. Bullet asks the filter when it first caches a pair, so groups, rules and
 * exclusions belong in place before the entities are added.
 */
#include "simulation/world/CollisionSpace.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace Velmor {

namespace {

// Ids follow creation order and are the sort key for entities, pairs and touch events, so creating
// entities in another order changes the order of the handlers.
std::atomic<std::int32_t> nextEntityId{1};
std::atomic<std::int32_t> nextGroup{1};
std::mutex rulesLock;
// Built on first use, so a rule can be added during static initialization; callers hold rulesLock
// while they touch the set.
std::set<std::pair<std::int32_t, std::int32_t>>& Rules() {
    static std::set<std::pair<std::int32_t, std::int32_t>> rules;
    return rules;
}

CollisionEntity* EntityOf(const btCollisionObject* object) {
    return static_cast<CollisionEntity*>(object->getUserPointer());
}

// Entity pairs of groups with a never-pair rule, or excluded one by one, get no broad-phase pair.
struct RuleFilter : btOverlapFilterCallback {
    // A custom callback replaces Bullet's own group and mask test, so only these conditions
    // decide. Exclusion is asked both ways because NeverPairWith records it on one side only.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const auto* a = EntityOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const auto* b = EntityOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (a == nullptr || b == nullptr) {
            return false;
        }
        return CollisionRules::Pairs(a->Group, b->Group) && !a->Excludes(*b) && !b->Excludes(*a);
    }
};

}  // namespace

// ---- entities --------------------------------------------------------------------------

CollisionEntity::CollisionEntity(Shape shape, std::unique_ptr<btCollisionShape> collisionShape)
    : id(nextEntityId++), shape(shape), collisionShape(std::move(collisionShape)) {
    object.setCollisionShape(this->collisionShape.get());
    // EntityOf reads this pointer back, so an entity must stay at one address for its whole life.
    object.setUserPointer(this);
    // Placed, never integrated: the flags of a plain object keep every pair it is allowed.
    object.setCollisionFlags(0);
}

// Leaving the space first keeps its entity list and Bullet's world from pointing at a destroyed
// object. A space that dies first has already set this pointer to null.
CollisionEntity::~CollisionEntity() {
    if (space != nullptr) {
        space->Remove(*this);
    }
}

std::unique_ptr<CollisionEntity> CollisionEntity::MakeSphere(float radius) {
    return std::unique_ptr<CollisionEntity>(
        new CollisionEntity(Shape::Sphere, std::make_unique<btSphereShape>(radius)));
}

// Half extents of 0.5 make a cube with sides of 1, so scaling by (2, 3, 4) gives sides of 2, 3 and
// 4, and Extents can read the size back from the scaling.
std::unique_ptr<CollisionEntity> CollisionEntity::MakeBox(const btVector3& extents) {
    // A unit box scaled to the extents, so the extents can change without a new shape.
    auto entity = std::unique_ptr<CollisionEntity>(
        new CollisionEntity(Shape::Box, std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))));
    entity->SetExtents(extents);
    return entity;
}

btVector3 CollisionEntity::Position() const {
    return object.getWorldTransform().getOrigin();
}

void CollisionEntity::SetPosition(const btVector3& position) {
    object.getWorldTransform().setOrigin(position);
}

void CollisionEntity::SetOrientation(const btQuaternion& orientation) {
    object.getWorldTransform().setRotation(orientation);
}

float CollisionEntity::Radius() const {
    return shape == Shape::Sphere ? static_cast<const btSphereShape*>(collisionShape.get())->getRadius()
                                  : 0.0f;
}

void CollisionEntity::SetRadius(float radius) {
    if (shape == Shape::Sphere) {
        static_cast<btSphereShape*>(collisionShape.get())->setUnscaledRadius(radius);
    }
}

btVector3 CollisionEntity::Extents() const {
    return shape == Shape::Box ? collisionShape->getLocalScaling() : btVector3(0.0f, 0.0f, 0.0f);
}

void CollisionEntity::SetExtents(const btVector3& extents) {
    if (shape == Shape::Box) {
        // A box of no size still needs a valid shape; it then touches nothing in practice.
        const btVector3 safe(std::max(extents.x(), 1e-6f), std::max(extents.y(), 1e-6f),
                             std::max(extents.z(), 1e-6f));
        collisionShape->setLocalScaling(safe);
    }
}

// An id rather than a pointer is stored, so the entry does not dangle when the other entity is
// destroyed.
void CollisionEntity::NeverPairWith(const CollisionEntity& other) {
    excluded.push_back(other.id);
}

bool CollisionEntity::Excludes(const CollisionEntity& other) const {
    return std::find(excluded.begin(), excluded.end(), other.id) != excluded.end();
}

// ---- rules -----------------------------------------------------------------------------

std::int32_t CollisionRules::NewGroup() {
    return nextGroup++;
}

// The smaller group goes first, so (5, 2) and (2, 5) both become {2, 5} and a repeated rule adds
// nothing. Passing one group twice keeps its members from pairing with each other.
void CollisionRules::NeverPair(std::int32_t groupA, std::int32_t groupB) {
    const std::lock_guard lock(rulesLock);
    Rules().insert({std::min(groupA, groupB), std::max(groupA, groupB)});
}

bool CollisionRules::Pairs(std::int32_t groupA, std::int32_t groupB) {
    const std::lock_guard lock(rulesLock);
    return !Rules().contains({std::min(groupA, groupB), std::max(groupA, groupB)});
}

// ---- spaces ----------------------------------------------------------------------------

CollisionSpace::CollisionSpace()
    : configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      filter(std::make_unique<RuleFilter>()),
      world(std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), configuration.get())) {
    // Bullet keeps a raw pointer to the filter, so member order matters: world is declared after
    // the parts it uses and destroyed before them.
    world->getPairCache()->setOverlapFilterCallback(filter.get());
}

// Detaches by hand because Remove would erase from the list this loop walks.
CollisionSpace::~CollisionSpace() {
    for (CollisionEntity* entity : entities) {
        world->removeCollisionObject(&entity->object);
        entity->space = nullptr;
        entity->pairs.clear();
    }
}

void CollisionSpace::Add(CollisionEntity& entity) {
    if (entity.space == this) {
        return;
    }
    // An entity belongs to one space at a time, since it has a single space pointer and one pair
    // list.
    if (entity.space != nullptr) {
        entity.space->Remove(entity);
    }
    world->addCollisionObject(&entity.object);
    entity.space = this;
    entities.push_back(&entity);
    std::sort(entities.begin(), entities.end(), [](auto* a, auto* b) { return a->id < b->id; });
}

void CollisionSpace::Remove(CollisionEntity& entity) {
    if (entity.space != this) {
        return;
    }
    world->removeCollisionObject(&entity.object);
    entity.space = nullptr;
    entity.pairs.clear();
    std::erase(entities, &entity);
}

void CollisionSpace::Update() {
    for (CollisionEntity* entity : entities) {
        entity->pairs.clear();
    }
    // Contacts are computed fresh every update: a restored world must behave like the original.
    const int existing = dispatcher->getNumManifolds();
    for (int i = 0; i < existing; ++i) {
        dispatcher->getManifoldByIndexInternal(i)->clearManifold();
    }
    world->updateAabbs();
    world->performDiscreteCollisionDetection();

    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        auto* a = EntityOf(manifold->getBody0());
        auto* b = EntityOf(manifold->getBody1());
        if (a == nullptr || b == nullptr) {
            continue;
        }
        CollisionPair forA{b, {}};
        CollisionPair forB{a, {}};
        for (int c = 0; c < manifold->getNumContacts(); ++c) {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            // Bullet also keeps points that are near but apart. A distance of 0.01 is skipped, 0
            // counts as touching with depth 0, and -0.1 gives a depth of 0.1.
            if (point.getDistance() > 0.0f) {
                continue;
            }
            const float depth = -point.getDistance();
            // The normal on B points from B towards A.
            const btVector3 normal = point.m_normalWorldOnB;
            // Each side stores a normal pointing towards itself: with A resting on top of B, A
            // gets (0, 1, 0) and B gets (0, -1, 0).
            forA.Contacts.push_back({point.getPositionWorldOnA(), normal, depth});
            forB.Contacts.push_back({point.getPositionWorldOnB(), -normal, depth});
        }
        if (forA.Contacts.empty()) {
            continue;
        }
        a->pairs.push_back(std::move(forA));
        b->pairs.push_back(std::move(forB));
    }
    for (CollisionEntity* entity : entities) {
        // Manifold order depends on Bullet's internal history, so pairs are put in id order to
        // repeat after a restore.
        std::sort(entity->pairs.begin(), entity->pairs.end(),
                  [](const CollisionPair& x, const CollisionPair& y) { return x.Other->id < y.Other->id; });
    }
    // Handlers may switch entities in and out of spaces; walk a stable copy of the order.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        CollisionEntity* entity = entities[i];
        if (!entity->OnTouch) {
            continue;
        }
        for (const CollisionPair& pair : entity->pairs) {
            entity->OnTouch(*entity, pair);
        }
    }
}

// Entities that accept refuses do not block the ray, and group rules play no part. On a miss
// hitPoint keeps its old value.
bool CollisionSpace::RayCast(const btVector3& from, const btVector3& to,
                             const std::function<bool(const CollisionEntity&)>& accept,
                             btVector3& hitPoint) const {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& from, const btVector3& to,
                 const std::function<bool(const CollisionEntity&)>& accept)
            : ClosestRayResultCallback(from, to), accept(accept) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* entity = EntityOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return entity != nullptr && accept(*entity);
        }
        const std::function<bool(const CollisionEntity&)>& accept;
    };
    // Entities may have moved since the last Update, and the ray is first tested against these
    // boxes.
    world->updateAabbs();
    Callback callback(from, to, accept);
    world->rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return false;
    }
    hitPoint = callback.m_hitPointWorld;
    return true;
}

}  // namespace Velmor
