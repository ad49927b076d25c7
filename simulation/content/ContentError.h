#pragma once

#include <stdexcept>

namespace Velmor {

// Content that cannot be read or would fail in a battle; the message names the file and the fault.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Velmor
