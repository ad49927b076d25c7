#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DateTime.h"
#include "core/math/Vector2.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"

namespace Velmor::Serialization {

// Reads one tagged block: the constructor indexes every entry by key, then each read seeks
// to its entry, so fields are found by name in any order and unknown ones are passed over.
// A missing field gives the caller's default. Damaged data (a block or entry length that
// runs outside its block or buffer, a length below 32, a negative or oversized count, a
// duplicate key) throws SerializationError.
class KeyBasedDeserializer {
public:
    explicit KeyBasedDeserializer(Deserializer& deserializer);

    // The offset of the entry's length field, or -1.
    std::int32_t FieldPosition(std::string_view name) const;

    std::int32_t ReadInt(std::string_view name, std::int32_t defaultValue);
    std::uint8_t ReadByte(std::string_view name, std::uint8_t defaultValue);
    bool ReadBool(std::string_view name, bool defaultValue);
    std::int64_t ReadLong(std::string_view name, std::int64_t defaultValue);
    float ReadFloat(std::string_view name, float defaultValue);
    double ReadDouble(std::string_view name, double defaultValue);
    Vector2 ReadVector2(std::string_view name, Vector2 defaultValue);
    // The kind is not stored and reads back unspecified.
    DateTime ReadDateTime(std::string_view name, DateTime defaultValue);
    std::optional<std::string> ReadString(std::string_view name, std::optional<std::string> defaultValue);
    std::vector<bool> ReadBoolList(std::string_view name);
    // max(stored count, minSize) elements, the ones not stored zero or missing.
    std::vector<std::int32_t> ReadIntArray(std::string_view name, int minSize);
    std::vector<std::optional<std::string>> ReadStringArray(std::string_view name, int minSize);

    // A nested record, or none when absent or when its group is empty.
    template <typename T, typename Ptr = std::unique_ptr<T>>
    Ptr ReadOther(std::string_view name) {
        const std::int32_t position = FieldPosition(name);
        if (position < 0) {
            return Ptr();
        }
        deserializer.Offset = position;
        return DeserializeOther<T, Ptr>();
    }

    template <typename T, typename Ptr = std::unique_ptr<T>>
    Ptr DeserializeOther() {
        if (deserializer.PeekInt() == 32) {
            deserializer.Offset += 32;
            return Ptr();
        }
        Ptr record(new T());
        KeyBasedDeserializer nested(deserializer);
        record->Deserialize(nested);
        deserializer.Offset = nested.FinalOffset;
        return record;
    }

    // None when absent; otherwise one element per stored group, none for an empty group.
    template <typename T, typename Ptr = std::unique_ptr<T>>
    std::optional<std::vector<Ptr>> ReadList(std::string_view name) {
        const std::int32_t count = SeekToCount(name, 32);
        if (count < 0) {
            return std::nullopt;
        }
        std::vector<Ptr> list;
        list.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            list.push_back(DeserializeOther<T, Ptr>());
        }
        return list;
    }
    template <typename T, typename Ptr = std::unique_ptr<T>>
    std::optional<std::vector<Ptr>> ReadArray(std::string_view name) {
        return ReadList<T, Ptr>(name);
    }

    // The offset just past the block's last entry.
    std::int32_t FinalOffset = 0;

    Deserializer& Reader() { return deserializer; }

private:
    // Seeks to a scalar entry and checks its length; false when the key is absent.
    bool SeekToScalar(std::string_view name, int payloadBits);
    // Seeks past a counted group's length and count; returns the count (checked against the
    // entry's size for elements of at least elementBits each), or -1 when absent.
    std::int32_t SeekToCount(std::string_view name, int elementBits);
    std::int32_t EntryEnd(std::int32_t position);

    Deserializer& deserializer;
    std::vector<std::pair<std::int32_t, std::int32_t>> positions;  // key, offset; sorted by key
    std::int32_t blockEnd = 0;
};

}  // namespace Velmor::Serialization
