/*
 * Reads a model file through Assimp and copies what is drawn from it into a ModelData that no
 * longer depends on Assimp's scene. Load goes through the materials first, then the node tree,
 * then the meshes, because a mesh refers to materials by index and to bones by node name. A
 * texture that cannot be loaded only costs a warning, whereas too many bones, a mesh that fails
 * its check or a model without triangles makes the whole load fail.
 */
#include "engine/media/ModelLoader.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <functional>
#include <map>

#include "engine/Logger.h"
#include "engine/graphics/DrawList.h"
#include "engine/media/ImageFile.h"

namespace Velmor::Engine {

namespace {

// Assimp's matrices are row-major.
Matrix4 FromAssimp(const aiMatrix4x4& a) {
    // Copying through At keeps this apart from how Matrix4 stores its elements: b4, the y of a
    // translation, lands at row 1, column 3.
    Matrix4 m;
    const float rows[4][4] = {{a.a1, a.a2, a.a3, a.a4},
                              {a.b1, a.b2, a.b3, a.b4},
                              {a.c1, a.c2, a.c3, a.c4},
                              {a.d1, a.d2, a.d3, a.d4}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            m.At(row, column) = rows[row][column];
        }
    }
    return m;
}

// A texture path of the model, which must stay inside the model's folder.
std::optional<std::filesystem::path> InsideFolder(const std::filesystem::path& folder,
                                                  const std::string& name) {
    const std::filesystem::path relative(name);
    if (relative.is_absolute() || relative.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path joined = (folder / relative).lexically_normal();
    const std::filesystem::path base = folder.lexically_normal();
    // Both paths are normalised and compared part by part. With the folder models/car,
    // ../car/skin.png becomes models/car/skin.png and is accepted; ../car2/skin.png becomes
    // models/car2/skin.png, which differs at the second part and is refused, though as plain text
    // it begins with the folder.
    const auto [end, inner] = std::mismatch(base.begin(), base.end(), joined.begin(), joined.end());
    (void)inner;
    if (end != base.end()) {
        return std::nullopt;
    }
    return joined;
}

std::optional<ImageData> LoadTexture(const aiScene& scene, const std::filesystem::path& folder,
                                     const aiString& path, std::string& error) {
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str())) {
        // Assimp marks a still compressed texture, such as a PNG, by height 0; mWidth is then its
        // length in bytes.
        if (embedded->mHeight == 0) {
            return ImageFile::LoadBytes(
                {reinterpret_cast<const std::uint8_t*>(embedded->pcData), embedded->mWidth}, error);
        }
        ImageData image;
        image.Width = static_cast<int>(embedded->mWidth);
        image.Height = static_cast<int>(embedded->mHeight);
        const std::size_t texels =
            static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
        image.Pixels.reserve(texels * 4);
        // aiTexel keeps its bytes in another order, so the channels are copied one by one into
        // RGBA.
        for (std::size_t i = 0; i < texels; ++i) {
            const aiTexel& t = embedded->pcData[i];
            image.Pixels.insert(image.Pixels.end(), {t.r, t.g, t.b, t.a});
        }
        return image;
    }
    const auto file = InsideFolder(folder, path.C_Str());
    if (!file) {
        error = std::string("the texture ") + path.C_Str() + " is outside the model's folder";
        return std::nullopt;
    }
    return ImageFile::Load(*file, error);
}

}  // namespace

std::optional<ModelData> ModelLoader::Load(const std::filesystem::path& file, std::string& error) {
    // The importer owns the scene, so everything kept has to be copied out before this function
    // returns.
    Assimp::Importer importer;
    // Triangulation and sorting by primitive type leave meshes of a single kind, which the
    // triangle test below relies on; limiting the weights leaves at most four bones a vertex, the
    // number of slots filled further down.
    const aiScene* scene =
        importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                             aiProcess_GenSmoothNormals | aiProcess_LimitBoneWeights |
                                             aiProcess_ValidateDataStructure | aiProcess_SortByPType);
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
        error = file.string() + ": " + importer.GetErrorString();
        return std::nullopt;
    }
    ModelData model;
    const std::filesystem::path folder = file.parent_path();

    for (unsigned int i = 0; i < scene->mNumMaterials; ++i) {
        const aiMaterial& source = *scene->mMaterials[i];
        ModelMaterial material;
        material.Name = source.GetName().C_Str();
        aiColor4D color(1.0f, 1.0f, 1.0f, 1.0f);
        // A failed Get leaves color as it was, so a material with neither key stays white.
        if (source.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS) {
            source.Get(AI_MATKEY_COLOR_DIFFUSE, color);
        }
        material.BaseColor = {color.r, color.g, color.b, color.a};
        float opacity = 1.0f;
        source.Get(AI_MATKEY_OPACITY, opacity);
        material.Transparent = color.a < 1.0f || opacity < 1.0f;
        aiString texture;
        if (source.GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS ||
            source.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
            // A string of its own keeps a texture's failure out of error, as the load goes on.
            std::string problem;
            material.BaseTexture = LoadTexture(*scene, folder, texture, problem);
            if (!material.BaseTexture) {
                // The model still draws, in its colour.
                Logger::Warning(file.string() + ": " + problem);
            }
        }
        // Each material is added, textured or not, so its index here equals Assimp's
        // mMaterialIndex.
        model.Materials.push_back(std::move(material));
    }

    // Nodes parents first; meshes remember the node they hang on.
    std::map<std::string, int> nodeByName;
    std::vector<std::pair<unsigned int, int>> meshNodes;
    // The node is stored before its children are visited, so a parent's index is always below its
    // child's, as WorldMatrices needs. A root with children A and B, where A has child C, gives
    // root 0, A 1, C 2 and B 3.
    std::function<void(const aiNode&, int)> visit = [&](const aiNode& node, int parent) {
        ModelNode out;
        out.Name = node.mName.C_Str();
        out.Parent = parent;
        aiVector3D scale;
        aiQuaternion rotation;
        aiVector3D position;
        node.mTransformation.Decompose(scale, rotation, position);
        out.Position = {position.x, position.y, position.z};
        out.Rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
        out.Scale = {scale.x, scale.y, scale.z};
        const int index = static_cast<int>(model.Nodes.size());
        model.Nodes.push_back(out);
        // With duplicate names emplace keeps the first node, the same one FindNode would return.
        nodeByName.emplace(out.Name, index);
        for (unsigned int m = 0; m < node.mNumMeshes; ++m) {
            meshNodes.emplace_back(node.mMeshes[m], index);
        }
        for (unsigned int c = 0; c < node.mNumChildren; ++c) {
            visit(*node.mChildren[c], index);
        }
    };
    visit(*scene->mRootNode, -1);

    // A mesh that hangs on two nodes appears here twice and is copied for each.
    for (const auto& [meshIndex, node] : meshNodes) {
        if (meshIndex >= scene->mNumMeshes) {
            continue;
        }
        const aiMesh& source = *scene->mMeshes[meshIndex];
        if ((source.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0) {
            continue;  // points and lines are not drawn
        }
        ModelMesh mesh;
        mesh.Node = node;
        // An index out of range becomes -1, which ModelInstance draws with a default surface.
        mesh.Material =
            source.mMaterialIndex < model.Materials.size() ? static_cast<int>(source.mMaterialIndex) : -1;
        MeshData& data = mesh.Mesh;
        data.Name = source.mName.C_Str();
        for (unsigned int v = 0; v < source.mNumVertices; ++v) {
            data.Positions.push_back({source.mVertices[v].x, source.mVertices[v].y, source.mVertices[v].z});
            if (source.HasNormals()) {
                data.Normals.push_back({source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z});
            }
            // Assimp counts v from the bottom of the image, but the pixel rows start at the top:
            // 0.25 becomes 0.75.
            if (source.HasTextureCoords(0)) {
                data.TexCoords.push_back(
                    {source.mTextureCoords[0][v].x, 1.0f - source.mTextureCoords[0][v].y});
            }
        }
        for (unsigned int f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            if (face.mNumIndices == 3) {
                data.Indices.insert(data.Indices.end(),
                                    {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
            }
        }
        if (source.HasBones()) {
            if (source.mNumBones > DrawList::MaxBones) {
                error = file.string() + ": the mesh " + data.Name + " has " +
                        std::to_string(source.mNumBones) + " bones; at most " +
                        std::to_string(DrawList::MaxBones) + " are drawn";
                return std::nullopt;
            }
            data.BoneIndices.assign(source.mNumVertices, {0, 0, 0, 0});
            data.BoneWeights.assign(source.mNumVertices, {0.0f, 0.0f, 0.0f, 0.0f});
            for (unsigned int b = 0; b < source.mNumBones; ++b) {
                const aiBone& bone = *source.mBones[b];
                const auto found = nodeByName.find(bone.mName.C_Str());
                // A bone without a node still takes its place as -1, so that position b in both
                // lists remains the bone index the vertices store.
                mesh.BoneNodes.push_back(found == nodeByName.end() ? -1 : found->second);
                mesh.InverseBindMatrices.push_back(FromAssimp(bone.mOffsetMatrix));
                // Assimp lists vertices per bone, but the mesh needs bones per vertex. If bone 2
                // has weight 0.7 on a vertex and bone 5 has 0.3, the vertex ends with weights 0.7,
                // 0.3, 0, 0 and indices 2, 5, 0, 0.
                for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
                    const aiVertexWeight& weight = bone.mWeights[w];
                    if (weight.mVertexId >= source.mNumVertices) {
                        continue;
                    }
                    auto& weights = data.BoneWeights[weight.mVertexId];
                    auto& indices = data.BoneIndices[weight.mVertexId];
                    // The four strongest weights were kept by the importer; fill the first free slot.
                    for (std::size_t slot = 0; slot < 4; ++slot) {
                        if (weights[slot] == 0.0f) {
                            weights[slot] = weight.mWeight;
                            indices[slot] = static_cast<std::uint8_t>(b);
                            break;
                        }
                    }
                }
            }
        }
        if (const std::string problem = data.Problem(); !problem.empty()) {
            error = file.string() + ": the mesh " + data.Name + ": " + problem;
            return std::nullopt;
        }
        model.Meshes.push_back(std::move(mesh));
    }
    // Reached when the nodes hold only points or lines, or no meshes at all.
    if (model.Meshes.empty()) {
        error = file.string() + ": the model has no triangle mesh";
        return std::nullopt;
    }
    return model;
}

}  // namespace Velmor::Engine
