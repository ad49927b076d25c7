#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/GraphicsHandles.h"

namespace Velmor::Engine {

// How a mesh's surface looks: a colour times an optional texture, lit by the scene's light unless
// unlit. Transparent surfaces are drawn after the opaque ones, farthest first, blended by alpha.
struct Material {
    Color BaseColor = Color::White();
    TextureHandle Texture;
    bool Transparent = false;
    bool Unlit = false;
    bool operator==(const Material&) const = default;
};

}  // namespace Velmor::Engine
