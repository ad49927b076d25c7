#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Velmor::Serialization {

// Reads the bit stream that Serializer writes. Every read checks the buffer first: a read
// that would run past the end throws SerializationError, leaves Offset where it was and
// never touches memory outside Bytes.
class Deserializer {
public:
    std::int32_t Offset = 0;
    std::span<const std::uint8_t> Bytes;

    Deserializer() = default;
    explicit Deserializer(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    void SetBytes(std::span<const std::uint8_t> bytes) {
        Bytes = bytes;
        Offset = 0;
    }
    // Bits between the cursor and the end of the buffer (0 when the cursor is outside it).
    std::int64_t BitsLeft() const {
        const std::int64_t total = static_cast<std::int64_t>(Bytes.size()) * 8;
        return Offset < 0 || Offset > total ? 0 : total - Offset;
    }

    std::uint8_t ReadBits(int count);
    std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadLittleEndian(1)); }
    bool ReadBool() { return ReadLittleEndian(1) != 0; }
    std::int16_t ReadShort() { return static_cast<std::int16_t>(ReadLittleEndian(2)); }
    char16_t ReadChar() { return static_cast<char16_t>(ReadLittleEndian(2)); }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadLittleEndian(4)); }
    std::int64_t ReadLong() { return static_cast<std::int64_t>(ReadLittleEndian(8)); }
    float ReadFloat();
    double ReadDouble();
    // nullopt for a missing string (negative count). The count is checked against the bits
    // left before anything is allocated.
    std::optional<std::string> ReadString();
    std::optional<std::u16string> ReadString16();

    std::int32_t PeekInt();
    std::uint8_t PeekByte();

private:
    std::uint64_t ReadLittleEndian(int byteCount) {
        CheckAvailable(byteCount * 8);
        const std::size_t i = static_cast<std::size_t>(Offset) / 8;
        const int s = Offset % 8;
        std::uint64_t value = 0;
        if (s == 0) {
            for (int k = 0; k < byteCount; ++k) {
                value |= static_cast<std::uint64_t>(Bytes[i + k]) << (8 * k);
            }
        } else {
            for (int k = 0; k < byteCount; ++k) {
                const unsigned b = (Bytes[i + k] >> s) | (static_cast<unsigned>(Bytes[i + k + 1]) << (8 - s));
                value |= static_cast<std::uint64_t>(b & 0xFFu) << (8 * k);
            }
        }
        Offset += byteCount * 8;
        return value;
    }
    void CheckAvailable(std::int64_t bits) const {
        if (Offset < 0 || bits > BitsLeft()) [[unlikely]] {
            ThrowPastEnd(bits);
        }
    }
    [[noreturn]] void ThrowPastEnd(std::int64_t bits) const;
    // The count of a string, checked against the bits left; negative for a missing string.
    std::int32_t ReadStringCount();
};

}  // namespace Velmor::Serialization
