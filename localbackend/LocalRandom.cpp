/*
 * Draws numbers and tokens in one of two modes, fixed by the constructor. Without a seed the
 * device stays open and NewToken reads it directly; with a seed there is no device, and tokens
 * come from the engine that also serves NextInt64.
 */
#include "localbackend/LocalRandom.h"

namespace Velmor {

LocalRandom::LocalRandom() : device(std::in_place) {
    // Four 32-bit device words are spread by seed_seq over the engine's much larger state.
    std::seed_seq seed{(*device)(), (*device)(), (*device)(), (*device)()};
    engine.seed(seed);
}

// The choices follow their own sequence, so that adding a choice leaves SQL's draws as they were.
LocalRandom::LocalRandom(std::uint64_t seed) : engine(seed), choices(seed ^ 0x9e37'79b9'7f4a'7c15ULL) {}

std::int64_t LocalRandom::NextInt64() {
    // The full 64 bits are kept, so about half of the results are negative.
    return static_cast<std::int64_t>(engine());
}

std::string LocalRandom::NewToken() {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // A seeded token takes four engine draws and keeps the low 32 bits of each, which moves
        // the later NextInt64 results along.
        const std::uint32_t word = device ? (*device)() : static_cast<std::uint32_t>(engine());
        for (std::size_t j = 0; j < 4; ++j) {
            // The low byte goes first whatever the machine's byte order: 0x04030201 is stored as
            // 1, 2, 3, 4.
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    return Base64(bytes.data(), bytes.size());
}

std::string Base64(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounded up to whole groups of three: 16 bytes need 24 characters.
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        // Absent bytes count as zero bits and are not read. The 16th byte of a token stands alone,
        // giving two letters and "==".
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                    (left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0u) |
                                    (left > 2 ? static_cast<std::uint32_t>(bytes[i + 2]) : 0u);
        text.push_back(alphabet[group >> 18 & 63]);
        text.push_back(alphabet[group >> 12 & 63]);
        text.push_back(left > 1 ? alphabet[group >> 6 & 63] : '=');
        text.push_back(left > 2 ? alphabet[group & 63] : '=');
    }
    return text;
}

}  // namespace Velmor
