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

// As FromJson, into a std::shared_ptr (records shared between holders).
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

template <typename T>
class RecordRef;

// A record that the records it holds may refer back to. The links hold however the record itself
// is kept (a plain object, a std::unique_ptr or a std::shared_ptr: replies fill records of every
// kind) and read none once it is gone, so a child that outlives its holder never dangles.
template <typename T>
class BackReferenced {
public:
    BackReferenced(const BackReferenced&) = delete;
    BackReferenced& operator=(const BackReferenced&) = delete;

protected:
    BackReferenced() = default;
    ~BackReferenced() {
        if (anchor) {
            *anchor = nullptr;
        }
    }

private:
    friend class RecordRef<T>;
    std::shared_ptr<T*> Anchor(T& self) const {
        if (!anchor) {
            anchor = std::make_shared<T*>(&self);
        }
        return anchor;
    }
    mutable std::shared_ptr<T*> anchor;
};

// A child record reached either through ownership or through a back reference to a record
// that holds (directly or not) the holder; the back reference owns nothing, so no cycle forms.
template <typename T>
class RecordRef {
public:
    RecordRef() = default;
    void Own(std::shared_ptr<T> record) {
        owned = std::move(record);
        reference.reset();
    }
    void Refer(T& record) {
        owned.reset();
        reference = static_cast<const BackReferenced<T>&>(record).Anchor(record);
    }
    void Reset() {
        owned.reset();
        reference.reset();
    }
    T* Get() const { return owned ? owned.get() : reference ? *reference : nullptr; }

private:
    std::shared_ptr<T> owned;
    std::shared_ptr<T*> reference;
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
