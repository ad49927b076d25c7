#pragma once

#include <atomic>
#include <compare>
#include <cstdint>

namespace Velmor::Physics {

// A collision group is only an identity: what may touch what is decided by the rules in
// CollisionRules. Id 0 is the default group every entity starts in.
struct CollisionGroup {
    std::uint32_t Id = 0;

    // A new group, distinct from every other group of the process.
    static CollisionGroup Create() {
        static std::atomic<std::uint32_t> next{1};
        return CollisionGroup{next.fetch_add(1, std::memory_order_relaxed)};
    }

    friend constexpr auto operator<=>(CollisionGroup, CollisionGroup) = default;
};

}  // namespace Velmor::Physics
