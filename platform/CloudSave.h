#pragma once

#include <cstdint>
#include <span>

namespace Velmor::Platform {

// The phone game service's cloud save. The desktop has no cloud: a committed save is announced in the
// log with its size and played time, so a developer sees every hand-off.
class CloudSave {
public:
    void Commit(std::span<const std::uint8_t> data, double playTimeSeconds) const;
};

}  // namespace Velmor::Platform
