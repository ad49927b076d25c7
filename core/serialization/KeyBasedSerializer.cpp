/*
 * Writes named fields as key, length and payload onto a plain Serializer. Scalars know their
 * length beforehand; everything else reserves a zero length, writes its content and goes back to
 * fill the length in. Nested records write through this same object, so their groups sit inside
 * the group of the field that holds them.
 */
#include "core/serialization/KeyBasedSerializer.h"

#include "core/ExtendString.h"

namespace Velmor::Serialization {

// The position is kept in one member, so blocks cannot nest; a record's Serialize must not call
// Start on the same serializer. Until Finish runs the length is 0, which the reader rejects.
void KeyBasedSerializer::Start() {
    start = serializer.Offset;
    serializer.AddInt(0);
}

void KeyBasedSerializer::Finish() {
    PatchLength(start, serializer.Offset - start);
}

std::int32_t KeyBasedSerializer::StartGroup() {
    const std::int32_t index = serializer.Offset;
    serializer.AddInt(0);
    return index;
}

// The index must be the one StartGroup returned for this group. The length includes its own 32
// bits but not the key before it, so an empty group has length 32.
void KeyBasedSerializer::EndGroup(std::int32_t index) {
    PatchLength(index, serializer.Offset - index);
}

void KeyBasedSerializer::PatchLength(std::int32_t index, std::int32_t length) {
    const std::int32_t current = serializer.Offset;
    const int shift = index % 8;
    // A patch off byte alignment would clear the bits that follow the length in its last
    // byte; keep them.
    const std::size_t lastByte = static_cast<std::size_t>(index + 32) / 8;
    // At index 5 the length fills bits 5 to 36, ending inside byte 4. Its top three bits already
    // belong to the content, and AddInt replaces that whole byte. On a byte boundary nothing
    // beyond the length is touched.
    const bool keepTail = shift != 0 && lastByte < serializer.Bytes.size();
    const std::uint8_t tail = keepTail ? serializer.Bytes[lastByte] : 0;
    serializer.Offset = index;
    serializer.AddInt(length);
    if (keepTail) {
        // For shift 5 the mask is 0x1F: the low five bits come from the new length, the upper
        // three from the saved byte.
        const auto low = static_cast<std::uint8_t>((1u << shift) - 1u);
        serializer.Bytes[lastByte] =
            static_cast<std::uint8_t>((serializer.Bytes[lastByte] & low) | (tail & ~low));
    }
    // Return to the end of the content, or the next write would overwrite what follows the length.
    serializer.Offset = current;
}

void KeyBasedSerializer::AddKey(std::string_view name) {
    serializer.AddInt(ExtendString::GetHashCodeNet46(name));
}

void KeyBasedSerializer::AddFixed(std::string_view name, int payloadBits) {
    AddKey(name);
    // An int gives 64 here and takes 96 bits in all, counting the key.
    serializer.AddInt(32 + payloadBits);
}

void KeyBasedSerializer::AddInt(std::string_view name, std::int32_t value) {
    AddFixed(name, BITS_IN_INT);
    serializer.AddInt(value);
}

void KeyBasedSerializer::AddByte(std::string_view name, std::uint8_t value) {
    AddFixed(name, BITS_IN_BYTE);
    serializer.AddByte(value);
}

void KeyBasedSerializer::AddBool(std::string_view name, bool value) {
    AddFixed(name, BITS_IN_BOOL);
    serializer.AddBool(value);
}

void KeyBasedSerializer::AddLong(std::string_view name, std::int64_t value) {
    AddFixed(name, BITS_IN_LONG);
    serializer.AddLong(value);
}

void KeyBasedSerializer::AddFloat(std::string_view name, float value) {
    AddFixed(name, BITS_IN_FLOAT);
    serializer.AddFloat(value);
}

void KeyBasedSerializer::AddDouble(std::string_view name, double value) {
    AddFixed(name, BITS_IN_DOUBLE);
    serializer.AddDouble(value);
}

void KeyBasedSerializer::AddVector2(std::string_view name, Vector2 value) {
    AddFixed(name, 2 * BITS_IN_FLOAT);
    serializer.AddFloat(value.x);
    serializer.AddFloat(value.y);
}

void KeyBasedSerializer::AddString(std::string_view name, const std::optional<std::string>& value) {
    AddKey(name);
    // The string's size depends on its UTF-16 form, so it is measured by writing it. "ab" gives
    // length 96: 32 for the length, 32 for the count and 32 for two units.
    const std::int32_t group = StartGroup();
    serializer.AddString(value);
    EndGroup(group);
}

void KeyBasedSerializer::AddBoolList(std::string_view name, const std::vector<bool>& values) {
    AddKey(name);
    const std::int32_t group = StartGroup();
    serializer.AddInt(static_cast<std::int32_t>(values.size()));
    for (bool value : values) {
        serializer.AddBool(value);
    }
    EndGroup(group);
}

void KeyBasedSerializer::AddIntArray(std::string_view name, std::span<const std::int32_t> values) {
    AddKey(name);
    const std::int32_t group = StartGroup();
    serializer.AddInt(static_cast<std::int32_t>(values.size()));
    for (std::int32_t value : values) {
        serializer.AddInt(value);
    }
    EndGroup(group);
}

void KeyBasedSerializer::AddStringArray(std::string_view name,
                                        std::span<const std::optional<std::string>> values) {
    AddKey(name);
    const std::int32_t group = StartGroup();
    serializer.AddInt(static_cast<std::int32_t>(values.size()));
    for (const auto& value : values) {
        serializer.AddString(value);
    }
    EndGroup(group);
}

void KeyBasedSerializer::AddOther(std::string_view name, const IKeyBasedSerializable* record) {
    if (record == nullptr) {
        throw std::invalid_argument("nested record missing under " + std::string(name));
    }
    AddKey(name);
    // The group's length doubles as the nested block's length, so the record needs no Start or
    // Finish. A record that writes no entries leaves 32, which reads back as none.
    const std::int32_t group = StartGroup();
    record->Serialize(*this);
    EndGroup(group);
}

}  // namespace Velmor::Serialization
