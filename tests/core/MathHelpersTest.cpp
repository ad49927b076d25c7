/*
 * Pins down the numeric helpers: sign, clamp and wrap of floats, angles and lengths of vectors,
 * look rotations, seeded shuffling and ranged random draws. The tests are independent and share no
 * state; each random one builds its own generator from a fixed seed, so a failure repeats on the
 * next run. Most cases sit on the edges, such as zero vectors, exact limits and empty ranges,
 * because that is where a division or a rounding step would give NaN or leave the range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/ExtendList.h"
#include "core/MinMaxPair.h"
#include "core/math/ExtendMath.h"
#include "core/math/ExtendQuaternion.h"
#include "core/math/ExtendVector.h"

using namespace Velmor;

namespace {

TEST(ExtendMath, SignClampRepeat) {
    EXPECT_EQ(ExtendMath::Sign(-0.5f), -1.0f);
    // Zero counts as positive, so multiplying by the sign does not wipe out a value.
    EXPECT_EQ(ExtendMath::Sign(0.0f), 1.0f);
    EXPECT_EQ(ExtendMath::Sign(3.0f), 1.0f);
    EXPECT_EQ(ExtendMath::Clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(ExtendMath::Clamp(-5.0f, 0.0f, 2.0f), 0.0f);
    EXPECT_EQ(ExtendMath::Clamp(1.0f, 0.0f, 2.0f), 1.0f);
    struct Case {
        float t, length, expected;
    };
    // Repeat wraps into the range from 0 up to but not including length. For -0.5 and 2 it must
    // give 1.5, where std::fmod would give -0.5, and the exact multiple 4 wraps to 0 rather than
    // staying at 2.
    for (const Case& c : {Case{5.5f, 2.0f, 1.5f}, Case{-0.5f, 2.0f, 1.5f}, Case{4.0f, 2.0f, 0.0f},
                          Case{0.25f, 1.0f, 0.25f}}) {
        EXPECT_FLOAT_EQ(ExtendMath::Repeat(c.t, c.length), c.expected) << c.t << " " << c.length;
    }
}

TEST(ExtendVector3, SignedAngle) {
    struct Case {
        btVector3 from, to, axis;
        float expected;
    };
    const btVector3 up(0, 1, 0);
    // The sign follows the cross product against the axis: +X cross +Z is -Y, so the turn about +Y
    // is -90. Lengths do not matter, and a zero vector gives 0 instead of NaN.
    for (const Case& c : {Case{{1, 0, 0}, {0, 0, 1}, up, -90.0f}, Case{{0, 0, 1}, {1, 0, 0}, up, 90.0f},
                          Case{{2, 0, 0}, {5, 0, 0}, up, 0.0f}, Case{{1, 0, 0}, {-3, 0, 0}, up, 180.0f},
                          Case{{0, 0, 0}, {1, 0, 0}, up, 0.0f}}) {
        const float angle = ExtendVector3::SignedAngle(c.from, c.to, c.axis);
        EXPECT_NEAR(angle, c.expected, 1e-3f);
        EXPECT_FALSE(std::isnan(angle));
    }
}

TEST(ExtendVector3, ClampMagnitude) {
    // This vector has length 0.5, right at the limit, and must come back unchanged rather than
    // rescaled with rounding error.
    const btVector3 shortVector(0.3f, 0.0f, 0.4f);
    EXPECT_EQ(ExtendVector3::ClampMagnitude(shortVector, 0.5f), shortVector);
    // Length 5 cut to 1 scales each component by a fifth: 3 becomes 0.6 and 4 becomes 0.8.
    const btVector3 clamped = ExtendVector3::ClampMagnitude({3.0f, 0.0f, 4.0f}, 1.0f);
    EXPECT_FLOAT_EQ(clamped.x(), 0.6f);
    EXPECT_FLOAT_EQ(clamped.z(), 0.8f);
    EXPECT_EQ(ExtendVector3::ClampMagnitude({0, 0, 0}, 0.0f), btVector3(0, 0, 0));
}

TEST(ExtendVector, Constants) {
    EXPECT_EQ(ExtendVector2::Right, Vector2(1, 0));
    EXPECT_EQ(ExtendVector2::Left, Vector2(-1, 0));
    EXPECT_EQ(ExtendVector3::Forward(), btVector3(0, 0, 1));
    EXPECT_EQ(ExtendVector3::Backward(), btVector3(0, 0, -1));
    EXPECT_EQ(ExtendVector3::One(), btVector3(1, 1, 1));
}

// The rotation must carry +Z onto the requested direction and keep +X horizontal.
TEST(ExtendQuaternion, LookRotationTurnsForwardOntoTheDirection) {
    // The inputs are deliberately not all unit length, and straight back is included because a
    // half turn has no unique axis.
    const std::vector<btVector3> directions{{0, 0, 1}, {0, 0, -1}, {1, 0, 0},        {-1, 0, 0},
                                            {1, 0, 1}, {-2, 0, 3}, {0.3f, 0.5f, -1}, {0, 0, 5}};
    for (const btVector3& direction : directions) {
        const btQuaternion q = ExtendQuaternion::LookRotation(direction);
        EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
        const btVector3 forward = quatRotate(q, btVector3(0, 0, 1));
        const btVector3 expected = direction.normalized();
        EXPECT_NEAR(forward.x(), expected.x(), 1e-5f);
        EXPECT_NEAR(forward.y(), expected.y(), 1e-5f);
        EXPECT_NEAR(forward.z(), expected.z(), 1e-5f);
        EXPECT_NEAR(quatRotate(q, btVector3(1, 0, 0)).y(), 0.0f, 1e-5f);
    }
    const btQuaternion identity = ExtendQuaternion::LookRotation({0, 0, 1});
    EXPECT_NEAR(identity.w(), 1.0f, 1e-6f);
}

TEST(ExtendQuaternion, DegenerateDirectionsGiveNoNaN) {
    // A zero direction has no heading, and one along the vertical leaves the horizontal right axis
    // undefined; both still need a unit quaternion.
    for (const btVector3& direction : {btVector3(0, 0, 0), btVector3(0, 1, 0), btVector3(0, -2, 0)}) {
        const btQuaternion q = ExtendQuaternion::LookRotation(direction);
        EXPECT_FALSE(std::isnan(q.x()) || std::isnan(q.y()) || std::isnan(q.z()) || std::isnan(q.w()));
        EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
    }
    const btVector3 up = quatRotate(ExtendQuaternion::LookRotation({0, 1, 0}), btVector3(0, 0, 1));
    EXPECT_NEAR(up.y(), 1.0f, 1e-5f);
}

TEST(ExtendList, ShuffleIsASeededPermutation) {
    std::vector<int> values(50);
    std::iota(values.begin(), values.end(), 0);
    // Equal seeds must give equal orders, so each shuffle gets a generator of its own.
    RandomGenerator first(42);
    RandomGenerator second(42);
    auto a = values;
    auto b = values;
    ExtendList::Shuffle(a, first);
    ExtendList::Shuffle(b, second);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, values);
    // Sorting back to 0 through 49 shows that no element was lost or duplicated.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, values);

    std::vector<int> none;
    ExtendList::Shuffle(none, first);
    std::vector<int> one{7};
    ExtendList::Shuffle(one, first);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(MinMaxPair, ClampAndRandomValueStayInRange) {
    const MinMaxPair pair(1.0f, 2.0f);
    EXPECT_EQ(pair.Clamp(0.0f), 1.0f);
    EXPECT_EQ(pair.Clamp(3.0f), 2.0f);
    EXPECT_EQ(pair.Clamp(1.5f), 1.5f);
    RandomGenerator random(7);
    for (int i = 0; i < 1000; ++i) {
        const float v = pair.RandomValue(random);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 2.0f);
    }
    EXPECT_EQ(MinMaxPair(3.0f, 3.0f).RandomValue(random), 3.0f);
}

TEST(RandomGenerator, IntegerRange) {
    RandomGenerator random(1);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 1000; ++i) {
        const int v = random.Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++seen[static_cast<std::size_t>(v)];
    }
    // 1000 draws over five values average 200 each, so 100 is a loose floor that still catches a
    // value that is hardly drawn.
    for (int count : seen) {
        EXPECT_GT(count, 100);
    }
    // The upper bound is exclusive, yet an empty range returns its lower bound.
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(INT32_MIN, INT32_MIN + 1), INT32_MIN);
}

}  // namespace
