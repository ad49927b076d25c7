#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/math/Vector2.h"
#include "core/serialization/IKeyBasedSerializable.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Serialization {

namespace detail {
// Lists hold records by pointer (owning or not) or by value; both write the same way.
template <typename Element>
const IKeyBasedSerializable* RecordOf(const Element& element) {
    if constexpr (requires { element.get(); }) {
        return element.get();
    } else if constexpr (std::is_pointer_v<Element>) {
        return element;
    } else {
        return &element;
    }
}
}  // namespace detail

// Writes tagged records: each field is an entry of a 32-bit key (the hash of its name), a
// 32-bit length in bits and the payload. Lengths of groups are patched in place once their
// content is written, so nothing is sized in advance.
class KeyBasedSerializer {
public:
    static constexpr int BITS_IN_BYTE = 8;
    static constexpr int BITS_IN_BOOL = 8;
    static constexpr int BITS_IN_INT = 32;
    static constexpr int BITS_IN_FLOAT = 32;
    static constexpr int BITS_IN_LONG = 64;
    static constexpr int BITS_IN_DOUBLE = 64;

    explicit KeyBasedSerializer(Serializer& serializer) : serializer(serializer) {}

    // A top-level block: Start, the fields, Finish.
    void Start();
    void Finish();
    std::int32_t StartGroup();
    void EndGroup(std::int32_t index);

    void AddInt(std::string_view name, std::int32_t value);
    void AddByte(std::string_view name, std::uint8_t value);
    void AddBool(std::string_view name, bool value);
    void AddLong(std::string_view name, std::int64_t value);
    void AddFloat(std::string_view name, float value);
    void AddDouble(std::string_view name, double value);
    void AddVector2(std::string_view name, Vector2 value);
    void AddDateTime(std::string_view name, DateTime value) { AddLong(name, value.Ticks); }
    void AddString(std::string_view name, const std::optional<std::string>& value);
    void AddBoolList(std::string_view name, const std::vector<bool>& values);
    void AddIntArray(std::string_view name, std::span<const std::int32_t> values);
    void AddStringArray(std::string_view name, std::span<const std::optional<std::string>> values);

    // A nested record; a missing one is a programming error.
    void AddOther(std::string_view name, const IKeyBasedSerializable* record);
    void AddOther(std::string_view name, const IKeyBasedSerializable& record) { AddOther(name, &record); }

    // One group per element; a missing element leaves its group empty.
    template <typename Range>
    void AddList(std::string_view name, const Range& list) {
        AddElements(name, list, true);
    }
    // As a list, but every element must be present.
    template <typename Range>
    void AddArray(std::string_view name, const Range& array) {
        AddElements(name, array, false);
    }

    Serializer& Writer() { return serializer; }

private:
    template <typename Range>
    void AddElements(std::string_view name, const Range& elements, bool allowMissing) {
        AddKey(name);
        const std::int32_t group = StartGroup();
        serializer.AddInt(static_cast<std::int32_t>(std::size(elements)));
        for (const auto& element : elements) {
            const IKeyBasedSerializable* record = detail::RecordOf(element);
            if (record == nullptr && !allowMissing) {
                throw std::invalid_argument("array element missing under " + std::string(name));
            }
            const std::int32_t elementGroup = StartGroup();
            if (record != nullptr) {
                record->Serialize(*this);
            }
            EndGroup(elementGroup);
        }
        EndGroup(group);
    }

    void AddKey(std::string_view name);
    void AddFixed(std::string_view name, int payloadBits);
    void PatchLength(std::int32_t index, std::int32_t length);

    Serializer& serializer;
    std::int32_t start = 0;
};

}  // namespace Velmor::Serialization
