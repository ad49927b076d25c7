/*
 * Reads values from a bit stream, lowest bits first, at a cursor that need not be on a byte
 * boundary. Each read checks the remaining bits before it moves Offset, and the string and peek
 * methods rewind Offset themselves where they need to.
 */
#include "core/serialization/Deserializer.h"

#include <bit>
#include <string>

#include "core/Utf16.h"
#include "core/serialization/SerializationError.h"

namespace Velmor::Serialization {

void Deserializer::ThrowPastEnd(std::int64_t bits) const {
    throw SerializationError("read of " + std::to_string(bits) + " bits at bit " + std::to_string(Offset) +
                             " runs past a buffer of " + std::to_string(Bytes.size()) + " bytes");
}

std::uint8_t Deserializer::ReadBits(int count) {
    if (count < 1 || count > 8) {
        throw SerializationError("ReadBits count must be 1 to 8, got " + std::to_string(count));
    }
    CheckAvailable(count);
    const std::size_t i = static_cast<std::size_t>(Offset) / 8;
    const int s = Offset % 8;
    // At Offset 6 with count 4, this takes the top two bits of byte 0, and the next byte supplies
    // the other two, shifted left by 2.
    unsigned v = Bytes[i] >> s;
    // The next byte is touched only when needed, as it may lie past the end of the buffer.
    if (8 - s < count) {
        v |= static_cast<unsigned>(Bytes[i + 1]) << (8 - s);
    }
    Offset += count;
    return static_cast<std::uint8_t>(v & ((1u << count) - 1u));
}

float Deserializer::ReadFloat() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(ReadLittleEndian(4)));
}

double Deserializer::ReadDouble() {
    return std::bit_cast<double>(ReadLittleEndian(8));
}

std::int32_t Deserializer::ReadStringCount() {
    const std::int32_t start = Offset;
    const std::int32_t count = ReadInt();
    // A unit takes 16 bits. The product is computed in 64 bits because a large count would
    // overflow int32.
    if (count >= 0 && 16 * static_cast<std::int64_t>(count) > BitsLeft()) {
        // Puts the cursor back before the count, so a failed read leaves Offset unchanged.
        Offset = start;
        throw SerializationError("string of " + std::to_string(count) + " units runs past the buffer");
    }
    return count;
}

std::optional<std::u16string> Deserializer::ReadString16() {
    const std::int32_t count = ReadStringCount();
    if (count < 0) {
        return std::nullopt;
    }
    std::u16string units(static_cast<std::size_t>(count), u'\0');
    for (auto& unit : units) {
        unit = ReadChar();
    }
    return units;
}

std::optional<std::string> Deserializer::ReadString() {
    const std::int32_t start = Offset;
    const std::int32_t count = ReadStringCount();
    if (count < 0) {
        return std::nullopt;
    }
    // Most strings are ASCII, whose units are their own UTF-8 bytes; convert only otherwise.
    std::string ascii(static_cast<std::size_t>(count), '\0');
    for (std::int32_t i = 0; i < count; ++i) {
        const char16_t unit = ReadChar();
        if (unit >= 0x80) {
            // Goes back to before the count, since ReadString16 reads the whole string again. Its
            // result has a value because the count is known not to be negative.
            Offset = start;
            return ToUtf8(*ReadString16());
        }
        ascii[static_cast<std::size_t>(i)] = static_cast<char>(unit);
    }
    return ascii;
}

std::int32_t Deserializer::PeekInt() {
    const std::int32_t value = ReadInt();
    // Reached only if ReadInt succeeded; when it throws, it has not moved Offset, so nothing needs
    // undoing.
    Offset -= 32;
    return value;
}

std::uint8_t Deserializer::PeekByte() {
    const std::uint8_t value = ReadByte();
    Offset -= 8;
    return value;
}

}  // namespace Velmor::Serialization
