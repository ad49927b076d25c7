/*
 * Hashes names into 32-bit keys and turns lower-case names into member names. The arithmetic runs
 * on unsigned values, where overflow wraps by definition, and is cast to signed only at the end.
 */
#include "core/ExtendString.h"

#include <stdexcept>

#include "core/Utf16.h"

namespace Velmor {
namespace {

// Units at even positions feed h1 and those at odd positions h2, and a zero unit ends the hash
// early. For "a", h1 becomes (5381 * 33) ^ 97 = 177604 while h2 stays 5381.
template <typename Unit>
std::int32_t HashNet46(const Unit* units, std::size_t size) {
    std::uint32_t h1 = 5381;
    std::uint32_t h2 = 5381;
    for (std::size_t i = 0; i < size; i += 2) {
        const std::uint32_t first = static_cast<std::uint32_t>(units[i]);
        if (first == 0) {
            break;
        }
        h1 = (h1 * 33u) ^ first;
        if (i + 1 >= size) {
            break;
        }
        const std::uint32_t second = static_cast<std::uint32_t>(units[i + 1]);
        if (second == 0) {
            break;
        }
        h2 = (h2 * 33u) ^ second;
    }
    return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

}  // namespace

std::int32_t ExtendString::GetHashCodeNet46(std::u16string_view s) {
    return HashNet46(s.data(), s.size());
}

std::int32_t ExtendString::GetHashCodeNet46(std::string_view utf8) {
    // Field names are ASCII, where a byte is a UTF-16 unit; anything else is converted.
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return GetHashCodeNet46(ToUtf16(utf8));
        }
    }
    return HashNet46(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
}

std::int32_t ExtendString::GetHashCodeNet35(std::u16string_view s) {
    std::uint32_t h = 0;
    for (char16_t unit : s) {
        // "ab" gives 97 * 31 + 98 = 3105.
        h = h * 31u + unit;
    }
    return static_cast<std::int32_t>(h);
}

std::string ExtendString::ToCamelCase(std::string_view s) {
    if (s.empty()) {
        throw std::invalid_argument("ToCamelCase of an empty string");
    }
    std::string out(s);
    // Only a to z are changed, independent of the locale.
    if (out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

}  // namespace Velmor
