#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vector2f.h"
#include "engine/Vector3.h"

namespace Velmor::Engine {

// A triangle mesh as the CPU holds it before upload. Normals and texture coordinates are optional
// (empty, or one per position); a skinned mesh has four bone indices and weights per position.
struct MeshData {
    std::string Name;
    std::vector<Vector3> Positions;
    std::vector<Vector3> Normals;
    std::vector<Vector2f> TexCoords;
    std::vector<std::array<std::uint8_t, 4>> BoneIndices;
    std::vector<std::array<float, 4>> BoneWeights;
    std::vector<std::uint32_t> Indices;

    bool Skinned() const { return !BoneIndices.empty(); }
    // Empty when the mesh can be uploaded, else what is wrong with it.
    std::string Problem() const;
};

}  // namespace Velmor::Engine
