#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "simulation/physics/CollisionGroup.h"
#include "simulation/physics/CollisionPair.h"

class btCollisionShape;
class btCollisionAlgorithm;

namespace Velmor::Physics {

class CollisionSpace;

// One shape placed by the simulation (never integrated): a box or a sphere with a position, an
// orientation, a group, a tag and an owner pointer. It lives in at most one space at a time.
class Collidable {
public:
    // Raised during a space update for every touching pair of this entity: (this, other, pair).
    using TouchHandler = std::function<void(Collidable& self, Collidable& other, const CollisionPair& pair)>;

    virtual ~Collidable();
    Collidable(const Collidable&) = delete;
    Collidable& operator=(const Collidable&) = delete;

    // Creation order across the process.
    std::uint64_t Id() const { return id; }
    // Touch events, pairs and contact computation follow this key: the creation order unless
    // the owner gives a logical one. A pooled projectile takes its identity, so a restored world,
    // which may lend it another pool object, orders it exactly as the original world did.
    std::uint64_t OrderKey() const { return orderKey; }
    void SetOrderKey(std::uint64_t key);

    const btVector3& Position() const { return object.getWorldTransform().getOrigin(); }
    btQuaternion Orientation() const { return object.getWorldTransform().getRotation(); }
    // A non-finite position is ignored (the entity stays where it was); a zero or non-finite
    // orientation becomes the identity, any other is normalised.
    void SetPosition(const btVector3& position);
    void SetOrientation(const btQuaternion& orientation);

    // A static entity is placed once and never moves (the arena). Two static entities never pair:
    // nothing between them can change, and no one asks.
    bool IsStatic() const { return isStatic; }
    void SetStatic(bool value) {
        isStatic = value;
        boundsKnown = false;
    }
    // A passive entity is only ever touched (a hurt volume): it has no touch handlers and no one
    // reads its own pairs. Two passive entities never pair: no one would see their contacts.
    bool IsPassive() const { return passive; }
    void SetPassive(bool value) { passive = value; }

    CollisionGroup Group() const { return group; }
    // Pairs made under the old group stay until the next update, which drops exempt ones.
    void SetGroup(CollisionGroup value) { group = value; }

    std::string Tag;
    // The object this entity belongs to (a fighter, a projectile); never used by the adapter.
    void* Owner = nullptr;

    // This entity and other never pair, whatever their groups (symmetric). An existing pair
    // between the two is dropped at once.
    void NeverCollideWith(Collidable& other);
    bool IsExemptFrom(const Collidable& other) const;
    // Group rules, entity rules and the static and passive rules together: whether the two may
    // ever pair.
    bool MayCollideWith(const Collidable& other) const;

    void AddTouchHandler(TouchHandler handler) { touchHandlers.push_back(std::move(handler)); }
    void ClearTouchHandlers() { touchHandlers.clear(); }

    // The space the entity is in, or null.
    CollisionSpace* Space() const { return space; }
    // The touching pairs found by the last update of its space, sorted by the other entity's key.
    // Empty outside a space.
    std::span<const CollisionPair> Pairs() const { return {pairs.data(), pairCount}; }

    btCollisionObject& Object() { return object; }
    const btCollisionObject& Object() const { return object; }
    static Collidable* FromObject(const btCollisionObject* object) {
        return object ? static_cast<Collidable*>(object->getUserPointer()) : nullptr;
    }

protected:
    explicit Collidable(std::unique_ptr<btCollisionShape> shape);
    btCollisionShape& Shape() { return *shape; }
    // To be called whenever the shape's size changes.
    void ShapeResized() { boundsKnown = false; }

private:
    friend class CollisionSpace;

    struct CachedAlgorithm {
        const Collidable* Other = nullptr;
        btCollisionAlgorithm* Algorithm = nullptr;
    };

    CollisionPair& NextPair();
    void ClearPairs() { pairCount = 0; }
    void ErasePairsWith(const Collidable* other);

    std::uint64_t id;
    std::uint64_t orderKey;
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
    CollisionGroup group;
    bool isStatic = false;
    bool passive = false;
    // The bounding box its space last worked out, widened by the space's margin; kept from
    // update to update only for a static entity, until it is placed or resized again.
    btVector3 boundsMin{0.0f, 0.0f, 0.0f};
    btVector3 boundsMax{0.0f, 0.0f, 0.0f};
    bool boundsKnown = false;
    std::vector<std::uint64_t> exemptIds;  // sorted
    std::vector<TouchHandler> touchHandlers;
    CollisionSpace* space = nullptr;
    // Slots are reused from update to update so a steady state allocates nothing.
    std::vector<CollisionPair> pairs;
    std::size_t pairCount = 0;
    // The space's contact algorithms for pairs with entities of a higher id; kept while both
    // stay in the space, so a steady state allocates nothing.
    std::vector<CachedAlgorithm> algorithms;
};

}  // namespace Velmor::Physics
