#pragma once

#include <vector>

#include "engine/graphics/GraphicsHandles.h"
#include "engine/graphics/Matrix4.h"
#include "engine/media/ModelData.h"

namespace Velmor::Engine {

class DrawList;
class IGraphicsDevice;

// A loaded model on the graphics device: its meshes and base-colour textures uploaded once, drawn
// with the nodes' current local values, so posing is changing Data().Nodes. Skinned meshes follow
// their bones; the others follow the node they hang on.
class ModelInstance {
public:
    ModelInstance(IGraphicsDevice& device, ModelData model);
    ~ModelInstance();
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    ModelData& Data() { return model; }
    const ModelData& Data() const { return model; }
    void Draw(DrawList& draw, const Matrix4& placement) const;

private:
    IGraphicsDevice& device;
    ModelData model;
    std::vector<MeshHandle> meshes;
    std::vector<TextureHandle> textures;  // by material; null for an untextured one
};

}  // namespace Velmor::Engine
