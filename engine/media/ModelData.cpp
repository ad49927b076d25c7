/*
 * Computes a model's pose on the CPU: WorldMatrices chains each node's local matrix onto its
 * parent's, and BonePalette combines that result with a mesh's bind matrices for skinning.
 */
#include "engine/media/ModelData.h"

namespace Velmor::Engine {

int ModelData::FindNode(std::string_view name) const {
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        if (Nodes[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<Matrix4> ModelData::WorldMatrices() const {
    std::vector<Matrix4> world(Nodes.size());
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        const int parent = Nodes[i].Parent;
        const Matrix4 local = Nodes[i].Local();
        // The loader puts parents first; a bad parent index is taken as a root rather than read out of range.
        world[i] = parent >= 0 && static_cast<std::size_t>(parent) < i
                       ? world[static_cast<std::size_t>(parent)] * local
                       : local;
    }
    return world;
}

std::vector<Matrix4> ModelData::BonePalette(const ModelMesh& mesh, const std::vector<Matrix4>& world) const {
    std::vector<Matrix4> palette(mesh.BoneNodes.size());
    for (std::size_t i = 0; i < mesh.BoneNodes.size(); ++i) {
        const int node = mesh.BoneNodes[i];
        if (node >= 0 && static_cast<std::size_t>(node) < world.size() &&
            i < mesh.InverseBindMatrices.size()) {
            // The inverse bind matrix acts first, taking a vertex into the bone's space, and the
            // bone's world matrix then places it in the pose. A bone whose node is -1 keeps the
            // default matrix, so the palette still matches the bone indices.
            palette[i] = world[static_cast<std::size_t>(node)] * mesh.InverseBindMatrices[i];
        }
    }
    return palette;
}

}  // namespace Velmor::Engine
