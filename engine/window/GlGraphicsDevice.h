#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/graphics/IGraphicsDevice.h"

namespace Velmor::Engine {

// Draws a frame with OpenGL 3.3 core: opaque meshes, then transparent ones farthest first, then the
// debug lines, then the 2D layer. The camera, the light and the fog are one uniform block that every
// program shares. Needs the window's context current on this thread for its whole life.
class GlGraphicsDevice final : public IGraphicsDevice {
public:
    // Throws std::runtime_error when a shader does not build (a driver without GL 3.3).
    GlGraphicsDevice();
    ~GlGraphicsDevice() override;
    GlGraphicsDevice(const GlGraphicsDevice&) = delete;
    GlGraphicsDevice& operator=(const GlGraphicsDevice&) = delete;

    MeshHandle CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshHandle mesh) override;
    TextureHandle CreateTexture(const ImageData& image, const TextureOptions& options = {}) override;
    bool UpdateTexture(TextureHandle texture, const ImageData& image) override;
    void DestroyTexture(TextureHandle texture) override;
    void Render(const DrawList& frame, int width, int height) override;
    // The back buffer as the last Render left it (before the frame is shown), alpha made opaque.
    ImageData ReadPixels() override;

    struct FrameCounts {
        int DrawCalls = 0;
        int Triangles = 0;
    };
    const FrameCounts& LastFrame() const { return counts; }

private:
    struct Mesh {
        unsigned int Vao = 0;
        unsigned int Vbo = 0;
        unsigned int Ebo = 0;
        int IndexCount = 0;
    };
    struct Texture {
        unsigned int Id = 0;
        int Width = 0;
        int Height = 0;
        TextureOptions Options;
    };
    struct MeshProgram {
        unsigned int Id = 0;
        int Model = -1;
        int NormalMatrix = -1;
        int BoneCount = -1;
        int Bones = -1;
        int Color = -1;
        int Unlit = -1;
        int Texture = -1;
        int Textured = -1;
    };

    void UploadGlobals(const DrawList& frame, int width, int height);
    void DrawMeshes(const DrawList& frame, bool transparent);
    void DrawLines(const DrawList& frame);
    void DrawQuads(const DrawList& frame, int width, int height);
    unsigned int TextureId(TextureHandle texture) const;

    MeshProgram meshProgram;
    unsigned int lineProgram = 0;
    unsigned int uiProgram = 0;
    int uiScreen = -1;
    int uiTextured = -1;
    unsigned int globals = 0;
    unsigned int whiteTexture = 0;
    unsigned int lineVao = 0;
    unsigned int lineVbo = 0;
    unsigned int uiVao = 0;
    unsigned int uiVbo = 0;
    std::uint32_t nextId = 1;
    std::map<std::uint32_t, Mesh> meshes;
    std::map<std::uint32_t, Texture> textures;
    int lastWidth = 0;
    int lastHeight = 0;
    FrameCounts counts;
    std::vector<float> uiVertices;
    std::vector<std::size_t> transparentOrder;
};

}  // namespace Velmor::Engine
