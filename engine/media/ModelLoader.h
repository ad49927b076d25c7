#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/media/ModelData.h"

namespace Velmor::Engine {

// Models from glTF 2.0 files (.gltf with its buffers, or .glb) through Assimp: meshes (triangulated,
// at most four bone weights a vertex), the node hierarchy, skins, base colours and base-colour
// textures, embedded or in files beside the model.
class ModelLoader {
public:
    // Nothing, with the reason in error, for a missing or broken file or a model we cannot draw.
    static std::optional<ModelData> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace Velmor::Engine
