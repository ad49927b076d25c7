#pragma once

#include <initializer_list>
#include <shared_mutex>
#include <utility>

#include "simulation/physics/CollisionGroup.h"

namespace Velmor::Physics {

// The process-wide table of group pairs that never collide. Members of an exempt pair of groups
// are never searched for contacts, so they neither touch nor report contacts. The table is shared
// by every space of every world, so it is guarded by one lock: writers take it exclusively, spaces
// take it shared while they update.
class CollisionRules {
public:
    using GroupPair = std::pair<CollisionGroup, CollisionGroup>;

    // Defines all the given pairs under one hold of the lock (released also when this throws).
    // Defining a pair again is harmless; the order within a pair does not matter.
    static void DefineNeverCollide(std::initializer_list<GroupPair> pairs);
    static void DefineNeverCollide(CollisionGroup a, CollisionGroup b) { DefineNeverCollide({{a, b}}); }

    // Takes the shared lock itself.
    static bool AreExempt(CollisionGroup a, CollisionGroup b);

    // For callers that already hold ReadLock().
    static bool AreExemptUnlocked(CollisionGroup a, CollisionGroup b);
    static std::shared_lock<std::shared_mutex> ReadLock();

    // Forgets every rule, for tests that need a table of their own; each world defines its rules
    // again when it is made, so only worlds made before the reset lose theirs.
    static void ResetForTests();
};

}  // namespace Velmor::Physics
