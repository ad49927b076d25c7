#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/gameplay/Clock.h"
#include "core/gameplay/GameInput.h"
#include "core/serialization/Serializer.h"
#include "match/connection/ClientConnection.h"
#include "match/packets/ServerPacketReader.h"
#include "simulation/snapshots/GameState.h"

namespace Velmor::Testing {

// A game-server connection without a socket, for the main thread alone: the test hands it the
// states the server would send, and it keeps what the client sent. A state goes through its
// binary form on the way in, as it does from a real server.
class ScriptedConnection : public Networking::ClientConnection<GameInput, GameState> {
public:
    // Written as the server writes it, read as the connection reads it, then queued.
    void Deliver(const GameState& state, const std::vector<GameInput>& inputs = {},
                 std::int64_t receivedTime = Networking::Clock::Time()) {
        StatePacket packet;
        packet.State = state;
        packet.Inputs = inputs;
        packet.InputsCount = static_cast<std::uint8_t>(inputs.size());
        std::vector<std::uint8_t> bytes(ReceiveBufferSize);
        Serialization::Serializer writer(bytes);
        packet.Serialize(writer);
        auto read = Networking::ReadServerPacket<GameState, GameInput>(
            std::span<const std::uint8_t>(bytes).first(static_cast<std::size_t>(writer.Size())));
        if (!read.Packet) {
            throw std::logic_error("a delivered state does not read back: " + read.Error);
        }
        StatePacket received = std::get<StatePacket>(std::move(*read.Packet));
        received.ReceivedTime = receivedTime;
        QueueState(std::move(received));
    }

    void Send(const GameInput& input) override { Sent.push_back(input); }
    void Disconnect() override { ++Disconnects; }

    std::vector<GameInput> Sent;
    int Disconnects = 0;
};

}  // namespace Velmor::Testing
