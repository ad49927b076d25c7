#pragma once

#include <cstdint>

#include "core/serialization/Deserializer.h"
#include "core/serialization/ISerializable.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Networking {

// One numbered input in an input packet: repeated in every packet until the server
// acknowledges it, so the number lets the server drop the copies.
template <typename T>
struct ClientMessage : Serialization::ISerializable {
    static constexpr int SizeInBytes = 4 + T::SizeInBytes;

    // The message's number in the client's message window.
    std::int32_t Sequence = 0;
    // The input; its Tick is the tick at which it takes effect.
    T Content;

    ClientMessage() = default;
    ClientMessage(std::int32_t sequence, T content) : Sequence(sequence), Content(std::move(content)) {}

    void Serialize(Serialization::Serializer& serializer) const override {
        serializer.AddInt(Sequence);
        Content.Serialize(serializer);
    }
    void Deserialize(Serialization::Deserializer& deserializer) override {
        Sequence = deserializer.ReadInt();
        Content.Deserialize(deserializer);
    }

    bool operator==(const ClientMessage&) const = default;
};

}  // namespace Velmor::Networking
