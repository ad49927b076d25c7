/*
 * Checks a mesh before upload and returns the first problem found as text. The array sizes are
 * compared before the indices and positions are scanned, and the values of normals, texture
 * coordinates and bone data are not examined.
 */
#include "engine/graphics/MeshData.h"

#include <cmath>

namespace Velmor::Engine {

std::string MeshData::Problem() const {
    const std::size_t count = Positions.size();
    if (count == 0 || Indices.empty()) {
        return "no triangles";
    }
    if (Indices.size() % 3 != 0) {
        return "the index count is not a multiple of 3";
    }
    if (!Normals.empty() && Normals.size() != count) {
        return "the normal count differs from the position count";
    }
    if (!TexCoords.empty() && TexCoords.size() != count) {
        return "the texture coordinate count differs from the position count";
    }
    // Two empty arrays pass as an unskinned mesh.
    if (BoneIndices.size() != BoneWeights.size() || (!BoneIndices.empty() && BoneIndices.size() != count)) {
        return "bone indices and weights do not match the positions";
    }
    for (std::uint32_t index : Indices) {
        // Valid indices end at count - 1, so index 8 is refused in a mesh of 8 positions.
        if (index >= count) {
            return "index " + std::to_string(index) + " is past the " + std::to_string(count) + " positions";
        }
    }
    for (const Vector3& p : Positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return "a position is not finite";
        }
    }
    return {};
}

}  // namespace Velmor::Engine
