#pragma once

#include <string>
#include <string_view>

namespace Velmor::Engine {

// The qualified C++ name of a type, taken from the compiler's function signature text.
template <class T>
constexpr std::string_view TypeName() {
    std::string_view text = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    auto begin = text.find(marker);
    if (begin == std::string_view::npos) {
        return "unknown";
    }
    begin += marker.size();
    auto end = text.find_first_of(";]", begin);
    return text.substr(begin, end - begin);
}

}  // namespace Velmor::Engine
