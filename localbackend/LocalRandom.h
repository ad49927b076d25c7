#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "core/RandomGenerator.h"

namespace Velmor {

// The local back end's randomness: SQL's random() (the part draws order by it), the uniform choices
// of chests and the shop, the shuffles of the card bags, and new login tokens. The running game
// draws from the device; a seed makes every draw repeat, for tests and benchmarks.
class LocalRandom {
public:
    LocalRandom();
    explicit LocalRandom(std::uint64_t seed);

    std::int64_t NextInt64();
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive) {
        return choices.Range(minInclusive, maxExclusive);
    }
    // The generator of the uniform choices, for list shuffles.
    RandomGenerator& Choices() { return choices; }
    // A new login token: the Base64 text of 16 random bytes (a GUID's), 24 characters.
    std::string NewToken();

private:
    std::mt19937_64 engine;
    RandomGenerator choices;
    // Tokens are credentials: without a seed they come straight from the device's entropy.
    std::optional<std::random_device> device;
};

// Base64 with padding (RFC 4648).
std::string Base64(const std::uint8_t* bytes, std::size_t size);

}  // namespace Velmor
