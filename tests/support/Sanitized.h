#pragma once

#include <cstdlib>
#include <string_view>

namespace Velmor::Testing {

// Whether the tests run under AddressSanitizer and UBSan (scripts/test sets VELMOR_SANITIZED=1
// there), where the long tests play fewer and shorter battles.
inline bool Sanitized() {
    const char* flag = std::getenv("VELMOR_SANITIZED");
    return flag != nullptr && *flag != '\0' && std::string_view(flag) != "0";
}

}  // namespace Velmor::Testing
