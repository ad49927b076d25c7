#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmor {

struct ExtendString {
    // The 32-bit key of a field name in the tagged record format, over the name's UTF-16
    // units. Stored files depend on it, so it must never change.
    static std::int32_t GetHashCodeNet46(std::u16string_view s);
    static std::int32_t GetHashCodeNet46(std::string_view utf8);
    // h = h * 31 + unit over every unit, from 0.
    static std::int32_t GetHashCodeNet35(std::u16string_view s);
    // First character upper-cased, the rest unchanged ("epic" gives "Epic"); the lower-case
    // enumeration names of the back ends become member names this way. Throws on "".
    static std::string ToCamelCase(std::string_view s);
};

}  // namespace Velmor
