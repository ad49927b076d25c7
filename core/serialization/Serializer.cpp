/*
 * Packs values into the caller's buffer at a bit cursor that need not be byte-aligned.
 * Floating-point values go out as their raw bit patterns, and strings as a 32-bit count of UTF-16
 * units followed by the units. Each write checks the room first and moves the cursor only after
 * storing.
 */
#include "core/serialization/Serializer.h"

#include <bit>
#include <string>

#include "core/Utf16.h"
#include "core/serialization/SerializationError.h"

namespace Velmor::Serialization {

void Serializer::ThrowNoRoom(std::int64_t bits) const {
    throw SerializationError("write of " + std::to_string(bits) + " bits at bit " + std::to_string(Offset) +
                             " runs past a buffer of " + std::to_string(Bytes.size()) + " bytes");
}

void Serializer::WriteBits(std::uint8_t value, int count) {
    if (count < 1 || count > 8) {
        throw SerializationError("WriteBits count must be 1 to 8, got " + std::to_string(count));
    }
    CheckRoom(count);
    const std::size_t i = static_cast<std::size_t>(Offset) / 8;
    const int s = Offset % 8;
    Bytes[i] = static_cast<std::uint8_t>((Bytes[i] & ((1u << s) - 1u)) | (value << s));
    // With the cursor at bit 6 and count 5, two bits fit and value >> 2 carries the other three
    // over. An exact fit leaves the next byte alone, as it may lie past the buffer.
    if (8 - s < count) {
        Bytes[i + 1] = static_cast<std::uint8_t>(value >> (8 - s));
    }
    Offset += count;
}

void Serializer::AddFloat(float value) {
    WriteLittleEndian(std::bit_cast<std::uint32_t>(value), 4);
}

void Serializer::AddDouble(double value) {
    WriteLittleEndian(std::bit_cast<std::uint64_t>(value), 8);
}

void Serializer::AddString(const std::optional<std::string>& value) {
    if (!value) {
        AddString16(std::nullopt);
        return;
    }
    bool ascii = true;
    for (char c : *value) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        // An ASCII byte is its own UTF-16 unit: no conversion needed.
        CheckRoom(32 + 16 * static_cast<std::int64_t>(value->size()));
        // For ASCII the byte count equals the unit count. An empty string writes 0, distinct from
        // the -1 of a missing one.
        AddInt(static_cast<std::int32_t>(value->size()));
        for (char c : *value) {
            AddChar(static_cast<char16_t>(c));
        }
        return;
    }
    const std::u16string units = ToUtf16(*value);
    AddString16(std::u16string_view(units));
}

void Serializer::AddString16(std::optional<std::u16string_view> value) {
    if (!value) {
        AddInt(-1);
        return;
    }
    // Check the whole string first so a failing write leaves no half-written string.
    CheckRoom(32 + 16 * static_cast<std::int64_t>(value->size()));
    AddInt(static_cast<std::int32_t>(value->size()));
    for (char16_t unit : *value) {
        AddChar(unit);
    }
}

// Counts units, not UTF-8 bytes: a two-byte "é" is one unit and gives 48.
std::int32_t Serializer::StringBits(const std::optional<std::string>& value) {
    if (!value) {
        return 32;
    }
    return 32 + 16 * static_cast<std::int32_t>(ToUtf16(*value).size());
}

}  // namespace Velmor::Serialization
