/*
 * Checks how a node's world pose is built up through its parents and how that pose reaches an
 * attached collider. The tests set local Transform values, then read the result through Position,
 * Rotation and Scale, or call UpdateCollider and inspect the collision entity. Others relink or
 * destroy nodes, and switch a collider in and out of a collision space.
 */
#include "simulation/physics/TransformTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "simulation/physics/BoxCollider.h"
#include "simulation/physics/SphereCollider.h"

namespace Velmor {
namespace {

constexpr float Tolerance = 1e-5f;
const float HalfPi = 1.5707964f;

void ExpectNear(const btVector3& actual, const btVector3& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), Tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), Tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), Tolerance);
}

btQuaternion AboutUp(float radians) {
    return btQuaternion(btVector3(0.0f, 1.0f, 0.0f), radians);
}

TEST(TransformTreeTest, WorldTransformComposesRotationScaleAndPosition) {
    TransformTree root;
    root.Transform.Position = {1.0f, 2.0f, 3.0f};
    root.Transform.Rotation = AboutUp(HalfPi);
    root.Transform.Scale = {2.0f, 2.0f, 2.0f};
    TransformTree child(&root);
    child.Transform.Position = {1.0f, 0.0f, 0.0f};
    child.Transform.Rotation = AboutUp(HalfPi);
    child.Transform.Scale = {1.0f, 3.0f, 1.0f};
    TransformTree grandChild(&child);
    grandChild.Transform.Position = {0.0f, 1.0f, 1.0f};

    // A quarter turn about up takes +X to -Z and +Z to +X.
    ExpectNear(child.Position(), {1.0f, 2.0f, 1.0f});
    ExpectNear(child.Scale(), {2.0f, 6.0f, 2.0f});
    ExpectNear(quatRotate(child.Rotation(), {0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, -1.0f});
    // Scaling the local offset by the child's world scale (2, 6, 2) gives (0, 6, 2), its half turn
    // gives (0, 6, -2), and adding its position (1, 2, 1) comes last.
    ExpectNear(grandChild.Position(), {1.0f, 8.0f, -1.0f});
    EXPECT_EQ(Transform::Default().Scale, btVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(TransformTree().Position(), btVector3(0.0f, 0.0f, 0.0f));
}

TEST(TransformTreeTest, ReparentingMovesTheNodeAndRefusesCycles) {
    TransformTree root;
    root.Transform.Position = {0.0f, 5.0f, 0.0f};
    auto weapon = std::make_unique<TransformTree>(&root);
    weapon->Transform.Position = {1.0f, 0.0f, 0.0f};
    TransformTree collider(weapon.get());
    ExpectNear(collider.Position(), {1.0f, 5.0f, 0.0f});

    // The local offset stays zero through the move, so the world position jumps from the weapon's
    // to the root's instead of being preserved.
    collider.SetParent(&root);
    ExpectNear(collider.Position(), {0.0f, 5.0f, 0.0f});
    EXPECT_EQ(root.Children().size(), 2u);
    EXPECT_TRUE(weapon->Children().empty());

    // This makes the collider a grandchild of root, so the first throw below covers an indirect
    // loop and the second a node parented to itself.
    collider.SetParent(weapon.get());
    EXPECT_THROW(root.SetParent(&collider), std::invalid_argument);
    EXPECT_THROW(root.SetParent(&root), std::invalid_argument);
    // Destroying the middle node must unlink both sides, or root and collider would keep dangling
    // pointers to it.
    weapon.reset();
    EXPECT_EQ(collider.Parent(), nullptr);
    EXPECT_TRUE(root.Children().empty());
}

TEST(TransformTreeTest, BoxColliderCrossesScaleYAndZ) {
    TransformTree root;
    root.Transform.Position = {0.0f, 1.0f, 0.0f};
    TransformTree node(&root, std::make_unique<BoxCollider>(1.0f, 1.0f, 1.0f));
    node.Transform.Position = {0.0f, 0.0f, 2.0f};
    node.Transform.Scale = {2.0f, 3.0f, 4.0f};
    node.UpdateCollider();
    auto& box = static_cast<Physics::BoxEntity&>(*node.Collider());
    // Y and Z trade places: scale (2, 3, 4) on a unit box gives extents (2, 4, 3).
    ExpectNear(box.Extents(), {2.0f, 4.0f, 3.0f});
    ExpectNear(box.Position(), {0.0f, 1.0f, 2.0f});
}

TEST(TransformTreeTest, SphereColliderTakesTheLargestScale) {
    TransformTree node(nullptr, std::make_unique<SphereCollider>(0.25f));
    node.Transform.Scale = {1.0f, 4.0f, 2.0f};
    node.Transform.Rotation = AboutUp(0.3f);
    node.UpdateCollider();
    auto& sphere = static_cast<Physics::SphereEntity&>(*node.Collider());
    EXPECT_FLOAT_EQ(sphere.Radius(), 1.0f);
    // The angle comes from an arc cosine near 1, which magnifies rounding, hence a tolerance wider
    // than elsewhere.
    EXPECT_NEAR(sphere.Orientation().angleShortestPath(AboutUp(0.3f)), 0.0f, 1e-3f);
}

TEST(TransformTreeTest, SetActiveSwitchesTheColliderInAndOutOfItsSpace) {
    // Declared before the node that will point to it, so it is destroyed after that node.
    Physics::CollisionSpace space;
    TransformTree node(nullptr, std::make_unique<BoxCollider>(1.0f, 1.0f, 1.0f));
    node.SetActive(true);  // no space: nothing
    EXPECT_FALSE(node.Active());
    EXPECT_FALSE(space.Contains(*node.Collider()));

    node.Space = &space;
    node.SetActive(true);
    EXPECT_TRUE(node.Active());
    EXPECT_TRUE(space.Contains(*node.Collider()));
    // Activating twice must not register the collider twice.
    node.SetActive(true);
    EXPECT_EQ(space.Entities().size(), 1u);
    node.SetActive(false);
    EXPECT_FALSE(space.Contains(*node.Collider()));

    // A space alone is not enough: without a collider the node stays inactive.
    TransformTree bare;
    bare.Space = &space;
    bare.SetActive(true);
    EXPECT_FALSE(bare.Active());
    EXPECT_EQ(bare.Collider(), nullptr);
}

}  // namespace
}  // namespace Velmor
