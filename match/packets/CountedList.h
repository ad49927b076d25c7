#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Networking {

// A packet's list behind a one-byte count: the count, then the first `count` records.
template <typename T>
void WriteCounted(Serialization::Serializer& serializer, std::uint8_t count, const std::vector<T>& records,
                  const char* what) {
    if (count > records.size()) {
        throw std::logic_error(std::string(what) + ": " + std::to_string(count) + " counted, " +
                               std::to_string(records.size()) + " held");
    }
    serializer.AddByte(count);
    for (std::size_t i = 0; i < count; ++i) {
        records[i].Serialize(serializer);
    }
}

// Reads the count and that many records into `records`. The count comes from the peer: it is
// checked against the data left before any room is made.
template <typename T>
std::uint8_t ReadCounted(Serialization::Deserializer& deserializer, std::vector<T>& records,
                         const char* what) {
    const std::uint8_t count = deserializer.ReadByte();
    if (deserializer.BitsLeft() < static_cast<std::int64_t>(count) * T::SizeInBytes * 8) {
        throw Serialization::SerializationError(std::string(what) + ": " + std::to_string(count) +
                                                " counted, more than the data holds");
    }
    records.clear();
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.emplace_back().Deserialize(deserializer);
    }
    return count;
}

}  // namespace Velmor::Networking
