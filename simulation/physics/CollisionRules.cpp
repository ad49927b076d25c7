#include "simulation/physics/CollisionRules.h"

#include <algorithm>
#include <array>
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

// The same rules between the first groups made (all a battle has), as one bit per pair: the rules
// are asked for every candidate pair of every update.
constexpr std::uint32_t SmallGroups = 64;
std::array<std::uint64_t, SmallGroups>& SmallTable() {
    static std::array<std::uint64_t, SmallGroups> table{};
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
        if (a.Id < SmallGroups && b.Id < SmallGroups) {
            SmallTable()[a.Id] |= 1ull << b.Id;
            SmallTable()[b.Id] |= 1ull << a.Id;
        }
    }
}

bool CollisionRules::AreExempt(CollisionGroup a, CollisionGroup b) {
    auto lock = ReadLock();
    return AreExemptUnlocked(a, b);
}

bool CollisionRules::AreExemptUnlocked(CollisionGroup a, CollisionGroup b) {
    if (a.Id < SmallGroups && b.Id < SmallGroups) {
        return ((SmallTable()[a.Id] >> b.Id) & 1u) != 0;
    }
    const auto& table = RulesTable();
    return std::binary_search(table.begin(), table.end(), Key(a, b));
}

std::shared_lock<std::shared_mutex> CollisionRules::ReadLock() {
    return std::shared_lock(RulesMutex());
}

void CollisionRules::ResetForTests() {
    std::unique_lock lock(RulesMutex());
    RulesTable().clear();
    SmallTable().fill(0);
}

}  // namespace Velmor::Physics
