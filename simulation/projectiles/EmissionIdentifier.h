#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "simulation/timeline/EmissionType.h"

namespace Velmor {

struct EmissionSnapshot;

// The identity of a projectile: owner, type, the firing state's start tick and the clip's
// index. A move may fire several (indices); started again later it gives new identities.
struct EmissionIdentifier {
    std::int32_t PlayerId = 0;
    Velmor::EmissionType EmissionType = Velmor::EmissionType::Grenade;
    std::int32_t Tick = 0;
    std::int32_t Index = 0;

    static EmissionIdentifier Of(const EmissionSnapshot& snapshot);

    bool operator==(const EmissionIdentifier&) const = default;
    std::size_t Hash() const;
    // The four values separated by blanks, the type by name: "0 Grenade 312 0".
    std::string ToString() const;
};

}  // namespace Velmor

template <>
struct std::hash<Velmor::EmissionIdentifier> {
    std::size_t operator()(const Velmor::EmissionIdentifier& id) const noexcept { return id.Hash(); }
};
