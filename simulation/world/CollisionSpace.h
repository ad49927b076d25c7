#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class btCollisionWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
struct btOverlapFilterCallback;

namespace Velmor {

// The world's small collision layer over Bullet's btCollisionWorld: placed spheres and boxes,
// groups with never-pair rules, fresh contacts every update and touch events in entity-id
// order. Nothing is integrated; the simulation moves every entity itself.

class CollisionEntity;

struct Contact {
    btVector3 Position{0.0f, 0.0f, 0.0f};
    // Unit normal pointing from the other entity towards this one.
    btVector3 Normal{0.0f, 0.0f, 0.0f};
    // Positive when the shapes overlap.
    float PenetrationDepth = 0.0f;
};

struct CollisionPair {
    CollisionEntity* Other = nullptr;
    std::vector<Contact> Contacts;
};

class CollisionEntity {
public:
    enum class Shape { Sphere, Box };

    // A sphere of the radius, or a box of the extents along its local x, y and z.
    static std::unique_ptr<CollisionEntity> MakeSphere(float radius);
    static std::unique_ptr<CollisionEntity> MakeBox(const btVector3& extents);
    ~CollisionEntity();

    std::int32_t Id() const { return id; }
    std::int32_t Group = 0;
    std::string Tag;
    // Raised during the space's update for every pair of this entity that has contact.
    std::function<void(CollisionEntity& self, const CollisionPair& pair)> OnTouch;

    btVector3 Position() const;
    void SetPosition(const btVector3& position);
    void SetOrientation(const btQuaternion& orientation);
    float Radius() const;
    void SetRadius(float radius);
    btVector3 Extents() const;
    void SetExtents(const btVector3& extents);

    // This entity and `other` never pair.
    void NeverPairWith(const CollisionEntity& other);
    bool Excludes(const CollisionEntity& other) const;

    // The pairs with contact found by the last update of the entity's space.
    const std::vector<CollisionPair>& Pairs() const { return pairs; }

    btCollisionObject& Object() { return object; }

private:
    CollisionEntity(Shape shape, std::unique_ptr<btCollisionShape> collisionShape);
    friend class CollisionSpace;

    std::int32_t id;
    Shape shape;
    std::unique_ptr<btCollisionShape> collisionShape;
    btCollisionObject object;
    std::vector<std::int32_t> excluded;
    std::vector<CollisionPair> pairs;
    class CollisionSpace* space = nullptr;
};

// Group pair rules are process-wide, guarded by one lock.
struct CollisionRules {
    static std::int32_t NewGroup();
    static void NeverPair(std::int32_t groupA, std::int32_t groupB);
    static bool Pairs(std::int32_t groupA, std::int32_t groupB);
};

class CollisionSpace {
public:
    CollisionSpace();
    ~CollisionSpace();
    CollisionSpace(const CollisionSpace&) = delete;
    CollisionSpace& operator=(const CollisionSpace&) = delete;

    void Add(CollisionEntity& entity);
    void Remove(CollisionEntity& entity);
    bool Contains(const CollisionEntity& entity) const { return entity.space == this; }

    // Finds every pair and its contacts from the current placements, then raises the touch
    // events in entity-id order.
    void Update();

    // The first hit of a ray accepted by the filter.
    bool RayCast(const btVector3& from, const btVector3& to,
                 const std::function<bool(const CollisionEntity&)>& filter, btVector3& hitPoint) const;

private:
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btCollisionWorld> world;
    std::vector<CollisionEntity*> entities;
};

}  // namespace Velmor
