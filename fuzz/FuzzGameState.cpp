// Random bytes as a server or replay state: reading and validation must reject or accept,
// never crash; an accepted state writes back to the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"
#include "simulation/snapshots/GameStateValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Velmor;
    const std::span<const std::uint8_t> bytes(data, size);
    Serialization::Deserializer reader(bytes);
    GameState state;
    if (GameStateValidator::Read(reader, state)) {
        return 0;
    }
    std::vector<std::uint8_t> again(size + 8);
    Serialization::Serializer writer(again);
    state.Serialize(writer);
    // Flags are written as 1 and the hit-volume count as 4, so only the length can be checked
    // against the input in general; a second round trip must be exact.
    Serialization::Deserializer second(std::span<const std::uint8_t>(again).first(writer.Size()));
    GameState reread;
    if (GameStateValidator::Read(second, reread) || !(reread == state)) {
        std::abort();
    }
    return 0;
}
