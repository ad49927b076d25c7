/*
 * Lets the engine run without drawing by handing out ids and keeping counts. Meshes and textures
 * draw their ids from one shared counter that starts at 1, because 0 means no resource.
 */
#include "engine/Logger.h"
#include "engine/graphics/IGraphicsDevice.h"

namespace Velmor::Engine {

MeshHandle NullGraphicsDevice::CreateMesh(const MeshData& mesh) {
    // A refused mesh uses up no id and leaves the live count alone.
    if (const std::string problem = mesh.Problem(); !problem.empty()) {
        Logger::Error("Mesh " + mesh.Name + " not created: " + problem);
        return {};
    }
    ++liveMeshes;
    return MeshHandle{nextId++};
}

// Ids are not tracked, so the count balances only when each created handle is destroyed once.
void NullGraphicsDevice::DestroyMesh(MeshHandle mesh) {
    if (mesh) {
        --liveMeshes;
    }
}

TextureHandle NullGraphicsDevice::CreateTexture(const ImageData& image, const TextureOptions&) {
    if (!image.Valid()) {
        Logger::Error("Texture not created: the image is empty or its pixels do not match its size");
        return {};
    }
    ++liveTextures;
    return TextureHandle{nextId++};
}

bool NullGraphicsDevice::UpdateTexture(TextureHandle texture, const ImageData& image) {
    return texture && image.Valid();
}

void NullGraphicsDevice::DestroyTexture(TextureHandle texture) {
    if (texture) {
        --liveTextures;
    }
}

void NullGraphicsDevice::Render(const DrawList&, int, int) {
    ++renderedFrames;
}

}  // namespace Velmor::Engine
