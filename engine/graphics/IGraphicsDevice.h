#pragma once

#include "engine/graphics/DrawList.h"
#include "engine/graphics/GraphicsHandles.h"
#include "engine/graphics/ImageData.h"
#include "engine/graphics/MeshData.h"

namespace Velmor::Engine {

struct TextureOptions {
    // Linear filtering; false keeps hard texel edges (pixel art, glyph atlases drawn 1:1 may use either).
    bool Smooth = true;
    bool Repeat = false;
    bool Mipmaps = false;
};

// Where meshes and textures live and where a frame's draw list becomes pixels. The headless
// backend's device checks and counts resources but draws nothing; the window's device is OpenGL.
class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;

    // A null handle, with a log line, for data that cannot be uploaded.
    virtual MeshHandle CreateMesh(const MeshData& mesh) = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;
    virtual TextureHandle CreateTexture(const ImageData& image, const TextureOptions& options = {}) = 0;
    // Replaces the texture's pixels (the size may change); false for an unknown handle or a bad image.
    virtual bool UpdateTexture(TextureHandle texture, const ImageData& image) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    // Draws the frame into a target of width x height pixels.
    virtual void Render(const DrawList& frame, int width, int height) = 0;
    // The pixels of the last rendered frame, top row first; empty when the device keeps none.
    virtual ImageData ReadPixels() = 0;
};

// The headless device: resources are validated as the real device would, then only counted.
class NullGraphicsDevice final : public IGraphicsDevice {
public:
    MeshHandle CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshHandle mesh) override;
    TextureHandle CreateTexture(const ImageData& image, const TextureOptions& options = {}) override;
    bool UpdateTexture(TextureHandle texture, const ImageData& image) override;
    void DestroyTexture(TextureHandle texture) override;
    void Render(const DrawList& frame, int width, int height) override;
    ImageData ReadPixels() override { return {}; }

    int LiveMeshes() const { return liveMeshes; }
    int LiveTextures() const { return liveTextures; }
    int RenderedFrames() const { return renderedFrames; }

private:
    std::uint32_t nextId = 1;
    int liveMeshes = 0;
    int liveTextures = 0;
    int renderedFrames = 0;
};

}  // namespace Velmor::Engine
