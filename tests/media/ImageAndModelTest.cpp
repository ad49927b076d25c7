/*
 * Checks that images survive a trip through a PNG file, and that glTF models load with a skeleton
 * that can be posed. Both loaders return an empty result on failure and put the reason in an error
 * string, so the failing cases look at that text as well. Files that the tests write go into
 * scratch folders, while the skinned model comes from the fixtures.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/media/ImageFile.h"
#include "engine/media/ModelLoader.h"
#include "tests/media/MediaFixture.h"

namespace Velmor::Engine::Testing {
namespace {

// Compares with a tolerance, because matrices that come out of a chain of float products rarely
// match exactly.
void ExpectNear(const Matrix4& actual, const Matrix4& expected) {
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
    }
}

TEST(ImageFileTest, PngWrittenIsReadBackPixelForPixel) {
    const ScratchFolder folder("velmor-image");
    ImageData image(3, 2, Color::Black());
    image.SetPixel(0, 0, Color::Red());
    // The far corner of a 3 x 2 image, so swapped axes or rows stored in the wrong order would
    // show.
    image.SetPixel(2, 1, Color{0.0f, 0.0f, 1.0f, 0.5f});
    std::string error;
    const auto file = folder.Path / "shot.png";
    ASSERT_TRUE(ImageFile::WritePng(file, image, error)) << error;
    // No temporary file may stay beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    const auto read = ImageFile::Load(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->Width, 3);
    EXPECT_EQ(read->Height, 2);
    EXPECT_EQ(read->Pixels, image.Pixels);
    EXPECT_EQ(read->PixelRgba(0, 0), 0xff0000ffu);
    // Red is the highest byte and alpha the lowest. Alpha 0.5 is 127.5 of 255 and is rounded up to
    // 128, which is 0x80.
    EXPECT_EQ(read->PixelRgba(2, 1), 0x0000ff80u);
    // An image without pixels is refused, and on the next line so is a folder that does not exist:
    // WritePng does not create it.
    EXPECT_FALSE(ImageFile::WritePng(folder.Path / "empty.png", ImageData{}, error));
    EXPECT_FALSE(ImageFile::WritePng(folder.Path / "no-folder" / "x.png", image, error));
}

// The width bytes 0x23 0x28 make 0x2328 = 9000. No pixel data follows the header, so the size
// message can come only from reading the header.
TEST(ImageFileTest, BrokenOrHugeImagesAreRefusedBeforeDecoding) {
    // A PNG header that claims 9000 x 100 pixels.
    const std::vector<std::uint8_t> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                            13,   'I', 'H', 'D', 'R',  0,    0,    0x23, 0x28, 0, 0,
                                            0,    100, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Reason;
    };
    for (const Case& c :
         {Case{"empty", {}, "not an image"}, Case{"noise", std::vector<std::uint8_t>(64, 7), "not an image"},
          Case{"huge", huge, "at most"}}) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_FALSE(ImageFile::LoadBytes(c.Bytes, error));
        // Looks for a fragment of the message, so the rest of the wording may change freely.
        EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    }
}

TEST(ModelLoaderTest, ASkinnedGltfKeepsItsSkeletonWeightsAndMaterial) {
    std::string error;
    const auto model = ModelLoader::Load(Fixture("skinned-triangle.gltf"), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->Meshes.size(), 1u);
    const ModelMesh& mesh = model->Meshes[0];
    EXPECT_EQ(mesh.Mesh.Positions.size(), 3u);
    EXPECT_EQ(mesh.Mesh.Indices.size(), 3u);
    ASSERT_TRUE(mesh.Mesh.Skinned());
    ASSERT_EQ(mesh.BoneNodes.size(), 2u);
    // Checked before the cast below, since a negative number would turn into a huge index.
    ASSERT_GE(mesh.Material, 0);
    const ModelMaterial& material = model->Materials[static_cast<std::size_t>(mesh.Material)];
    EXPECT_EQ(material.BaseColor, Color::Red());
    EXPECT_FALSE(material.Transparent);

    const int root = model->FindNode("Root");
    const int tip = model->FindNode("Tip");
    ASSERT_GE(root, 0);
    ASSERT_GE(tip, 0);
    EXPECT_EQ(model->Nodes[static_cast<std::size_t>(tip)].Parent, root);
    // Each vertex follows the bone that carries it: the top one the tip.
    for (std::size_t v = 0; v < 3; ++v) {
        const auto& weights = mesh.Mesh.BoneWeights[v];
        // Two lookups: the vertex names a slot among the mesh's bones, and BoneNodes turns that
        // slot into an index into the model's nodes.
        const int bone = mesh.BoneNodes[mesh.Mesh.BoneIndices[v][0]];
        EXPECT_FLOAT_EQ(weights[0], 1.0f);
        EXPECT_EQ(bone, mesh.Mesh.Positions[v].y > 1.0f ? tip : root) << "vertex " << v;
    }

    // At rest every bone matrix is the identity; moving the tip moves only what it carries.
    ModelData posed = *model;
    for (const Matrix4& bone : posed.BonePalette(mesh, posed.WorldMatrices())) {
        ExpectNear(bone, Matrix4::Identity());
    }
    // Changes the node's local position only. World matrices are computed afresh on the next line,
    // so the palette sees the move.
    posed.Nodes[static_cast<std::size_t>(tip)].Position.x += 1.0f;
    const auto palette = posed.BonePalette(mesh, posed.WorldMatrices());
    for (std::size_t b = 0; b < 2; ++b) {
        // Picks the expected matrix by node and not by slot, so the test does not depend on the
        // order of the bones in the file.
        const bool isTip = mesh.BoneNodes[b] == tip;
        ExpectNear(palette[b], isTip ? Matrix4::Translate({1, 0, 0}) : Matrix4::Identity());
    }
}

TEST(ModelLoaderTest, MissingOrBrokenModelsSayWhy) {
    const ScratchFolder folder("velmor-model");
    std::string error;
    EXPECT_FALSE(ModelLoader::Load(folder.Path / "missing.gltf", error));
    EXPECT_NE(error.find("missing.gltf"), std::string::npos) << error;
    const auto broken = folder.Path / "broken.gltf";
    // The JSON breaks off inside a primitive, so the file exists but cannot be parsed.
    std::ofstream(broken) << "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [{\"primitives\": [{";
    EXPECT_FALSE(ModelLoader::Load(broken, error));
    EXPECT_NE(error.find("broken.gltf"), std::string::npos) << error;
    const auto empty = folder.Path / "empty.gltf";
    // Well-formed JSON whose scene has no nodes: a model with nothing in it counts as a failure,
    // not as an empty success.
    std::ofstream(empty)
        << "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": []}]}";
    EXPECT_FALSE(ModelLoader::Load(empty, error));
}

}  // namespace
}  // namespace Velmor::Engine::Testing
