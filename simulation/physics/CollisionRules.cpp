#include "simulation/physics/CollisionRules.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Velmor::Physics {

namespace {

std::shared_mutex& RulesMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

// Sorted keys (lower id in the high half), looked up by binary search.
std::vector<std::uint64_t>& RulesTable() {
    static std::vector<std::uint64_t> table;
    return table;
}

std::uint64_t Key(CollisionGroup a, CollisionGroup b) {
    const auto low = std::min(a.Id, b.Id);
    const auto high = std::max(a.Id, b.Id);
    return (static_cast<std::uint64_t>(low) << 32) | high;
}

}  // namespace

void CollisionRules::DefineNeverCollide(std::initializer_list<GroupPair> pairs) {
    std::unique_lock lock(RulesMutex());
    auto& table = RulesTable();
    for (const auto& [a, b] : pairs) {
        const auto key = Key(a, b);
        const auto at = std::lower_bound(table.begin(), table.end(), key);
        if (at == table.end() || *at != key) {
            table.insert(at, key);
        }
    }
}

bool CollisionRules::AreExempt(CollisionGroup a, CollisionGroup b) {
    auto lock = ReadLock();
    return AreExemptUnlocked(a, b);
}

bool CollisionRules::AreExemptUnlocked(CollisionGroup a, CollisionGroup b) {
    const auto& table = RulesTable();
    return std::binary_search(table.begin(), table.end(), Key(a, b));
}

std::shared_lock<std::shared_mutex> CollisionRules::ReadLock() {
    return std::shared_lock(RulesMutex());
}

}  // namespace Velmor::Physics
