/*
 * Builds a projectile's identity from its snapshot and turns it into a hash or readable text.
 */
#include "simulation/projectiles/EmissionIdentifier.h"

#include "simulation/projectiles/EmissionSnapshot.h"

namespace Velmor {

EmissionIdentifier EmissionIdentifier::Of(const EmissionSnapshot& snapshot) {
    return {snapshot.PlayerIndex, snapshot.EmissionType, snapshot.ActionStartTick, snapshot.Index};
}

std::size_t EmissionIdentifier::Hash() const {
    // Equal hashes do not prove equal identities: with the rest equal, 5 ^ 1 and 4 ^ 0 both give
    // 4, so operator== decides.
    const std::int32_t value = PlayerId ^ static_cast<std::int32_t>(EmissionType) ^ Tick ^ Index;
    return static_cast<std::size_t>(static_cast<std::uint32_t>(value));
}

std::string EmissionIdentifier::ToString() const {
    // A type without a name is printed as its number.
    const std::string_view name = EnumName(EmissionType);
    return std::to_string(PlayerId) + " " +
           (name.empty() ? std::to_string(static_cast<std::int32_t>(EmissionType)) : std::string(name)) +
           " " + std::to_string(Tick) + " " + std::to_string(Index);
}

}  // namespace Velmor
