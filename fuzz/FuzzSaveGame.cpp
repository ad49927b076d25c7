// Random bytes as a save file: reading never fails badly, and a game that reads writes the same
// bytes again after one more round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "backend/SaveGame.h"
#include "core/Log.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"

using namespace Velmor;

namespace {

constexpr std::size_t FileBytes = 409'600;

// As the save routine writes a game; false when the game holds a record that cannot be written.
bool Write(const SaveGame& game, std::vector<std::uint8_t>& bytes) {
    bytes.assign(FileBytes, 0);
    Serialization::Serializer writer(bytes);
    Serialization::KeyBasedSerializer tagged(writer);
    try {
        writer.AddInt(SaveGame::CURRENT_VERSION);
        writer.AddInt(0);
        tagged.Start();
        game.Serialize(tagged);
        tagged.Finish();
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const Serialization::SerializationError&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Log::SetSink(nullptr);
        return true;
    }();
    (void)quiet;
    bool error = false;
    const auto game = SaveGame::FromData(std::span<const std::uint8_t>(data, size), error);
    std::vector<std::uint8_t> first;
    if (error || !Write(*game, first)) {
        return 0;
    }
    const auto again = SaveGame::FromData(first, error);
    std::vector<std::uint8_t> second;
    if (error || !Write(*again, second) || second != first) {
        std::abort();
    }
    return 0;
}
