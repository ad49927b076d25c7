// Random bytes as a server or replay state: reading and validation must reject or accept,
// never crash; an accepted state writes back to the bytes it was read from.
#include <algorithm>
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
    // Flags are written as 1, the hit-volume count as 4, and some states' forms leave fields
    // out, so the first write normalises the input; writing what it reads back must give the
    // same bytes again.
    const std::span<const std::uint8_t> written = std::span<const std::uint8_t>(again).first(writer.Size());
    Serialization::Deserializer second(written);
    GameState reread;
    if (GameStateValidator::Read(second, reread)) {
        std::abort();
    }
    std::vector<std::uint8_t> third(again.size());
    Serialization::Serializer rewriter(third);
    reread.Serialize(rewriter);
    if (rewriter.Size() != writer.Size() || !std::equal(written.begin(), written.end(), third.begin())) {
        std::abort();
    }
    return 0;
}
