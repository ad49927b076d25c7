// Random bytes as a datagram from the game server, read as the client reads it: refused with
// a reason or taken, never a crash; a taken packet writes back to bytes that read again as the
// same packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "core/serialization/Serializer.h"
#include "match/packets/ServerPacketReader.h"
#include "simulation/snapshots/GameState.h"

namespace {

using namespace Velmor;
using Packet = Networking::ServerPacketVariant<GameState, GameInput>;

std::vector<std::uint8_t> Write(const Packet& packet, std::size_t room) {
    std::vector<std::uint8_t> bytes(room);
    Serialization::Serializer serializer(bytes);
    std::visit([&](const auto& p) { p.Serialize(serializer); }, packet);
    bytes.resize(static_cast<std::size_t>(serializer.Size()));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read =
        Networking::ReadServerPacket<GameState, GameInput>(std::span<const std::uint8_t>(data, size));
    if (!read.Packet) {
        if (read.Error.empty()) {
            std::abort();
        }
        return 0;
    }
    // Flags are written as 1 and the hit-volume count as 4, so the first write normalises;
    // from there the bytes must stay the same.
    const auto written = Write(*read.Packet, size + 64);
    const auto again = Networking::ReadServerPacket<GameState, GameInput>(written);
    if (!again.Packet || again.Packet->index() != read.Packet->index() ||
        Write(*again.Packet, size + 64) != written) {
        std::abort();
    }
    return 0;
}
