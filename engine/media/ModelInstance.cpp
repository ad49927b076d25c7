/*
 * Uploads a model's meshes and textures in the constructor, releases them in the destructor and,
 * for each Draw, computes the pose afresh from the nodes and records one call per mesh. The handle
 * lists run parallel to the model's lists, so meshes or materials must not be added or reordered
 * through Data() afterwards. The device is held by reference and has to outlive the instance.
 */
#include "engine/media/ModelInstance.h"

#include "engine/graphics/DrawList.h"
#include "engine/graphics/IGraphicsDevice.h"

namespace Velmor::Engine {

ModelInstance::ModelInstance(IGraphicsDevice& device, ModelData data)
    : device(device), model(std::move(data)) {
    for (const ModelMaterial& material : model.Materials) {
        // An untextured material still adds a handle, an empty one, so that a material's index
        // also finds its texture.
        textures.push_back(material.BaseTexture
                               ? device.CreateTexture(*material.BaseTexture, {true, true, true})
                               : TextureHandle{});
    }
    for (const ModelMesh& mesh : model.Meshes) {
        meshes.push_back(device.CreateMesh(mesh.Mesh));
    }
}

ModelInstance::~ModelInstance() {
    for (MeshHandle mesh : meshes) {
        device.DestroyMesh(mesh);
    }
    for (TextureHandle texture : textures) {
        device.DestroyTexture(texture);
    }
}

void ModelInstance::Draw(DrawList& draw, const Matrix4& placement) const {
    const std::vector<Matrix4> world = model.WorldMatrices();
    for (std::size_t i = 0; i < model.Meshes.size(); ++i) {
        const ModelMesh& mesh = model.Meshes[i];
        Material surface;
        if (mesh.Material >= 0 && static_cast<std::size_t>(mesh.Material) < model.Materials.size()) {
            const ModelMaterial& source = model.Materials[static_cast<std::size_t>(mesh.Material)];
            surface.BaseColor = source.BaseColor;
            surface.Texture = textures[static_cast<std::size_t>(mesh.Material)];
            surface.Transparent = source.Transparent;
        }
        if (mesh.Mesh.Skinned()) {
            // Skinned vertices are in the model's space; the bones carry them, not the mesh's own node.
            draw.DrawSkinnedMesh(meshes[i], surface, placement, model.BonePalette(mesh, world));
        } else {
            // Without a valid node the mesh is drawn at the placement itself.
            const bool hung = mesh.Node >= 0 && static_cast<std::size_t>(mesh.Node) < world.size();
            draw.DrawMesh(meshes[i], surface,
                          hung ? placement * world[static_cast<std::size_t>(mesh.Node)] : placement);
        }
    }
}

}  // namespace Velmor::Engine
