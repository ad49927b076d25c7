#pragma once

#include <LinearMath/btVector3.h>

#include <array>
#include <cstddef>
#include <span>

namespace Velmor::Physics {

class Collidable;

// One contact of a pair, seen from the entity that holds the pair.
struct Contact {
    // Midway between the two surface points, so both entities of a pair see the same point.
    btVector3 Position{0.0f, 0.0f, 0.0f};
    // Unit normal pointing from the other entity towards this one: moving this entity along it by
    // Depth separates the two.
    btVector3 Normal{1.0f, 0.0f, 0.0f};
    // Penetration depth, 0 for shapes that just touch, never negative.
    float Depth = 0.0f;
};

// One touching pair of an entity after a space update: the other entity and the contacts.
class CollisionPair {
public:
    static constexpr std::size_t MaxContacts = 4;

    Collidable* Other = nullptr;

    std::span<const Contact> Contacts() const { return {contacts.data(), count}; }
    bool HasContacts() const { return count > 0; }

    void Clear() { count = 0; }
    // Drops contacts beyond MaxContacts (a box-box manifold never holds more).
    void Add(const Contact& contact) {
        if (count < MaxContacts) {
            contacts[count++] = contact;
        }
    }

private:
    std::array<Contact, MaxContacts> contacts{};
    std::size_t count = 0;
};

}  // namespace Velmor::Physics
