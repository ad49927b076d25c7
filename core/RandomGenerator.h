#pragma once

#include <cstdint>
#include <random>

namespace Velmor {

// A pseudo-random generator with its own integer and float mappings, so a seeded sequence
// is the same with every standard library. The shared instance starts from an unpredictable
// seed; tests and developer tools seed it.
class RandomGenerator {
public:
    RandomGenerator();
    explicit RandomGenerator(std::uint64_t seed) : engine(seed) {}

    void Seed(std::uint64_t seed) { engine.seed(seed); }
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive);
    // Uniform in [min, max].
    float Range(float min, float max);
    // Uniform in [0, 1).
    double NextDouble();

    // The one generator shared by list shuffles, value ranges and the bots.
    static RandomGenerator& Shared();

private:
    std::mt19937_64 engine;
};

}  // namespace Velmor
