#pragma once

#include <string>
#include <string_view>

namespace Velmor {

// The binary forms carry strings as UTF-16 code units while the rest of the system keeps
// UTF-8. Malformed input (bad UTF-8 sequences, lone surrogates) becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

}  // namespace Velmor
