/*
 * Helpers that build records from JSON text, send them through the binary tagged format and back,
 * and control the clock and the shared record services. Make parses text and hands the node to a
 * record constructor, while RoundTrip passes the bytes from Write to RecordFill::Read on a
 * default-made copy.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/serialization/KeyBasedSerializer.h"
#include "core/serialization/Serializer.h"
#include "records/JsonNode.h"
#include "records/RecordServices.h"
#include "records/ServerData.h"

namespace Velmor::Test {

// A parsed JSON document kept alive with the node taken from it.
struct Json {
    explicit Json(const std::string& text) : document(JsonNode::Parse(text)) {}
    JsonNode Node() const { return JsonNode(*document); }
    std::shared_ptr<const nlohmann::json> document;
};

template <typename T>
std::unique_ptr<T> Make(const std::string& text) {
    // The parsed document lives until Make returns, so it outlasts the constructor that reads the
    // node.
    Json json(text);
    return std::make_unique<T>(json.Node());
}

// One record written as a top-level tagged block.
inline std::vector<std::uint8_t> Write(const Serialization::IKeyBasedSerializable& record) {
    // The serializer writes into a fixed block of 65536 zeroed bytes, which is cut down to the
    // used size afterwards.
    std::vector<std::uint8_t> buffer(1 << 16, 0);
    Serialization::Serializer s(buffer);
    Serialization::KeyBasedSerializer k(s);
    k.Start();
    record.Serialize(k);
    k.Finish();
    buffer.resize(static_cast<std::size_t>(s.Size()));
    return buffer;
}

template <typename T>
std::unique_ptr<T> RoundTrip(const T& record) {
    auto bytes = Write(record);
    auto copy = std::make_unique<T>();
    const auto result = RecordFill::Read(*copy, bytes);
    // A failed read throws, so a test does not go on to compare a half-filled copy.
    if (!result) {
        throw std::runtime_error(result.Error);
    }
    return copy;
}

class FixedClock : public IRecordClock {
public:
    explicit FixedClock(DateTime now, std::int64_t localOffsetSeconds = 0)
        : now(now), offset(localOffsetSeconds) {}
    DateTime UtcNow() const override { return now; }
    DateTime ToLocal(DateTime utc) const override {
        return DateTime(utc.Ticks + offset * DateTime::TicksPerSecond, DateTime::Kind::Local);
    }
    DateTime now;
    std::int64_t offset;
};

// Restores the default services after each test that installs its own.
class ServicesGuard {
public:
    ~ServicesGuard() { RecordServices::Reset(); }
};

}  // namespace Velmor::Test
