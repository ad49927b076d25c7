/*
 * Tests how a CollisionSpace turns placed spheres and boxes into pairs, contacts, touch events and
 * ray hits. The usual path is to build entities, Add them to a space, call Update, then read Pairs
 * from each entity: moving, turning or resizing one shows up in its pairs after the next Update.
 * The space is given references while the tests own the entities through unique_ptr, so lifetimes
 * are the test's concern. Each test makes its own spaces and entities, but CollisionRules and the
 * group ids are shared by the whole process, so tests that need groups create new ones instead of
 * assuming ids.
 */
#include "simulation/physics/CollisionSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "simulation/physics/BoxEntity.h"
#include "simulation/physics/CollisionRules.h"
#include "simulation/physics/SphereEntity.h"
#include "simulation/world/Arena.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Physics {
namespace {

// Used for geometry worked out by hand. Where two results must be the same bits, such as the
// mirrored depth or the history test, the tests compare with EXPECT_EQ instead.
constexpr float Tolerance = 1e-3f;
// btVector3{} leaves its components uninitialised.
const btVector3 Origin(0.0f, 0.0f, 0.0f);

// The angle is in radians and the axis is +y, so a positive angle turns local z towards +x: at 30
// degrees, z becomes (0.5, 0, 0.866).
btQuaternion AboutUp(float radians) {
    return btQuaternion(btVector3(0.0f, 1.0f, 0.0f), radians);
}

// Returns the base type so that spheres and boxes can be made by the same kind of factory in the
// case tables.
std::unique_ptr<Collidable> Sphere(float radius, btVector3 at) {
    auto sphere = std::make_unique<SphereEntity>(radius);
    sphere->SetPosition(at);
    return sphere;
}

// Extents are full edge lengths, not half ones: two unit boxes with centres 0.9 apart overlap by
// 0.1.
std::unique_ptr<Collidable> Box(btVector3 extents, btVector3 at,
                                btQuaternion rotation = btQuaternion::getIdentity()) {
    auto box = std::make_unique<BoxEntity>(extents);
    box->SetPosition(at);
    box->SetOrientation(rotation);
    return box;
}

void ExpectNear(const btVector3& actual, const btVector3& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), Tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), Tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), Tolerance);
}

// Checks what must hold for a contact of any shape. The length check also catches a zero normal,
// which is finite and would otherwise pass when two centres coincide and give no direction.
void ExpectSane(const Contact& contact) {
    for (float v : {contact.Position.x(), contact.Position.y(), contact.Position.z(), contact.Normal.x(),
                    contact.Normal.y(), contact.Normal.z(), contact.Depth}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_NEAR(contact.Normal.length(), 1.0f, 1e-4f);
    EXPECT_GE(contact.Depth, 0.0f);
}

// Holds factories rather than entities because a unique_ptr member would make the case impossible
// to copy, and gtest copies its parameters. Each run then also starts with untouched entities.
struct ContactCase {
    const char* Name;
    std::function<std::unique_ptr<Collidable>()> MakeFirst;
    std::function<std::unique_ptr<Collidable>()> MakeSecond;
    // Expected of every contact in the pair, not just the deepest, so a case must overlap evenly
    // across its whole contact area.
    float Depth;
    btVector3 NormalOnFirst;  // points from the second towards the first
};

class ContactTest : public testing::TestWithParam<ContactCase> {};

TEST_P(ContactTest, BothEntitiesSeeThePairWithMirroredNormals) {
    const ContactCase& c = GetParam();
    CollisionSpace space;
    auto first = c.MakeFirst();
    auto second = c.MakeSecond();
    // Added in the opposite order to their creation, so the sign of the normal cannot come out
    // right merely because the first entity was added first.
    space.Add(*second);
    space.Add(*first);
    space.Update();

    // These have to be ASSERTs: the lines below index element 0, which must not happen on an empty
    // list.
    ASSERT_EQ(first->Pairs().size(), 1u);
    ASSERT_EQ(second->Pairs().size(), 1u);
    const CollisionPair& pair = first->Pairs()[0];
    const CollisionPair& mirrored = second->Pairs()[0];
    EXPECT_EQ(pair.Other, second.get());
    EXPECT_EQ(mirrored.Other, first.get());
    ASSERT_TRUE(pair.HasContacts());
    ASSERT_EQ(pair.Contacts().size(), mirrored.Contacts().size());
    for (std::size_t i = 0; i < pair.Contacts().size(); ++i) {
        const Contact& contact = pair.Contacts()[i];
        ExpectSane(contact);
        EXPECT_NEAR(contact.Depth, c.Depth, Tolerance);
        ExpectNear(contact.Normal, c.NormalOnFirst);
        ExpectNear(mirrored.Contacts()[i].Normal, -contact.Normal);
        ExpectNear(mirrored.Contacts()[i].Position, contact.Position);
        // Exact, unlike the depth check above: both sides must report the same value, not two
        // separately computed ones.
        EXPECT_EQ(mirrored.Contacts()[i].Depth, contact.Depth);
    }
}

// 30 degrees in radians. WallOut is the wall's local +z after that turn, about (0.5, 0, 0.866),
// and so the outward normal of the face the sphere rests against.
const float WallAngle = 0.5235988f;
const btVector3 WallOut(std::sin(WallAngle), 0.0f, std::cos(WallAngle));

INSTANTIATE_TEST_SUITE_P(
    Shapes, ContactTest,
    testing::Values(
        ContactCase{"SphereSphere",
                    [] {
                        // Radii 0.25 + 0.25 minus the centre distance 0.4 leaves a depth of 0.1.
                        // The second sphere lies at +x, so the normal on the first points to -x.
                        return Sphere(0.25f, {0.0f, 0.0f, 0.0f});
                    },
                    [] {
                        return Sphere(0.25f, {0.4f, 0.0f, 0.0f});
                    },
                    0.1f,
                    {-1.0f, 0.0f, 0.0f}},
        // A wall 0.5 thick along its local z, turned 30 degrees; the sphere sits 0.1 deep in its face.
        ContactCase{"SphereRotatedWall",
                    [] { return Sphere(0.5f, WallOut * 0.65f + btVector3(1.0f, 2.0f, 3.0f)); },
                    [] {
                        // The sphere's centre is 0.65 from the wall's along WallOut. Half the
                        // thickness plus the radius is 0.25 + 0.5 = 0.75, so the depth is 0.1. The
                        // offset from the origin catches a rotation applied about the world's
                        // centre instead of the wall's.
                        return Box({4.0f, 2.0f, 0.5f}, {1.0f, 2.0f, 3.0f}, AboutUp(WallAngle));
                    },
                    0.1f, WallOut},
        ContactCase{"BoxBox",
                    [] {
                        // Half edges 0.5 + 0.5 minus the distance 0.9 give 0.1 along x. On y and z
                        // the boxes overlap by a full 1.0, so x is the shortest way out and sets
                        // the normal.
                        return Box({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
                    },
                    [] {
                        return Box({1.0f, 1.0f, 1.0f}, {0.9f, 0.0f, 0.0f});
                    },
                    0.1f,
                    {-1.0f, 0.0f, 0.0f}},
        ContactCase{"SphereOnFloorTop",
                    [] {
                        // The floor's top is at y = 0.5 and the sphere's lowest point at 0.9 - 0.5
                        // = 0.4, which makes the depth 0.1.
                        return Sphere(0.5f, {0.0f, 0.9f, 0.0f});
                    },
                    [] {
                        return Box({10.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
                    },
                    0.1f,
                    {0.0f, 1.0f, 0.0f}}),
    [](const testing::TestParamInfo<ContactCase>& info) { return info.param.Name; });

TEST(CollisionSpaceTest, SphereSphereContactLiesBetweenTheSurfaces) {
    CollisionSpace space;
    auto a = Sphere(0.25f, {0.0f, 0.0f, 0.0f});
    auto b = Sphere(0.25f, {0.4f, 0.0f, 0.0f});
    space.Add(*a);
    space.Add(*b);
    space.Update();
    ASSERT_EQ(a->Pairs().size(), 1u);
    // The first sphere ends at x = 0.25 and the second begins at 0.4 - 0.25 = 0.15. The contact is
    // expected halfway, at 0.2, not on either surface.
    ExpectNear(a->Pairs()[0].Contacts()[0].Position, {0.2f, 0.0f, 0.0f});
}

TEST(CollisionSpaceTest, SeparatedShapesHaveNoPairs) {
    CollisionSpace space;
    // Both neighbours stay 0.01 clear of this sphere: the other sphere starts at 0.51 - 0.25 =
    // 0.26, and the box's near face is at z = 0.76 - 0.5 = 0.26, against a radius of 0.25. The two
    // neighbours also miss each other by about 0.01, at the box's edge.
    auto a = Sphere(0.25f, {0.0f, 0.0f, 0.0f});
    auto b = Sphere(0.25f, {0.51f, 0.0f, 0.0f});
    auto c = Box({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.76f});
    space.Add(*a);
    space.Add(*b);
    space.Add(*c);
    space.Update();
    for (const Collidable* entity : space.Entities()) {
        EXPECT_TRUE(entity->Pairs().empty());
    }
}

// Spheres plainly clear of the other shape are left out before the contact search; one that just
// reaches in must never be among them, next to a wall turned so that no axis lines up.
TEST(CollisionSpaceTest, ShapesAHairApartOrInSplitExactly) {
    struct Case {
        const char* name;
        float gap;  // negative: that deep
        bool touching;
    };
    const Case cases[] = {{"in by 1e-4", -1e-4f, true},
                          {"in by 0.05", -0.05f, true},
                          {"clear by 1e-3", 1e-3f, false},
                          {"clear by 0.05", 0.05f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionSpace space;
        auto wall = Box({4.0f, 2.0f, 0.5f}, {1.0f, 2.0f, 3.0f}, AboutUp(WallAngle));
        // 0.75 is the ball's radius plus half the wall's thickness, the distance at which they
        // just touch, so the gap alone decides the case.
        auto ball = Sphere(0.5f, btVector3(1.0f, 2.0f, 3.0f) + WallOut * (0.75f + c.gap));
        // Sits straight above the ball at the sum of the radii, 0.5 + 0.3, plus the same gap. Its
        // centre stays at least 0.45 from the wall's face with a radius of 0.3, so it never
        // touches the wall and each count below is about one pair only.
        auto other = Sphere(0.3f, ball->Position() + btVector3(0.0f, 0.8f + c.gap, 0.0f));
        for (Collidable* entity : {wall.get(), ball.get(), other.get()}) {
            space.Add(*entity);
        }
        space.Update();
        ASSERT_EQ(wall->Pairs().size(), c.touching ? 1u : 0u);
        ASSERT_EQ(other->Pairs().size(), c.touching ? 1u : 0u);
        if (c.touching) {
            EXPECT_NEAR(wall->Pairs()[0].Contacts()[0].Depth, -c.gap, Tolerance);
            EXPECT_NEAR(other->Pairs()[0].Contacts()[0].Depth, -c.gap, Tolerance);
        }
    }
}

struct DegenerateCase {
    const char* Name;
    std::function<std::unique_ptr<Collidable>()> MakeFirst;
    std::function<std::unique_ptr<Collidable>()> MakeSecond;
    // When false, the number of pairs is left open and only the contacts that do turn up are
    // checked.
    bool Touching = true;
};

class DegenerateTest : public testing::TestWithParam<DegenerateCase> {};

// Runs the shapes for which the overlap gives no clear direction or a size is zero. No particular
// normal is demanded, only that one is chosen and every number stays usable, on both sides of the
// pair.
TEST_P(DegenerateTest, ContactsStayFinite) {
    CollisionSpace space;
    auto first = GetParam().MakeFirst();
    auto second = GetParam().MakeSecond();
    space.Add(*first);
    space.Add(*second);
    space.Update();
    if (GetParam().Touching) {
        EXPECT_EQ(first->Pairs().size(), 1u);
    }
    for (const Collidable* entity : {first.get(), second.get()}) {
        for (const CollisionPair& pair : entity->Pairs()) {
            for (const Contact& contact : pair.Contacts()) {
                ExpectSane(contact);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DegenerateTest,
    testing::Values(DegenerateCase{"CoincidentSpheres", [] { return Sphere(0.25f, Origin); },
                                   [] { return Sphere(0.25f, Origin); }},
                    DegenerateCase{"CoincidentPoints", [] { return Sphere(0.0f, Origin); },
                                   [] { return Sphere(0.0f, Origin); }},
                    DegenerateCase{"BoxAndSphereSameCentre",
                                   [] {
                                       // The centre is equally far from all six faces, so there is
                                       // no single nearest face to take the normal from.
                                       return Box({1.0f, 1.0f, 1.0f}, Origin);
                                   },
                                   [] { return Sphere(0.25f, Origin); }},
                    DegenerateCase{"ZeroBoxInSphere",
                                   [] {
                                       // A box without volume still counts as touching: it acts as
                                       // a point inside the sphere and must give a pair.
                                       return Box({0.0f, 0.0f, 0.0f}, Origin);
                                   },
                                   [] { return Sphere(0.25f, Origin); }},
                    DegenerateCase{"ZeroBoxes",
                                   [] {
                                       return Box({0.0f, 0.0f, 0.0f}, Origin);
                                   },
                                   [] {
                                       return Box({0.0f, 0.0f, 0.0f}, Origin);
                                   }},
                    DegenerateCase{"CoincidentBoxes",
                                   [] {
                                       return Box({1.0f, 2.0f, 3.0f}, Origin);
                                   },
                                   [] {
                                       return Box({1.0f, 2.0f, 3.0f}, Origin);
                                   }},
                    DegenerateCase{"BadInputIgnored",
                                   [] {
                                       // Bad sizes reach the constructor and bad positions reach
                                       // the setter, so both ways in are covered. Nothing is said
                                       // here about which values the entities fall back to.
                                       return Box({-1.0f, NAN, 1.0f}, {NAN, 0.0f, 0.0f});
                                   },
                                   [] {
                                       return Sphere(-2.0f, {INFINITY, 0.0f, 0.0f});
                                   },
                                   false}),
    [](const testing::TestParamInfo<DegenerateCase>& info) { return info.param.Name; });

TEST(CollisionSpaceTest, CoincidentSpheresArePushedApartAlongX) {
    CollisionSpace space;
    auto a = Sphere(0.25f, Origin);
    auto b = Sphere(0.25f, Origin);
    space.Add(*a);
    space.Add(*b);
    space.Update();
    ASSERT_EQ(a->Pairs().size(), 1u);
    const Contact& contact = a->Pairs()[0].Contacts()[0];
    // With the centres together the depth is the whole sum of the radii, 0.25 + 0.25.
    EXPECT_NEAR(contact.Depth, 0.5f, Tolerance);
    // Either sign is accepted, since nothing in the placement favours one sphere over the other.
    // What matters is that the two sides disagree about it, which the next check demands exactly.
    EXPECT_NEAR(std::abs(contact.Normal.x()), 1.0f, Tolerance);
    EXPECT_EQ(b->Pairs()[0].Contacts()[0].Normal, -contact.Normal);
}

TEST(CollisionSpaceTest, ContactsFollowTheCurrentPlacementOnly) {
    CollisionSpace space;
    auto a = Sphere(0.25f, {0.0f, 0.0f, 0.0f});
    auto b = Sphere(0.25f, {0.4f, 0.0f, 0.0f});
    space.Add(*a);
    space.Add(*b);
    space.Update();
    ASSERT_EQ(a->Pairs().size(), 1u);

    // The depth grows from 0.1 to 0.5 - 0.3 = 0.2. Exactly one contact may remain, so a contact
    // kept from the first update would show up as a second one or as the old depth.
    b->SetPosition({0.3f, 0.0f, 0.0f});
    space.Update();
    ASSERT_EQ(a->Pairs().size(), 1u);
    ASSERT_EQ(a->Pairs()[0].Contacts().size(), 1u);
    EXPECT_NEAR(a->Pairs()[0].Contacts()[0].Depth, 0.2f, Tolerance);

    b->SetPosition({3.0f, 0.0f, 0.0f});
    space.Update();
    EXPECT_TRUE(a->Pairs().empty());
    EXPECT_TRUE(b->Pairs().empty());
}

TEST(CollisionSpaceTest, BoxContactsAreFreshAfterTurning) {
    CollisionSpace space;
    // Puts the floor's top at y = 0, so the box's depth can be read straight from its height: 0.5
    // - 0.45 = 0.05 at first, then 0.5 - 0.48 = 0.02 after the move.
    auto floor = Box({10.0f, 1.0f, 10.0f}, {0.0f, -0.5f, 0.0f});
    auto box = Box({1.0f, 1.0f, 1.0f}, {0.0f, 0.45f, 0.0f});
    space.Add(*floor);
    space.Add(*box);
    space.Update();
    box->SetOrientation(AboutUp(0.7f));
    box->SetPosition({0.0f, 0.48f, 0.0f});
    space.Update();
    ASSERT_EQ(box->Pairs().size(), 1u);
    // Every contact is checked, because one corner left over from the earlier placement would
    // still report 0.05.
    for (const Contact& contact : box->Pairs()[0].Contacts()) {
        EXPECT_NEAR(contact.Depth, 0.02f, Tolerance);
        ExpectNear(contact.Normal, {0.0f, 1.0f, 0.0f});
    }
}

// A restored world must behave like the original: the same placements give bit-identical
// contacts whatever was placed, added and removed before.
TEST(CollisionSpaceTest, ContactsDoNotDependOnHistory) {
    // Members are destroyed in reverse order, so the entities go while Space still exists. Both
    // scenes create them in the same order, which keeps the pair lists comparable index by index.
    struct Scene {
        CollisionSpace Space;
        std::unique_ptr<Collidable> Floor = Box({10.0f, 1.0f, 10.0f}, {0.0f, -0.5f, 0.0f});
        std::unique_ptr<Collidable> Crate = Box({1.0f, 1.0f, 1.0f}, Origin);
        std::unique_ptr<Collidable> Ball = Sphere(0.5f, Origin);
        // The final placement for both scenes. The crate sinks 0.05 and the ball 0.08 into the
        // floor, whose top is at y = 0, and the ball also reaches into the crate, so all three
        // touch each other.
        void Place() {
            Crate->SetPosition({0.1f, 0.45f, 0.2f});
            Crate->SetOrientation(AboutUp(0.4f));
            Ball->SetPosition({0.7f, 0.42f, 0.1f});
        }
    };
    Scene fresh;
    for (Collidable* entity : {fresh.Floor.get(), fresh.Crate.get(), fresh.Ball.get()}) {
        fresh.Space.Add(*entity);
    }
    fresh.Place();
    fresh.Space.Update();

    Scene replayed;
    // The reverse of the order used for the fresh scene.
    for (Collidable* entity : {replayed.Ball.get(), replayed.Crate.get(), replayed.Floor.get()}) {
        replayed.Space.Add(*entity);
    }
    // Five updates with other overlapping placements give any cached contact or starting guess the
    // chance to build up and leak into the final result.
    for (int i = 0; i < 5; ++i) {
        replayed.Crate->SetPosition({0.05f * i, 0.3f, -0.1f * i});
        replayed.Crate->SetOrientation(AboutUp(0.3f * i));
        replayed.Ball->SetPosition({0.5f, 0.3f + 0.02f * i, 0.0f});
        replayed.Space.Update();
    }
    // Taking the ball out and back in changes its place in the insertion history once more,
    // without creating a new entity.
    replayed.Space.Remove(*replayed.Ball);
    replayed.Space.Add(*replayed.Ball);
    replayed.Place();
    replayed.Space.Update();

    // Compares with no tolerance, in the listed order of pairs and contacts. A failed ASSERT
    // leaves only the lambda, so the remaining entities are still compared.
    const auto expectSame = [](const Collidable& a, const Collidable& b) {
        ASSERT_EQ(a.Pairs().size(), b.Pairs().size());
        for (std::size_t p = 0; p < a.Pairs().size(); ++p) {
            const auto ca = a.Pairs()[p].Contacts();
            const auto cb = b.Pairs()[p].Contacts();
            ASSERT_EQ(ca.size(), cb.size());
            for (std::size_t c = 0; c < ca.size(); ++c) {
                EXPECT_EQ(ca[c].Position, cb[c].Position);
                EXPECT_EQ(ca[c].Normal, cb[c].Normal);
                EXPECT_EQ(ca[c].Depth, cb[c].Depth);
            }
        }
    };
    // Guards against an empty comparison: two scenes without contacts would also count as equal.
    // More than one contact in the first pair means the order of contacts is tested too.
    EXPECT_EQ(fresh.Crate->Pairs().size(), 2u);
    EXPECT_GT(fresh.Crate->Pairs()[0].Contacts().size(), 1u);
    expectSame(*fresh.Floor, *replayed.Floor);
    expectSame(*fresh.Crate, *replayed.Crate);
    expectSame(*fresh.Ball, *replayed.Ball);
}

TEST(CollisionSpaceTest, GroupAndEntityRulesSuppressPairs) {
    const CollisionGroup wall = CollisionGroup::Create();
    const CollisionGroup floorGroup = CollisionGroup::Create();
    const CollisionGroup body = CollisionGroup::Create();
    // Defined as floor and wall but asked for as wall and floor just below: a rule has no
    // direction.
    CollisionRules::DefineNeverCollide({{floorGroup, wall}});
    EXPECT_TRUE(CollisionRules::AreExempt(wall, floorGroup));
    EXPECT_FALSE(CollisionRules::AreExempt(wall, body));

    CollisionSpace space;
    auto floor = Box({10.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    // Reaches down to y = -0.5 and so runs deep into the floor, whose top is at 0.5. Only the
    // group rule keeps those two apart.
    auto wallBox = Box({1.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    // Overlaps both boxes: 0.1 into the floor's top, and 0.4 into the wall's face at z = 0.5. Its
    // group has no rule, so it must pair with both.
    auto sphere = Sphere(0.5f, {0.0f, 0.9f, 0.6f});
    floor->SetGroup(floorGroup);
    wallBox->SetGroup(wall);
    sphere->SetGroup(body);
    for (Collidable* entity : {floor.get(), wallBox.get(), sphere.get()}) {
        space.Add(*entity);
    }
    space.Update();
    ASSERT_EQ(floor->Pairs().size(), 1u);
    EXPECT_EQ(floor->Pairs()[0].Other, sphere.get());
    ASSERT_EQ(wallBox->Pairs().size(), 1u);
    EXPECT_EQ(sphere->Pairs().size(), 2u);

    // An entity rule made while the pair exists takes effect at once and stays.
    sphere->NeverCollideWith(*floor);
    // Read before any Update, so the rule itself has to drop the pair on both sides. The shapes
    // still overlap, and the check after the next Update shows that the pair is not found again.
    EXPECT_TRUE(floor->Pairs().empty());
    space.Update();
    EXPECT_TRUE(floor->Pairs().empty());
    ASSERT_EQ(sphere->Pairs().size(), 1u);
    EXPECT_EQ(sphere->Pairs()[0].Other, wallBox.get());
}

// Overlapping walls of an arena never pair with each other, nor do a fighter's hurt volumes:
// only an entity of the other kind touches them.
TEST(CollisionSpaceTest, StaticAndPassiveEntitiesNeverPairWithTheirOwnKind) {
    enum Kind { Moving, Static, Passive };
    struct Case {
        const char* name;
        Kind first;
        Kind second;
        bool pair;
    };
    const Case cases[] = {{"static and static", Static, Static, false},
                          {"static and moving", Static, Moving, true},
                          {"passive and passive", Passive, Passive, false},
                          {"passive and moving", Moving, Passive, true},
                          {"static and passive", Static, Passive, true}};
    // Sets both flags each time, so an entity is static, passive or neither, but never both. This
    // happens before Add, so the space never sees the entity as a moving one first.
    const auto make = [](Kind kind, std::unique_ptr<Collidable> entity) {
        entity->SetStatic(kind == Static);
        entity->SetPassive(kind == Passive);
        return entity;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionSpace space;
        // The box ends at x = 0.5 and the sphere begins at 0.6 - 0.8 = -0.2. The shapes overlap in
        // every case, so a missing pair can only come from the kinds.
        auto first = make(c.first, Box({2.0f, 2.0f, 2.0f}, {-0.5f, 0.0f, 0.0f}));
        auto second = make(c.second, Sphere(0.8f, {0.6f, 0.0f, 0.0f}));
        space.Add(*first);
        space.Add(*second);
        space.Update();
        EXPECT_EQ(first->Pairs().size(), c.pair ? 1u : 0u);
        EXPECT_EQ(second->Pairs().size(), c.pair ? 1u : 0u);
    }
}

// A static entity is placed once, but one placed or resized again is found where it now is, and
// one made static while paired loses that pair with the next update.
TEST(CollisionSpaceTest, StaticEntitiesFollowWhatTheyAreGiven) {
    CollisionSpace space;
    // Built directly instead of through Box, because SetExtents is called on it later and the
    // helper returns only the base type.
    auto wall = std::make_unique<BoxEntity>(btVector3(2.0f, 2.0f, 2.0f));
    wall->SetStatic(true);
    // Its near side is at x = 1.8 - 0.5 = 1.3, and every result below follows from where the
    // wall's face lies. It starts at 1.0, which misses.
    auto body = Sphere(0.5f, {1.8f, 0.0f, 0.0f});
    space.Add(*wall);
    space.Add(*body);
    space.Update();
    EXPECT_TRUE(body->Pairs().empty());

    // The face moves out to 1.5, so the depth is 1.5 - 1.3 = 0.2. A static entity's cached bounds
    // would miss this if resizing did not refresh them.
    wall->SetExtents({3.0f, 2.0f, 2.0f});
    space.Update();
    ASSERT_EQ(body->Pairs().size(), 1u);
    EXPECT_NEAR(body->Pairs()[0].Contacts()[0].Depth, 0.2f, Tolerance);

    wall->SetPosition({-1.0f, 0.0f, 0.0f});
    space.Update();
    EXPECT_TRUE(body->Pairs().empty());
    // A quarter turn swaps the 3.0 edge for a 2.0 one along x, so back at the origin the face is
    // at 1.0 and misses. With the old orientation it would be at 1.5 and touch, so this is what
    // proves the turn was noticed.
    wall->SetOrientation(AboutUp(1.5707964f));
    wall->SetPosition({0.0f, 0.0f, 0.0f});
    space.Update();
    EXPECT_TRUE(body->Pairs().empty());

    // Half a unit further the turned wall's face is at 1.5 again, which brings the pair back so
    // that the next step has one to lose.
    wall->SetPosition({0.5f, 0.0f, 0.0f});
    space.Update();
    ASSERT_EQ(body->Pairs().size(), 1u);
    body->SetStatic(true);
    space.Update();
    EXPECT_TRUE(body->Pairs().empty());
    EXPECT_TRUE(wall->Pairs().empty());
}

// The first groups of a process are looked up in a bit table, later ones by search: a rule holds
// either way, in both orders, and only for the pair it names.
TEST(CollisionSpaceTest, GroupRulesHoldWhateverTheGroupIds) {
    std::vector<CollisionGroup> g;
    // The size test comes first because back() must not be called on an empty vector. How many
    // groups this makes depends on how many ids earlier tests in the same process have used.
    while (g.size() < 3 || g.back().Id < 130) {
        g.push_back(CollisionGroup::Create());
    }
    const std::size_t last = g.size() - 1;
    // Each rule is given in one order only; the cases below ask for them in reverse as well.
    CollisionRules::DefineNeverCollide({{g[0], g[1]}, {g[last], g[2]}, {g[last - 1], g[last - 2]}});
    const struct {
        CollisionGroup a, b;
        bool exempt;
    } cases[] = {{g[0], g[1], true},
                 {g[1], g[0], true},
                 {g[2], g[last], true},
                 {g[last - 2], g[last - 1], true},
                 {g[0], g[2], false},
                 {g[1], g[last], false},
                 {g[last], g[last - 1], false},
                 {g[last], g[last], false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CollisionRules::AreExempt(c.a, c.b), c.exempt) << c.a.Id << " and " << c.b.Id;
    }
}

TEST(CollisionSpaceTest, GroupRuleDefinedLaterDropsExistingPairs) {
    const CollisionGroup a = CollisionGroup::Create();
    const CollisionGroup b = CollisionGroup::Create();
    CollisionSpace space;
    auto first = Sphere(0.5f, Origin);
    auto second = Sphere(0.5f, {0.5f, 0.0f, 0.0f});
    first->SetGroup(a);
    second->SetGroup(b);
    space.Add(*first);
    space.Add(*second);
    space.Update();
    ASSERT_EQ(first->Pairs().size(), 1u);
    // Uses the two-argument form, with the groups in the opposite order to the entities. Unlike
    // the entity rule tested above, the effect on pairs is read only after another Update.
    CollisionRules::DefineNeverCollide(b, a);
    space.Update();
    EXPECT_TRUE(first->Pairs().empty());
}

// The reset forgets rules between small and large groups alike, and a world made afterwards
// defines its own again.
TEST(CollisionRulesTest, ResetForgetsEveryRuleAndWorldsDefineTheirsAgain) {
    std::vector<CollisionGroup> groups;
    for (int i = 0; i < 70; ++i) {
        groups.push_back(CollisionGroup::Create());
    }
    // One rule between the earliest groups made here and one between the latest, so a reset that
    // cleared only one kind of storage would leave a rule behind.
    CollisionRules::DefineNeverCollide({{groups[0], groups[1]}, {groups[68], groups[69]}});
    CollisionRules::ResetForTests();
    EXPECT_FALSE(CollisionRules::AreExempt(groups[0], groups[1]));
    EXPECT_FALSE(CollisionRules::AreExempt(groups[68], groups[69]));
    // Asking for the arena's groups must not bring their rule back; only constructing an Arena
    // may.
    EXPECT_FALSE(CollisionRules::AreExempt(Arena::FloorCollisionGroup(), Arena::WallCollisionGroup()));
    // The constructor has to define its rule each time. If it did so once per process, this would
    // fail whenever an earlier test had already built an arena before the reset.
    const Arena arena(Testing::ShippedContent()->Colliders);
    EXPECT_TRUE(CollisionRules::AreExempt(Arena::FloorCollisionGroup(), Arena::WallCollisionGroup()));
}

using Event = std::pair<Collidable*, Collidable*>;

// Three mutually touching spheres and a box touching one of them, added in the given order;
// order keys, when given, are set on the first two before they are added and on the others after.
std::vector<Event> RecordEvents(const std::vector<int>& insertionOrder,
                                const std::vector<std::uint64_t>& keys = {}) {
    std::vector<std::unique_ptr<Collidable>> entities;
    // The spheres' centres are at most 0.6 apart with radii of 0.5, so all three touch. The box's
    // right face is at x = -0.4, which only the first sphere, reaching to -0.5, gets to. That
    // makes four pairs and eight events, one for each side.
    entities.push_back(Sphere(0.5f, {0.0f, 0.0f, 0.0f}));
    entities.push_back(Sphere(0.5f, {0.6f, 0.0f, 0.0f}));
    entities.push_back(Sphere(0.5f, {0.3f, 0.5f, 0.0f}));
    entities.push_back(Box({1.0f, 1.0f, 1.0f}, {-0.9f, 0.0f, 0.0f}));
    std::vector<Event> events;
    CollisionSpace space;
    // Splitting the keys around Add covers both routes: a key already known when the entity joins,
    // and one changed afterwards, which has to move the entity within the space's order. Without
    // keys neither loop runs.
    for (std::size_t i = 0; i < keys.size() && i < 2; ++i) {
        entities[i]->SetOrderKey(keys[i]);
    }
    for (int index : insertionOrder) {
        space.Add(*entities[static_cast<std::size_t>(index)]);
    }
    for (std::size_t i = 2; i < keys.size(); ++i) {
        entities[i]->SetOrderKey(keys[i]);
    }
    for (auto& entity : entities) {
        entity->AddTouchHandler([&events](Collidable& self, Collidable& other, const CollisionPair& pair) {
            EXPECT_EQ(pair.Other, &other);
            events.emplace_back(&self, &other);
        });
    }
    space.Update();
    // Turn pointers into creation indices so runs can be compared.
    std::vector<Event> indexed;
    for (auto [self, other] : events) {
        // Returns a number disguised as a pointer, so Event can be reused. Counting from 1 leaves
        // null for an entity that was not found. These values may be compared but never
        // dereferenced.
        const auto indexOf = [&](Collidable* e) {
            for (std::size_t i = 0; i < entities.size(); ++i) {
                if (entities[i].get() == e) {
                    return reinterpret_cast<Collidable*>(i + 1);
                }
            }
            return static_cast<Collidable*>(nullptr);
        };
        indexed.emplace_back(indexOf(self), indexOf(other));
    }
    return indexed;
}

TEST(CollisionSpaceTest, TouchEventsComeInIdOrderWhateverTheInsertionOrder) {
    const auto at = [](std::size_t i) { return reinterpret_cast<Collidable*>(i); };
    // Sorted by the entity being handled, then by the other one. The numbers are creation order,
    // which decides when no keys are set.
    const std::vector<Event> expected{{at(1), at(2)}, {at(1), at(3)}, {at(1), at(4)}, {at(2), at(1)},
                                      {at(2), at(3)}, {at(3), at(1)}, {at(3), at(2)}, {at(4), at(1)}};
    EXPECT_EQ(RecordEvents({0, 1, 2, 3}), expected);
    EXPECT_EQ(RecordEvents({3, 2, 1, 0}), expected);
    EXPECT_EQ(RecordEvents({2, 0, 3, 1}), expected);
}

// A pooled projectile restored onto another pool object must still be handled in the same
// place: order keys, not creation order, decide.
TEST(CollisionSpaceTest, OrderKeysDecideTheEventOrder) {
    const auto at = [](std::size_t i) { return reinterpret_cast<Collidable*>(i); };
    // Keys 40, 30, 20, 10 belong to entities 1 to 4, so the lowest key puts 4 first and 1 last.
    // The same order applies to the partners: entity 1 meets 4, then 3, then 2.
    const std::vector<Event> expected{{at(4), at(1)}, {at(3), at(2)}, {at(3), at(1)}, {at(2), at(3)},
                                      {at(2), at(1)}, {at(1), at(4)}, {at(1), at(3)}, {at(1), at(2)}};
    EXPECT_EQ(RecordEvents({0, 1, 2, 3}, {40, 30, 20, 10}), expected);
    EXPECT_EQ(RecordEvents({3, 1, 0, 2}, {40, 30, 20, 10}), expected);
}

TEST(CollisionSpaceTest, OrderKeyCannotChangeDuringAnUpdate) {
    auto a = Sphere(0.5f, {0.0f, 0.0f, 0.0f});
    auto b = Sphere(0.5f, {0.5f, 0.0f, 0.0f});
    CollisionSpace space;
    space.Add(*a);
    space.Add(*b);
    // The handler runs inside Update, which works through the entities in key order. The exception
    // must pass out through the handler and Update to the caller.
    a->AddTouchHandler([](Collidable& self, Collidable&, const CollisionPair&) { self.SetOrderKey(99); });
    EXPECT_THROW(space.Update(), std::logic_error);
}

TEST(CollisionSpaceTest, AddRemoveAndMoveBetweenSpaces) {
    CollisionSpace attack;
    CollisionSpace move;
    auto a = Sphere(0.5f, Origin);
    auto b = Sphere(0.5f, {0.5f, 0.0f, 0.0f});
    move.Add(*a);
    move.Add(*b);
    // Adding an entity twice is harmless and does not list it twice.
    move.Add(*b);
    EXPECT_EQ(move.Entities().size(), 2u);
    move.Update();
    ASSERT_EQ(a->Pairs().size(), 1u);

    // Removal clears the pair from both sides at once, without waiting for an Update. Removing the
    // entity again further down must do nothing.
    move.Remove(*b);
    EXPECT_FALSE(move.Contains(*b));
    EXPECT_TRUE(a->Pairs().empty());
    EXPECT_TRUE(b->Pairs().empty());
    move.Remove(*b);

    attack.Add(*b);
    attack.Add(*a);  // moves a out of the move space
    // One entity was removed by hand and the other left because it was added elsewhere: an entity
    // belongs to one space at a time.
    EXPECT_TRUE(move.Entities().empty());
    attack.Update();
    EXPECT_EQ(a->Pairs().size(), 1u);

    // An entity that goes away leaves its space and every pair that named it.
    b.reset();
    // The destructor has to do this work, since the space and the pairs refer to entities they do
    // not own and would otherwise keep dangling pointers. The Update that follows would run into
    // one.
    EXPECT_EQ(attack.Entities().size(), 1u);
    EXPECT_TRUE(a->Pairs().empty());
    attack.Update();
    EXPECT_TRUE(a->Pairs().empty());
}

TEST(CollisionSpaceTest, HandlerMayRemoveEntitiesDuringTheUpdate) {
    CollisionSpace space;
    auto a = Sphere(0.5f, Origin);
    auto b = Sphere(0.5f, {0.5f, 0.0f, 0.0f});
    space.Add(*a);
    space.Add(*b);
    int bEvents = 0;
    // The first entity was created earlier, so its events come first. By the time the second would
    // be handled it has left the space, and its handler must not run even though the pair existed
    // when the update began.
    a->AddTouchHandler([&](Collidable&, Collidable& other, const CollisionPair&) { space.Remove(other); });
    b->AddTouchHandler([&](Collidable&, Collidable&, const CollisionPair&) { ++bEvents; });
    space.Update();
    EXPECT_EQ(bEvents, 0);
    EXPECT_FALSE(space.Contains(*b));
    // Without this the old handler would remove the second entity again before the nested Update
    // is tried.
    a->ClearTouchHandlers();
    a->AddTouchHandler([&](Collidable&, Collidable&, const CollisionPair&) { space.Update(); });
    space.Add(*b);
    EXPECT_THROW(space.Update(), std::logic_error);
}

TEST(CollisionSpaceTest, RayFindsTheFloorTopThroughTheFilter) {
    const CollisionGroup floorGroup = CollisionGroup::Create();
    CollisionSpace space;
    auto floor = Box({20.0f, 1.0f, 20.0f}, {0.0f, -0.5f, 0.0f});
    floor->SetGroup(floorGroup);
    floor->Tag = "Floor";
    auto ceiling = Box({2.0f, 0.2f, 2.0f}, {0.0f, 5.0f, 0.0f});
    ceiling->Tag = "Wall";
    // Its top, at y = 0.5, stands above the floor's, so the filtered ray has to pass both this and
    // the ceiling to reach the floor at y = 0.
    auto body = Sphere(0.5f, {0.0f, 0.0f, 0.0f});
    for (Collidable* entity : {floor.get(), ceiling.get(), body.get()}) {
        space.Add(*entity);
    }
    const btVector3 from(0.0f, 10.0f, 0.0f);
    const btVector3 to(0.0f, -10.0f, 0.0f);
    const auto onlyFloor = [&](const Collidable& entry) { return entry.Group() == floorGroup; };

    // No Update is called anywhere in this test: a ray must find entities from their placement as
    // soon as they are added.
    const auto hit = space.RayCast(from, to, onlyFloor);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Entry, floor.get());
    EXPECT_NEAR(hit->Point.y(), 0.0f, Tolerance);
    ExpectNear(hit->Normal, {0.0f, 1.0f, 0.0f});

    const auto unfiltered = space.RayCast(from, to);
    ASSERT_TRUE(unfiltered.has_value());
    EXPECT_EQ(unfiltered->Entry->Tag, "Wall");
    // With no filter the nearest hit wins: the ceiling's top at 5.0 + 0.1, half its height of 0.2.
    EXPECT_NEAR(unfiltered->Point.y(), 5.1f, Tolerance);

    // Each of these must come back empty rather than fail: a filter that refuses everything, a ray
    // at x = 30 past the floor's edge at 10, a ray of no length, and one starting at NaN.
    EXPECT_FALSE(space.RayCast(from, to, [](const Collidable&) { return false; }).has_value());
    EXPECT_FALSE(space.RayCast({30.0f, 10.0f, 0.0f}, {30.0f, -10.0f, 0.0f}, onlyFloor).has_value());
    EXPECT_FALSE(space.RayCast(from, from, onlyFloor).has_value());
    EXPECT_FALSE(space.RayCast({NAN, 0.0f, 0.0f}, to).has_value());
}

TEST(CollisionSpaceTest, OrientationIsNormalisedAndZeroMeansIdentity) {
    auto box = Box({1.0f, 1.0f, 1.0f}, Origin);
    // A zero quaternion has no direction and dividing by its length would give NaN, so identity
    // takes its place.
    box->SetOrientation(btQuaternion(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box->Orientation(), btQuaternion::getIdentity());
    box->SetOrientation(btQuaternion(0.0f, 2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(box->Orientation().length(), 1.0f, 1e-6f);
    box->SetPosition({1.0f, 2.0f, 3.0f});
    // A position that is not finite is dropped whole: the entity keeps the last good one, and the
    // valid y and z are not taken over either.
    box->SetPosition({NAN, 0.0f, 0.0f});
    EXPECT_EQ(box->Position(), btVector3(1.0f, 2.0f, 3.0f));
}

}  // namespace
}  // namespace Velmor::Physics
