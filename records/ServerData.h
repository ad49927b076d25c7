#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/serialization/IKeyBasedSerializable.h"
#include "records/JsonNode.h"

namespace Velmor {

// Selects a record's JSON construction: the field defaults without the empty constructor's body.
struct JsonConstruct {};

// Base of every game record. A record fills itself from one JSON object of a back-end reply
// (SetData) and, when the device keeps it, writes and reads itself in the tagged format.
// SetData raises RecordError on a reply it cannot read; RecordFill reports that as a failed fill.
class ServerData : public Serialization::IKeyBasedSerializable {
public:
    ServerData() = default;
    explicit ServerData(JsonConstruct) {}
    ServerData(const ServerData&) = default;
    ServerData& operator=(const ServerData&) = default;
    ~ServerData() override = default;

    // Records that are not stored keep these, which fail with std::logic_error.
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    virtual void SetData(const JsonNode& node);
};

// A new record built from a JSON node with its JSON constructor.
template <typename T, typename Ptr = std::unique_ptr<T>>
Ptr FromJson(const JsonNode& node) {
    return Ptr(new T(node));
}

// As FromJson, for records that children refer back to: SetData runs once the record is held
// by its std::shared_ptr, so the back references it hands out resolve.
template <typename T>
std::shared_ptr<T> SharedFromJson(const JsonNode& node) {
    auto record = std::make_shared<T>(JsonConstruct{});
    record->SetData(node);
    return record;
}

// A new list with one record per element of an array node (none for anything else).
template <typename T, typename Ptr = std::unique_ptr<T>>
std::vector<Ptr> ListFromJson(const JsonNode& array) {
    std::vector<Ptr> list;
    const std::size_t count = array.Count();
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(FromJson<T, Ptr>(array[i]));
    }
    return list;
}

// A child record reached either through ownership or through a back reference to a record
// that owns (directly or not) the holder; the back reference is weak so no owning cycle forms.
template <typename T>
class RecordRef {
public:
    RecordRef() = default;
    void Own(std::shared_ptr<T> record) {
        owned = std::move(record);
        reference.reset();
    }
    void Refer(std::weak_ptr<T> record) {
        owned.reset();
        reference = std::move(record);
    }
    void Reset() {
        owned.reset();
        reference.reset();
    }
    std::shared_ptr<T> Get() const { return owned ? owned : reference.lock(); }
    bool IsOwned() const { return owned != nullptr; }

private:
    std::shared_ptr<T> owned;
    std::weak_ptr<T> reference;
};

// The outcome of filling or reading a record from outside data.
struct FillResult {
    bool Ok = true;
    std::string Error;
    explicit operator bool() const { return Ok; }
};

// Entry points for outside data: every failure (malformed text, a field the rules refuse, a
// damaged tagged block) comes back as a failed result with its reason, never as an exception.
class RecordFill {
public:
    static FillResult Fill(ServerData& record, std::string_view jsonText);
    static FillResult Fill(ServerData& record, const JsonNode& node);
    static FillResult Read(Serialization::IKeyBasedSerializable& record, std::span<const std::uint8_t> bytes);
};

}  // namespace Velmor
