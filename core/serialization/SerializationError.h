#pragma once

#include <stdexcept>

namespace Velmor::Serialization {

// Raised by every binary reader and writer when data runs past its buffer or is damaged.
// Readers of outside bytes (packets, save files, replays) catch it at their boundary.
class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Velmor::Serialization
