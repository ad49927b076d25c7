#pragma once

#include "engine/graphics/MeshData.h"

namespace Velmor::Engine::Primitives {

// Unit shapes centred on the origin, with normals and texture coordinates; scale them by the model matrix.
// A cube of side 1.
MeshData Cube();
// A sphere of radius 1.
MeshData Sphere(int rings = 12, int segments = 24);
// A flat disc of radius 1 in the XZ plane, facing +Y.
MeshData Disc(int segments = 48);

}  // namespace Velmor::Engine::Primitives
