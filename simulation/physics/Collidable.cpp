/*
 * Wraps one Bullet collision object: places it, decides what it may pair with and stores the pairs
 * found for it. Each change of placement clears boundsKnown, so a cached bounding box is not used
 * for the new place. Space membership matters to several methods, which tell the space when a
 * pair, the order key or the entity itself goes.
 */
#include "simulation/physics/Collidable.h"
#include "core/math/ExtendVector.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "simulation/physics/CollisionRules.h"
#include "simulation/physics/CollisionSpace.h"

namespace Velmor::Physics {

namespace {

// The atomic counter gives distinct ids even when threads create entities together; relaxed order
// is enough because nothing else is published through it.
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Collidable::Collidable(std::unique_ptr<btCollisionShape> shapeValue)
    : id(NextId()), orderKey(id), shape(std::move(shapeValue)) {
    object.setCollisionShape(shape.get());
    object.setUserPointer(this);
    // Placed by the simulation, never integrated, never put to sleep.
    object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    object.setActivationState(DISABLE_DEACTIVATION);
    object.getWorldTransform().setIdentity();
}

Collidable::~Collidable() {
    // Leaves the space while the shape and the collision object still exist.
    if (space) {
        space->Remove(*this);
    }
}

void Collidable::SetPosition(const btVector3& position) {
    if (ExtendVector3::IsFinite(position)) {
        object.getWorldTransform().setOrigin(position);
        boundsKnown = false;
    }
}

void Collidable::SetOrientation(const btQuaternion& orientation) {
    const float length2 = orientation.length2();
    btQuaternion value = btQuaternion::getIdentity();
    if (std::isfinite(length2) && length2 > 1e-12f && std::isfinite(orientation.w())) {
        // Dividing by the length gives a unit rotation: (0, 0, 0, 2) has a squared length of 4 and
        // becomes (0, 0, 0, 1).
        value = orientation / std::sqrt(length2);
    }
    object.getWorldTransform().setRotation(value);
    boundsKnown = false;
}

void Collidable::NeverCollideWith(Collidable& other) {
    if (&other == this) {
        return;
    }
    const auto insert = [](std::vector<std::uint64_t>& ids, std::uint64_t value) {
        // Keeps the ids sorted and unique, which the binary search in IsExemptFrom relies on:
        // adding 5 to 3, 7 gives 3, 5, 7, and adding 7 again changes nothing.
        const auto at = std::lower_bound(ids.begin(), ids.end(), value);
        if (at == ids.end() || *at != value) {
            ids.insert(at, value);
        }
    };
    insert(exemptIds, other.id);
    insert(other.exemptIds, id);
    if (space && space == other.space) {
        space->DropPair(*this, other);
    }
}

bool Collidable::IsExemptFrom(const Collidable& other) const {
    return std::binary_search(exemptIds.begin(), exemptIds.end(), other.id);
}

bool Collidable::MayCollideWith(const Collidable& other) const {
    return &other != this && !(isStatic && other.isStatic) && !(passive && other.passive) &&
           !CollisionRules::AreExemptUnlocked(group, other.group) && !IsExemptFrom(other);
}

CollisionPair& Collidable::NextPair() {
    // Only the first pairCount slots are live; the rest wait for reuse. Growing the vector can
    // move it, so a returned reference must not be kept across another call.
    if (pairCount == pairs.size()) {
        pairs.emplace_back();
    }
    CollisionPair& pair = pairs[pairCount++];
    pair.Clear();
    pair.Other = nullptr;
    return pair;
}

void Collidable::SetOrderKey(std::uint64_t key) {
    if (key == orderKey) {
        return;
    }
    orderKey = key;
    if (space != nullptr) {
        space->Reorder(*this);
    }
}

void Collidable::ErasePairsWith(const Collidable* other) {
    const auto end = pairs.begin() + static_cast<std::ptrdiff_t>(pairCount);
    // A stable partition keeps the remaining pairs in their sorted order. Dropping B from A, B, C
    // leaves A and C live with a count of 2, and the third slot becomes spare.
    const auto kept = std::stable_partition(
        pairs.begin(), end, [other](const CollisionPair& pair) { return pair.Other != other; });
    pairCount = static_cast<std::size_t>(kept - pairs.begin());
}

}  // namespace Velmor::Physics
