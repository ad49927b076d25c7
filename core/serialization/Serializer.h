#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Velmor::Serialization {

// Writes a stream of bits, least significant bit first, into a buffer the caller owns.
// Multi-byte values come out little-endian; nothing is aligned or padded. A write that
// would run past the buffer throws SerializationError and writes nothing.
class Serializer {
public:
    // The cursor in bits from the start of Bytes; callers may move it (the tagged format
    // patches lengths behind the cursor).
    std::int32_t Offset = 0;
    std::span<std::uint8_t> Bytes;

    Serializer() = default;
    explicit Serializer(std::span<std::uint8_t> bytes) : Bytes(bytes) {}

    void SetBytes(std::span<std::uint8_t> bytes) {
        Bytes = bytes;
        Offset = 0;
    }
    void Reset() { Offset = 0; }
    // Bytes in use: Offset / 8 rounded up.
    std::int32_t Size() const { return (Offset + 7) / 8; }

    // The low `count` bits of value (count 1 to 8). The rest of the current byte above the
    // cursor and, when the value spills over, the whole next byte are replaced.
    void WriteBits(std::uint8_t value, int count);
    void WriteByte(std::uint8_t value) { WriteLittleEndian(value, 1); }
    void AddByte(std::uint8_t value) { WriteLittleEndian(value, 1); }
    void AddBool(bool value) { WriteLittleEndian(value ? 1 : 0, 1); }
    void AddShort(std::int16_t value) { WriteLittleEndian(static_cast<std::uint16_t>(value), 2); }
    void AddChar(char16_t value) { WriteLittleEndian(value, 2); }
    void AddInt(std::int32_t value) { WriteLittleEndian(static_cast<std::uint32_t>(value), 4); }
    void AddLong(std::int64_t value) { WriteLittleEndian(static_cast<std::uint64_t>(value), 8); }
    void AddFloat(float value);
    void AddDouble(double value);
    // A UTF-8 string written as its UTF-16 units; nullopt is the missing string (count -1).
    void AddString(const std::optional<std::string>& value);
    void AddString16(std::optional<std::u16string_view> value);

    // Bits this string takes in its binary form.
    static std::int32_t StringBits(const std::optional<std::string>& value);

private:
    void WriteLittleEndian(std::uint64_t value, int byteCount) {
        CheckRoom(byteCount * 8);
        std::size_t i = static_cast<std::size_t>(Offset) / 8;
        const int s = Offset % 8;
        if (s == 0) {
            for (int k = 0; k < byteCount; ++k, value >>= 8) {
                Bytes[i + k] = static_cast<std::uint8_t>(value);
            }
        } else {
            // As WriteBits(b, 8) per byte: keep the bits below the cursor, replace the next byte.
            const auto keep = static_cast<std::uint8_t>((1u << s) - 1u);
            for (int k = 0; k < byteCount; ++k, ++i, value >>= 8) {
                const auto b = static_cast<std::uint8_t>(value);
                Bytes[i] = static_cast<std::uint8_t>((Bytes[i] & keep) | (b << s));
                Bytes[i + 1] = static_cast<std::uint8_t>(b >> (8 - s));
            }
        }
        Offset += byteCount * 8;
    }
    void CheckRoom(std::int64_t bits) const {
        if (Offset < 0 || static_cast<std::int64_t>(Offset) + bits >
                              static_cast<std::int64_t>(Bytes.size()) * 8) [[unlikely]] {
            ThrowNoRoom(bits);
        }
    }
    [[noreturn]] void ThrowNoRoom(std::int64_t bits) const;
};

}  // namespace Velmor::Serialization
