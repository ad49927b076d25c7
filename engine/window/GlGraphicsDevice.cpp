/*
 * Draws a DrawList with OpenGL 3.3 and owns the GL objects behind mesh and texture handles. The
 * constructor builds three programs (meshes, lines, 2D quads) and their shared buffers; the Create
 * methods fill maps from handle ids to GL objects. Render clears, uploads the shared uniform
 * block, then draws opaque meshes, transparent meshes, lines and quads in that order, each pass
 * relying on the GL state set just before it. It also records the size that ReadPixels uses later.
 * A current GL context is needed throughout, including in the destructor.
 */
#include "engine/window/GlGraphicsDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/Logger.h"

namespace Velmor::Engine {

namespace {

// The values every program reads, in std140 layout.
struct Globals {
    float ViewProjection[16];
    float CameraPosition[4];
    float LightDirection[4];
    float LightColor[4];
    float Ambient[4];
    float FogColor[4];
    float FogRange[4];  // start, end, on
};

// Compile puts this in front of every shader body, so a change here reaches all programs.
constexpr const char* GlobalsBlock = R"(
layout(std140) uniform Globals {
    mat4 uViewProjection;
    vec4 uCameraPosition;
    vec4 uLightDirection;
    vec4 uLightColor;
    vec4 uAmbient;
    vec4 uFogColor;
    vec4 uFogRange;
};
)";

// Skins a vertex when the draw has bones and the vertex has weight, then moves it to world space
// and on to clip space. Without the weight test, a vertex whose weights are all zero would
// collapse, as its skin matrix would be zero. Bone indices past the end are clamped to the last
// bone of the draw.
constexpr const char* MeshVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in uvec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform int uBoneCount;
uniform mat4 uBones[64];
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
mat4 Bone(uint index) {
    return uBones[min(int(index), uBoneCount - 1)];
}
void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uBoneCount > 0 && dot(aWeights, vec4(1.0)) > 0.0) {
        mat4 skin = aWeights.x * Bone(aBones.x) + aWeights.y * Bone(aBones.y) + aWeights.z * Bone(aBones.z) +
                    aWeights.w * Bone(aBones.w);
        local = skin * local;
        normal = mat3(skin) * normal;
    }
    vec4 world = uModel * local;
    vWorld = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Lights with one directional light plus ambient, unless unlit, and then blends towards the fog
// colour by distance from the camera. With fog from 10 to 50, a point 30 away keeps (50 - 30) /
// 40, half of its own colour. The small minimum in the divisor avoids dividing by zero when start
// and end are equal. Fog leaves alpha alone.
constexpr const char* MeshFragmentSource = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform int uUnlit;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 outColor;
vec3 Fogged(vec3 color) {
    if (uFogRange.z < 0.5) {
        return color;
    }
    float distance = length(vWorld - uCameraPosition.xyz);
    float clear = clamp((uFogRange.y - distance) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
    return mix(uFogColor.rgb, color, clear);
}
void main() {
    // A software renderer pays dearly for every texture fetch: untextured surfaces make none.
    vec4 base = uTextured != 0 ? uColor * texture(uTexture, vUv) : uColor;
    vec3 color = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -normalize(uLightDirection.xyz)), 0.0);
        color = base.rgb * (uAmbient.rgb + uLightColor.rgb * diffuse);
    }
    outColor = vec4(Fogged(color), base.a);
}
)";

constexpr const char* LineVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* LineFragmentSource = R"(
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
}
)";

// Maps pixels with the origin at the top left to clip space, where y points up. On an 800 by 600
// screen, (200, 150) becomes (-0.5, 0.5).
constexpr const char* UiVertexSource = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* UiFragmentSource = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = uTextured != 0 ? vColor * texture(uTexture, vUv) : vColor;
}
)";

// Puts the version line first, as GLSL demands, then the shared block and the body. A failed
// compile deletes the shader and throws with the driver's log.
unsigned int Compile(GLenum type, const char* body) {
    const std::string source = std::string("#version 330 core\n") + GlobalsBlock + body;
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("a shader does not compile: ") + log);
    }
    return shader;
}

unsigned int Link(const char* vertex, const char* fragment) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion here and goes away with the
    // program, so the program alone needs to be kept.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("a shader program does not link: ") + log);
    }
    // Ties the block to binding point 0, where the constructor and UploadGlobals attach the
    // buffer. The lookup finds nothing in a program where the block is not active.
    const GLuint block = glGetUniformBlockIndex(program, "Globals");
    if (block != GL_INVALID_INDEX) {
        glUniformBlockBinding(program, block, 0);
    }
    return program;
}

// One interleaved vertex as it lies in the vertex buffer. The attribute pointers in CreateMesh
// take their offsets and stride from this struct, and their types and component counts must follow
// any change to it.
struct MeshVertexData {
    float Position[3];
    float Normal[3];
    float Uv[2];
    std::uint8_t Bones[4];
    float Weights[4];
};

// The 3x3 matrix that carries normals: the inverse transpose of the model matrix's rotation and scale.
void NormalMatrix(const Matrix4& model, float out[9]) {
    // Plain model scaling would tilt normals under uneven scale: stretching x by 2 must halve a
    // normal's x, which the inverse transpose does. Length is not kept, so the fragment shader
    // normalises.
    const Matrix4 inverse = model.Inverse().Transposed();
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // Written column by column, the order glUniformMatrix3fv expects when it is told not
            // to transpose.
            out[column * 3 + row] = inverse.At(row, column);
        }
    }
}

void Copy(float* out, Vector3 v, float w) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

void Copy(float* out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

}  // namespace

GlGraphicsDevice::GlGraphicsDevice() {
    // Uniform locations belong to one linked program, so they are looked up once after linking and
    // kept for the draw calls.
    meshProgram.Id = Link(MeshVertexSource, MeshFragmentSource);
    meshProgram.Model = glGetUniformLocation(meshProgram.Id, "uModel");
    meshProgram.NormalMatrix = glGetUniformLocation(meshProgram.Id, "uNormalMatrix");
    meshProgram.BoneCount = glGetUniformLocation(meshProgram.Id, "uBoneCount");
    meshProgram.Bones = glGetUniformLocation(meshProgram.Id, "uBones");
    meshProgram.Color = glGetUniformLocation(meshProgram.Id, "uColor");
    meshProgram.Unlit = glGetUniformLocation(meshProgram.Id, "uUnlit");
    meshProgram.Texture = glGetUniformLocation(meshProgram.Id, "uTexture");
    meshProgram.Textured = glGetUniformLocation(meshProgram.Id, "uTextured");
    lineProgram = Link(LineVertexSource, LineFragmentSource);
    uiProgram = Link(UiVertexSource, UiFragmentSource);
    uiScreen = glGetUniformLocation(uiProgram, "uScreen");
    uiTextured = glGetUniformLocation(uiProgram, "uTextured");

    glGenBuffers(1, &globals);
    glBindBuffer(GL_UNIFORM_BUFFER, globals);
    // Reserves the space only; UploadGlobals fills it for each frame that is drawn.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Globals), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals);

    // One white texel stands in for handles that name no texture. Its id doubles as the sign for
    // "untextured" in DrawMeshes and DrawQuads, which then turn off the texture fetch.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them this texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    // The vertex array records the attribute layout and the buffer bound at the time of each
    // pointer call. DrawLines can therefore refill the buffer and bind only the vertex array to
    // draw.
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, Tint)));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Eight floats for each vertex: position at 0, texture coordinates at 2, colour at 4.
    // DrawQuads writes its vertices in this order.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

GlGraphicsDevice::~GlGraphicsDevice() {
    for (auto& [id, mesh] : meshes) {
        glDeleteVertexArrays(1, &mesh.Vao);
        glDeleteBuffers(1, &mesh.Vbo);
        glDeleteBuffers(1, &mesh.Ebo);
    }
    for (auto& [id, texture] : textures) {
        glDeleteTextures(1, &texture.Id);
    }
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &globals);
    glDeleteVertexArrays(1, &lineVao);
    glDeleteBuffers(1, &lineVbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteProgram(meshProgram.Id);
    glDeleteProgram(lineProgram);
    glDeleteProgram(uiProgram);
}

// Packs the separate arrays of the mesh into one interleaved buffer and records the layout in a
// vertex array. Data that reports a problem is logged and yields an empty handle, which the draw
// pass skips if no mesh has that id.
MeshHandle GlGraphicsDevice::CreateMesh(const MeshData& data) {
    if (const std::string problem = data.Problem(); !problem.empty()) {
        Logger::Error("Mesh " + data.Name + " not created: " + problem);
        return {};
    }
    std::vector<MeshVertexData> vertices(data.Positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        MeshVertexData& v = vertices[i];
        // Zeroes the vertex first, so absent texture coordinates stay at 0 and an unskinned mesh
        // keeps zero weights, which the vertex shader takes as "do not skin".
        v = MeshVertexData{};
        v.Position[0] = data.Positions[i].x;
        v.Position[1] = data.Positions[i].y;
        v.Position[2] = data.Positions[i].z;
        // A mesh without normals is lit as if every surface faced up the y axis.
        const Vector3 n = data.Normals.empty() ? Vector3{0, 1, 0} : data.Normals[i];
        v.Normal[0] = n.x;
        v.Normal[1] = n.y;
        v.Normal[2] = n.z;
        if (!data.TexCoords.empty()) {
            v.Uv[0] = data.TexCoords[i].x;
            v.Uv[1] = data.TexCoords[i].y;
        }
        if (data.Skinned()) {
            for (int k = 0; k < 4; ++k) {
                v.Bones[k] = data.BoneIndices[i][static_cast<std::size_t>(k)];
                v.Weights[k] = data.BoneWeights[i][static_cast<std::size_t>(k)];
            }
        }
    }
    Mesh mesh;
    glGenVertexArrays(1, &mesh.Vao);
    glGenBuffers(1, &mesh.Vbo);
    glGenBuffers(1, &mesh.Ebo);
    glBindVertexArray(mesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertexData)),
                 vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so this has to come while
    // mesh.Vao is bound; DrawMeshes relies on it and binds no index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.Indices.size() * sizeof(std::uint32_t)), data.Indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertexData);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertexData, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertexData, Normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertexData, Uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, stride,
                           reinterpret_cast<void*>(offsetof(MeshVertexData, Bones)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertexData, Weights)));
    // Unbinding keeps later buffer calls from altering this mesh's vertex array.
    glBindVertexArray(0);
    mesh.IndexCount = static_cast<int>(data.Indices.size());
    // Meshes and textures draw their ids from the same counter, so counting up gives a new object
    // a fresh id instead of one just destroyed.
    const MeshHandle handle{nextId++};
    meshes[handle.Id] = mesh;
    return handle;
}

// An unknown or already destroyed handle is ignored, so destroying twice does no harm.
void GlGraphicsDevice::DestroyMesh(MeshHandle handle) {
    const auto found = meshes.find(handle.Id);
    if (found == meshes.end()) {
        return;
    }
    glDeleteVertexArrays(1, &found->second.Vao);
    glDeleteBuffers(1, &found->second.Vbo);
    glDeleteBuffers(1, &found->second.Ebo);
    meshes.erase(found);
}

TextureHandle GlGraphicsDevice::CreateTexture(const ImageData& image, const TextureOptions& options) {
    if (!image.Valid()) {
        Logger::Error("Texture not created: the image is empty or its pixels do not match its size");
        return {};
    }
    Texture texture;
    texture.Options = options;
    glGenTextures(1, &texture.Id);
    const TextureHandle handle{nextId++};
    // The record has to be in the map before UpdateTexture, which finds it by handle and does the
    // actual upload.
    textures[handle.Id] = texture;
    UpdateTexture(handle, image);
    return handle;
}

// Replaces the pixels of a texture and reports false for an unknown handle or an invalid image.
// The options given at creation apply again on every update.
bool GlGraphicsDevice::UpdateTexture(TextureHandle handle, const ImageData& image) {
    const auto found = textures.find(handle.Id);
    if (found == textures.end() || !image.Valid()) {
        return false;
    }
    Texture& texture = found->second;
    glBindTexture(GL_TEXTURE_2D, texture.Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With an unchanged size the existing storage is overwritten; a new size allocates storage
    // again and is remembered for the next comparison.
    if (texture.Width == image.Width && texture.Height == image.Height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.Pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.Pixels.data());
        texture.Width = image.Width;
        texture.Height = image.Height;
    }
    const TextureOptions& options = texture.Options;
    const GLint magnify = options.Smooth ? GL_LINEAR : GL_NEAREST;
    // Only the minifying filter can use mipmaps; magnifying has just the smooth and the nearest
    // choice. Without mipmaps both use the same filter.
    const GLint minify =
        options.Mipmaps ? (options.Smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : magnify;
    const GLint wrap = options.Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Mipmaps are built from the base level, so they are rebuilt after each upload or distant
    // surfaces would show the old picture.
    if (options.Mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return true;
}

void GlGraphicsDevice::DestroyTexture(TextureHandle handle) {
    const auto found = textures.find(handle.Id);
    if (found == textures.end()) {
        return;
    }
    glDeleteTextures(1, &found->second.Id);
    textures.erase(found);
}

unsigned int GlGraphicsDevice::TextureId(TextureHandle handle) const {
    const auto found = textures.find(handle.Id);
    // Falls back to the white texture, so a surface with an unknown or destroyed texture is drawn
    // in its plain colour.
    return found == textures.end() ? whiteTexture : found->second.Id;
}

void GlGraphicsDevice::UploadGlobals(const DrawList& frame, int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // The matrix applies right to left: the view matrix takes world space to the camera, then the
    // projection takes it to clip space.
    const Matrix4 viewProjection = frame.View.Projection(aspect) * frame.View.View();
    const SceneLighting& light = frame.Lighting;
    Globals values{};
    std::copy(viewProjection.m.begin(), viewProjection.m.end(), values.ViewProjection);
    Copy(values.CameraPosition, frame.View.Position, 1.0f);
    Copy(values.LightDirection, light.LightDirection, 0.0f);
    const Color lit = light.LightColor;
    // Intensity is multiplied in here, so the shader needs no extra uniform; ambient light is not
    // scaled by it.
    Copy(values.LightColor, Color{lit.r * light.LightIntensity, lit.g * light.LightIntensity,
                                  lit.b * light.LightIntensity, 1.0f});
    Copy(values.Ambient, light.Ambient);
    Copy(values.FogColor, light.FogColor);
    values.FogRange[0] = light.FogStart;
    values.FogRange[1] = light.FogEnd;
    // The shader compares this flag with 0.5, as the block carries only floats.
    values.FogRange[2] = light.Fog ? 1.0f : 0.0f;
    glBindBuffer(GL_UNIFORM_BUFFER, globals);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Globals), &values);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals);
}

void GlGraphicsDevice::Render(const DrawList& frame, int width, int height) {
    // Counts and size are reset before the early return, so a frame without area reports no draw
    // calls and makes ReadPixels return an empty image.
    counts = {};
    lastWidth = width;
    lastHeight = height;
    if (width <= 0 || height <= 0) {
        return;
    }
    glViewport(0, 0, width, height);
    // Clearing obeys both the scissor rectangle and the depth mask. A clip left on would limit the
    // clear to part of the screen, and a masked depth buffer would keep the old depths.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const Color background = frame.View.Background;
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UploadGlobals(frame, width, height);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Opaque meshes come first and write depth, so the blended passes are hidden behind them where
    // they should be.
    DrawMeshes(frame, false);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces and lines still test against depth but do not write it, so one of them
    // cannot hide another drawn later.
    glDepthMask(GL_FALSE);
    DrawMeshes(frame, true);
    DrawLines(frame);
    glDepthMask(GL_TRUE);
    // The 2D layer covers the scene whatever its depth. Culling has to go too: the corners in
    // DrawQuads run clockwise on screen, which GL by default takes for a back face.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DrawQuads(frame, width, height);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Runs once for each kind of surface. The member transparentOrder holds the chosen draw indices in
// both passes, and reusing it saves an allocation per pass.
void GlGraphicsDevice::DrawMeshes(const DrawList& frame, bool transparent) {
    const auto draws = frame.Meshes();
    transparentOrder.clear();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        if (draws[i].Surface.Transparent == transparent) {
            transparentOrder.push_back(i);
        }
    }
    if (transparentOrder.empty()) {
        return;
    }
    if (transparent) {
        // Blending needs what is behind drawn first.
        const Vector3 eye = frame.View.Position;
        // Sorts from far to near by squared distance, which gives the same order without a square
        // root: distances 5 and 3 compare as 25 and 9, so the first is drawn first. Distance is
        // measured to the model's origin, not to its triangles. Equal distances keep the order of
        // the frame.
        std::stable_sort(transparentOrder.begin(), transparentOrder.end(), [&](std::size_t a, std::size_t b) {
            const Vector3 da = draws[a].Model.Translation() - eye;
            const Vector3 db = draws[b].Model.Translation() - eye;
            return da.Dot(da) > db.Dot(db);
        });
    }
    // Uniform calls write to the program in use, so this comes before them.
    glUseProgram(meshProgram.Id);
    glUniform1i(meshProgram.Texture, 0);
    glActiveTexture(GL_TEXTURE0);
    const auto bones = frame.Bones();
    for (std::size_t index : transparentOrder) {
        const MeshDraw& draw = draws[index];
        const auto found = meshes.find(draw.Mesh.Id);
        // A draw whose mesh has been destroyed, or was not created, is left out and not counted.
        if (found == meshes.end()) {
            continue;
        }
        float normal[9];
        NormalMatrix(draw.Model, normal);
        glUniformMatrix4fv(meshProgram.Model, 1, GL_FALSE, draw.Model.m.data());
        glUniformMatrix3fv(meshProgram.NormalMatrix, 1, GL_FALSE, normal);
        // A bone range that runs past the frame's list is not read; the mesh is then drawn without
        // skinning. The count is sent in either case, because uniforms keep their value from the
        // previous draw.
        const bool skinned = draw.BoneCount > 0 && draw.FirstBone + draw.BoneCount <= bones.size();
        glUniform1i(meshProgram.BoneCount, skinned ? static_cast<GLint>(draw.BoneCount) : 0);
        if (skinned) {
            glUniformMatrix4fv(meshProgram.Bones, static_cast<GLsizei>(draw.BoneCount), GL_FALSE,
                               bones[draw.FirstBone].m.data());
        }
        const Color c = draw.Surface.BaseColor;
        glUniform4f(meshProgram.Color, c.r, c.g, c.b, c.a);
        glUniform1i(meshProgram.Unlit, draw.Surface.Unlit ? 1 : 0);
        const unsigned int texture = TextureId(draw.Surface.Texture);
        // The texture is bound even when the shader does not fetch from it; this flag alone
        // decides.
        glUniform1i(meshProgram.Textured, texture != whiteTexture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(found->second.Vao);
        glDrawElements(GL_TRIANGLES, found->second.IndexCount, GL_UNSIGNED_INT, nullptr);
        ++counts.DrawCalls;
        counts.Triangles += found->second.IndexCount / 3;
    }
}

void GlGraphicsDevice::DrawLines(const DrawList& frame) {
    const auto lines = frame.Lines();
    if (lines.empty()) {
        return;
    }
    glUseProgram(lineProgram);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    // Allocates the buffer contents anew each frame, so the driver need not wait for a draw that
    // still reads the old ones.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_STREAM_DRAW);
    // Two successive vertices make one line, and the count is in vertices.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    ++counts.DrawCalls;
}

void GlGraphicsDevice::DrawQuads(const DrawList& frame, int width, int height) {
    const auto quads = frame.Quads();
    if (quads.empty()) {
        return;
    }
    uiVertices.clear();
    // Six vertices of eight floats for each quad, so the inserts below do not reallocate.
    uiVertices.reserve(quads.size() * 6 * 8);
    for (const UiQuad& q : quads) {
        const float x0 = q.Area.X;
        const float y0 = q.Area.Y;
        const float x1 = q.Area.Right();
        const float y1 = q.Area.Bottom();
        const float u0 = q.Uv.X;
        const float v0 = q.Uv.Y;
        const float u1 = q.Uv.Right();
        const float v1 = q.Uv.Bottom();
        // Two triangles share the diagonal from the top left to the bottom right corner; each row
        // holds x, y, u and v.
        const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                     {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
        for (const auto& c : corners) {
            uiVertices.insert(uiVertices.end(),
                              {c[0], c[1], c[2], c[3], q.Tint.r, q.Tint.g, q.Tint.b, q.Tint.a});
        }
    }
    glUseProgram(uiProgram);
    glUniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
    // This program's sampler is left at its initial value 0, which is texture unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(float)),
                 uiVertices.data(), GL_STREAM_DRAW);
    // One draw call for each stretch of quads with the same texture and clip.
    std::size_t start = 0;
    // Only neighbouring quads are joined, because later quads must cover earlier ones. Textures A,
    // A, B, A give three draw calls, not two.
    while (start < quads.size()) {
        std::size_t end = start + 1;
        while (end < quads.size() && quads[end].Texture == quads[start].Texture &&
               quads[end].Clip == quads[start].Clip) {
            ++end;
        }
        if (const auto& clip = quads[start].Clip) {
            glEnable(GL_SCISSOR_TEST);
            // GL counts rows from the bottom.
            const int x = static_cast<int>(clip->X);
            const int y = static_cast<int>(clip->Y);
            const int w = static_cast<int>(clip->Width);
            const int h = static_cast<int>(clip->Height);
            // In a window 600 high, a clip at y 100 with height 50 starts at row 600 - 150 = 450
            // from the bottom. Negative sizes become 0, since GL rejects them, and a clip of size
            // 0 hides its quads.
            glScissor(x, height - (y + h), std::max(w, 0), std::max(h, 0));
        } else {
            // Switches off a clip that the previous stretch may have set.
            glDisable(GL_SCISSOR_TEST);
        }
        const unsigned int texture = TextureId(quads[start].Texture);
        glUniform1i(uiTextured, texture != whiteTexture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The whole frame's vertices are in one buffer, so a stretch is picked by its first
        // vertex: quads 2 to 4 start at vertex 12 and take 18.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((end - start) * 6));
        ++counts.DrawCalls;
        start = end;
    }
}

// Reads the back buffer at the size of the last Render. It belongs after Render and before the
// buffers are swapped, as the back buffer's contents are undefined after a swap.
ImageData GlGraphicsDevice::ReadPixels() {
    if (lastWidth <= 0 || lastHeight <= 0) {
        return {};
    }
    ImageData image(lastWidth, lastHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    std::vector<std::uint8_t> rows(image.Pixels.size());
    glReadPixels(0, 0, lastWidth, lastHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    const std::size_t stride = static_cast<std::size_t>(lastWidth) * 4;
    for (int y = 0; y < lastHeight; ++y) {
        // Flips the picture by copying whole rows: with three rows, the top row of the image comes
        // from GL's row 2.
        std::copy_n(rows.data() + static_cast<std::size_t>(lastHeight - 1 - y) * stride, stride,
                    image.Pixels.data() + static_cast<std::size_t>(y) * stride);
    }
    // Blending also changes the alpha in the framebuffer, so every pixel is made opaque for the
    // resulting image.
    for (std::size_t i = 3; i < image.Pixels.size(); i += 4) {
        image.Pixels[i] = 255;
    }
    return image;
}

}  // namespace Velmor::Engine
