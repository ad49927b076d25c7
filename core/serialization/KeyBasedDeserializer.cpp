/*
 * Turns a tagged block into a sorted index of key and bit offset, then answers reads by name
 * through it. The constructor walks the entries once, and each read hashes its name, finds the
 * offset and moves the shared cursor there before taking the payload. Because that cursor is
 * shared with the caller and with nested readers, its position after a read means little;
 * FinalOffset tells where the block ends.
 */
#include "core/serialization/KeyBasedDeserializer.h"

#include <algorithm>

#include "core/ExtendString.h"
#include "core/Log.h"

namespace Velmor::Serialization {
namespace {

[[noreturn]] void Damaged(const std::string& what, std::int32_t at) {
    throw SerializationError("damaged tagged block: " + what + " at bit " + std::to_string(at));
}

}  // namespace

KeyBasedDeserializer::KeyBasedDeserializer(Deserializer& deserializer) : deserializer(deserializer) {
    const std::int32_t startOffset = deserializer.Offset;
    FinalOffset = startOffset;
    blockEnd = startOffset;
    // With no room for a length the block counts as empty: the index stays empty, FinalOffset
    // stays at the start and every read gives its default.
    if (deserializer.BitsLeft() < 32 || startOffset < 0) {
        return;
    }
    const std::int32_t total = deserializer.ReadInt();
    // The length counts its own 32 bits, which ReadInt has already consumed, hence the 32 added
    // back to what is left. A block with no entries has length 32.
    if (total < 32 || total > deserializer.BitsLeft() + 32) {
        Damaged("block length " + std::to_string(total), startOffset);
    }
    blockEnd = startOffset + total;
    // Every entry takes at least 64 bits, which bounds the index without a second pass.
    positions.reserve(static_cast<std::size_t>(total / 64));
    std::int32_t offset = deserializer.Offset;
    while (offset < blockEnd) {
        if (blockEnd - offset < 64) {
            Damaged("entry header cut off", offset);
        }
        const std::int32_t key = deserializer.ReadInt();
        // Offsets point at the length, not the key. For a block at bit 0 holding one int, the key
        // is at 32, the length (64) at 64 and the payload at 96; 64 + 64 = 128 is both the next
        // entry and the block's end.
        const std::int32_t lengthAt = deserializer.Offset;
        const std::int32_t length = deserializer.ReadInt();
        if (length < 32 || length > blockEnd - lengthAt) {
            Damaged("entry length " + std::to_string(length), lengthAt);
        }
        positions.emplace_back(key, lengthAt);
        offset = lengthAt + length;
        deserializer.Offset = offset;
    }
    // Sorting serves the binary search in FieldPosition and puts equal keys side by side for the
    // duplicate check. Two names in one record whose hashes collide are therefore rejected here
    // too.
    std::sort(positions.begin(), positions.end());
    const auto duplicate = std::adjacent_find(
        positions.begin(), positions.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    if (duplicate != positions.end()) {
        Damaged("duplicate key " + std::to_string(duplicate->first), duplicate->second);
    }
    FinalOffset = offset;
}

std::int32_t KeyBasedDeserializer::FieldPosition(std::string_view name) const {
    const std::int32_t key = ExtendString::GetHashCodeNet46(name);
    // INT32_MIN sorts before every stored offset, so the search lands on the entry with this key
    // if there is one.
    const auto it = std::lower_bound(positions.begin(), positions.end(), std::pair{key, INT32_MIN});
    if (it == positions.end() || it->first != key) {
        return -1;
    }
    return it->second;
}

// Leaves the cursor on the length field, so SeekToCount has to set it again before reading on.
std::int32_t KeyBasedDeserializer::EntryEnd(std::int32_t position) {
    deserializer.Offset = position;
    return position + deserializer.PeekInt();
}

bool KeyBasedDeserializer::SeekToScalar(std::string_view name, int payloadBits) {
    const std::int32_t position = FieldPosition(name);
    if (position < 0) {
        return false;
    }
    deserializer.Offset = position;
    const std::int32_t length = deserializer.ReadInt();
    if (length != payloadBits + 32) {
        // Kept readable for older writers; the payload is still read from where it starts.
        Log::Error("KeyBasedDeserializer.ReadInt with incorrect length");
    }
    return true;
}

std::int32_t KeyBasedDeserializer::SeekToCount(std::string_view name, int elementBits) {
    const std::int32_t position = FieldPosition(name);
    if (position < 0) {
        return -1;
    }
    const std::int32_t end = EntryEnd(position);
    deserializer.Offset = position + 32;
    if (end - deserializer.Offset < 32) {
        Damaged("count missing", deserializer.Offset);
    }
    const std::int32_t count = deserializer.ReadInt();
    // The product is taken in 64 bits: a count of 134217728 with 32-bit elements would wrap to 0
    // in 32 bits and pass. The check also comes before callers size their vectors from the count.
    if (count < 0 || static_cast<std::int64_t>(count) * elementBits > end - deserializer.Offset) {
        Damaged("count " + std::to_string(count), position);
    }
    return count;
}

std::int32_t KeyBasedDeserializer::ReadInt(std::string_view name, std::int32_t defaultValue) {
    return SeekToScalar(name, 32) ? deserializer.ReadInt() : defaultValue;
}

std::uint8_t KeyBasedDeserializer::ReadByte(std::string_view name, std::uint8_t defaultValue) {
    return SeekToScalar(name, 8) ? deserializer.ReadByte() : defaultValue;
}

bool KeyBasedDeserializer::ReadBool(std::string_view name, bool defaultValue) {
    return SeekToScalar(name, 8) ? deserializer.ReadBool() : defaultValue;
}

std::int64_t KeyBasedDeserializer::ReadLong(std::string_view name, std::int64_t defaultValue) {
    return SeekToScalar(name, 64) ? deserializer.ReadLong() : defaultValue;
}

float KeyBasedDeserializer::ReadFloat(std::string_view name, float defaultValue) {
    return SeekToScalar(name, 32) ? deserializer.ReadFloat() : defaultValue;
}

double KeyBasedDeserializer::ReadDouble(std::string_view name, double defaultValue) {
    return SeekToScalar(name, 64) ? deserializer.ReadDouble() : defaultValue;
}

Vector2 KeyBasedDeserializer::ReadVector2(std::string_view name, Vector2 defaultValue) {
    if (!SeekToScalar(name, 64)) {
        return defaultValue;
    }
    const float x = deserializer.ReadFloat();
    const float y = deserializer.ReadFloat();
    return {x, y};
}

DateTime KeyBasedDeserializer::ReadDateTime(std::string_view name, DateTime defaultValue) {
    if (!SeekToScalar(name, 64)) {
        return defaultValue;
    }
    return DateTime(deserializer.ReadLong(), DateTime::Kind::Unspecified);
}

std::optional<std::string> KeyBasedDeserializer::ReadString(std::string_view name,
                                                            std::optional<std::string> defaultValue) {
    const std::int32_t position = FieldPosition(name);
    if (position < 0) {
        return defaultValue;
    }
    // Steps over the entry length to the string itself. The default stands in only for an absent
    // key; a stored string is returned as read.
    deserializer.Offset = position + 32;
    return deserializer.ReadString();
}

std::vector<bool> KeyBasedDeserializer::ReadBoolList(std::string_view name) {
    // An absent key and a stored empty list both come back as an empty vector.
    const std::int32_t count = SeekToCount(name, 8);
    std::vector<bool> values;
    if (count < 0) {
        return values;
    }
    values.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        values.push_back(deserializer.ReadBool());
    }
    return values;
}

std::vector<std::int32_t> KeyBasedDeserializer::ReadIntArray(std::string_view name, int minSize) {
    const std::int32_t count = SeekToCount(name, 32);
    // An absent key gives count -1, so the 0 keeps the size valid and the loop below does not run.
    // Two stored values with minSize 4 give those two followed by two zeros.
    std::vector<std::int32_t> values(static_cast<std::size_t>(std::max({count, minSize, 0})), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        values[static_cast<std::size_t>(i)] = deserializer.ReadInt();
    }
    return values;
}

std::vector<std::optional<std::string>> KeyBasedDeserializer::ReadStringArray(std::string_view name,
                                                                              int minSize) {
    // 32 bits is the least a string can take: its unit count alone, as for a missing or empty one.
    const std::int32_t count = SeekToCount(name, 32);
    std::vector<std::optional<std::string>> values(static_cast<std::size_t>(std::max({count, minSize, 0})));
    for (std::int32_t i = 0; i < count; ++i) {
        values[static_cast<std::size_t>(i)] = deserializer.ReadString();
    }
    return values;
}

}  // namespace Velmor::Serialization
