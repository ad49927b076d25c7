#pragma once

#include <cstdint>

namespace Velmor::Engine {

// Resources live in the graphics device; the rest of the engine holds these small ids. Id 0 is none.
struct MeshHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const MeshHandle&) const = default;
};

struct TextureHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

}  // namespace Velmor::Engine
