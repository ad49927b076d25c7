#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "match/packets/PacketKind.h"
#include "match/packets/ReceivedState.h"
#include "match/packets/ServerConnectAckPacket.h"
#include "match/packets/ServerGameStartPacket.h"
#include "match/packets/ServerPingPacket.h"
#include "match/packets/ServerReadyAckPacket.h"
#include "match/packets/ServerStatePacket.h"

namespace Velmor::Networking {

template <typename SnapshotType, typename InputType>
using ServerPacketVariant =
    std::variant<ServerConnectAckPacket, ServerReadyAckPacket, ServerGameStartPacket<SnapshotType>,
                 ServerPingPacket, ServerStatePacket<SnapshotType, InputType>>;

// One datagram from the game server as the client takes it in: a packet, or why it is dropped.
template <typename SnapshotType, typename InputType>
struct ServerPacketRead {
    std::optional<ServerPacketVariant<SnapshotType, InputType>> Packet;
    std::string Error;
};

// Reads the datagram's one packet, the kind named by its first byte. Only the datagram's own
// bytes are read; a datagram that ends early, names no kind, or carries a world state that
// could not be simulated is refused with the reason. Bytes after the packet are ignored.
template <typename SnapshotType, typename InputType>
ServerPacketRead<SnapshotType, InputType> ReadServerPacket(std::span<const std::uint8_t> datagram) {
    using Read = ServerPacketRead<SnapshotType, InputType>;
    if (datagram.empty()) {
        return Read{std::nullopt, "packet with 0 size"};
    }
    const auto kind = static_cast<ServerPacketType>(datagram[0]);
    Serialization::Deserializer deserializer(datagram);
    const auto read = [&](auto packet) -> Read {
        try {
            packet.Deserialize(deserializer);
        } catch (const Serialization::SerializationError& error) {
            return Read{std::nullopt, KindName(kind) + " packet: " + error.what()};
        }
        if constexpr (requires { packet.State; }) {
            if (auto fault = CheckReceived(packet.State)) {
                return Read{std::nullopt,
                            KindName(kind) + " packet with a state that cannot be played: " + *fault};
            }
        }
        return Read{std::move(packet), {}};
    };
    switch (kind) {
        case ServerPacketType::ConnectAck:
            return read(ServerConnectAckPacket{});
        case ServerPacketType::ReadyAck:
            return read(ServerReadyAckPacket{});
        case ServerPacketType::GameStart:
            return read(ServerGameStartPacket<SnapshotType>{});
        case ServerPacketType::Ping:
            return read(ServerPingPacket{});
        case ServerPacketType::State:
            return read(ServerStatePacket<SnapshotType, InputType>{});
    }
    return Read{std::nullopt, "unknown packet kind " + KindName(kind)};
}

}  // namespace Velmor::Networking
