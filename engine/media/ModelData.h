#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/ImageData.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/MeshData.h"

namespace Velmor::Engine {

// One node of a model's hierarchy (the skeleton's bones are nodes too), placed relative to its parent.
struct ModelNode {
    std::string Name;
    int Parent = -1;
    Vector3 Position;
    Quaternion Rotation;
    Vector3 Scale = Vector3::One();

    Matrix4 Local() const { return Matrix4::TRS(Position, Rotation, Scale); }
};

struct ModelMaterial {
    std::string Name;
    Color BaseColor = Color::White();
    std::optional<ImageData> BaseTexture;
    bool Transparent = false;
};

struct ModelMesh {
    MeshData Mesh;
    int Material = -1;
    // The node the mesh hangs on (unskinned meshes follow it).
    int Node = -1;
    // Skinned meshes: the node of each bone index and the matrix that takes a vertex from the model
    // into that bone's space at bind time.
    std::vector<int> BoneNodes;
    std::vector<Matrix4> InverseBindMatrices;
};

// A model as loaded from a file, before anything goes to the graphics device. Nodes come parents
// first, so a pose can be computed in one pass.
struct ModelData {
    std::vector<ModelNode> Nodes;
    std::vector<ModelMesh> Meshes;
    std::vector<ModelMaterial> Materials;

    // -1 when no node has that name.
    int FindNode(std::string_view name) const;
    // Every node's placement in model space for the nodes' current local values.
    std::vector<Matrix4> WorldMatrices() const;
    // The bone matrices a skinned mesh is drawn with, from the world matrices of a pose.
    std::vector<Matrix4> BonePalette(const ModelMesh& mesh, const std::vector<Matrix4>& world) const;
};

}  // namespace Velmor::Engine
