/*
 * Checks lookups in a GameDataHolder and in ColliderListData, and the file paths that Path builds.
 * Timelines are looked up by weapon first and by action alone second, and a missing timeline or
 * bobot throws a ContentError, while a missing collider gives a null pointer. The holder is put
 * together by hand, with a different Length in each timeline, so that the length found tells which
 * entry was chosen. The path test sets RESOURCES_PATH for the process while it runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "simulation/content/ContentError.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/contentfiles/Path.h"
#include "tests/support/ScopedEnvironment.h"

namespace Velmor {
namespace {

// Length serves here as a label for the timeline, not as a duration.
ActionData WithLength(int length) {
    ActionData data;
    data.Length = length;
    return data;
}

// Idle only weapon-independent; Attack1 weapon-independent and for Axe; HeavyAttack1 for Axe only.
GameDataHolder Holder() {
    GameDataHolder holder;
    holder.PlayerActionData.push_back({PlayerAction::Idle, WithLength(1)});
    holder.PlayerActionData.push_back({PlayerAction::Attack1, WithLength(2)});
    // Fist has an entry with no timelines and Chain has no entry at all. Both situations must lead
    // to the weapon-independent list.
    holder.WeaponPlayerActionData.push_back({PlayerWeapon::Fist, {}});
    holder.WeaponPlayerActionData.push_back(
        {PlayerWeapon::Axe,
         {{PlayerAction::Attack1, WithLength(3)}, {PlayerAction::HeavyAttack1, WithLength(4)}}});
    // A second Axe entry is never consulted.
    holder.WeaponPlayerActionData.push_back({PlayerWeapon::Axe, {{PlayerAction::Idle, WithLength(9)}}});
    return holder;
}

TEST(GameDataHolderTest, WeaponLookupFallsBackToTheWeaponIndependentTimeline) {
    struct Case {
        PlayerWeapon weapon;
        PlayerAction action;
        int length;  // 0: missing
    };
    // Axe with Idle shows the order of the search: the first Axe entry has no Idle, so the result
    // is the common timeline with 1 and not the 9 of the second Axe entry.
    const Case cases[] = {
        {PlayerWeapon::Fist, PlayerAction::Idle, 1},
        {PlayerWeapon::Axe, PlayerAction::Idle, 1},
        {PlayerWeapon::Chain, PlayerAction::Idle, 1},
        {PlayerWeapon::Axe, PlayerAction::Attack1, 3},
        {PlayerWeapon::Fist, PlayerAction::Attack1, 2},
        {PlayerWeapon::Chain, PlayerAction::Attack1, 2},
        {PlayerWeapon::Axe, PlayerAction::HeavyAttack1, 4},
        {PlayerWeapon::Fist, PlayerAction::HeavyAttack1, 0},
        {PlayerWeapon::Chain, PlayerAction::Grab, 0},
    };
    GameDataHolder holder = Holder();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.weapon)) + " " + std::string(EnumName(c.action)));
        if (c.length == 0) {
            try {
                holder.GetActionData(c.weapon, c.action);
                // Reached only when the lookup did not throw. Without this line a silent success
                // would pass the test.
                ADD_FAILURE();
            } catch (const ContentError& e) {
                // The message names the action but not the weapon that was asked for.
                EXPECT_EQ(std::string(e.what()), "Missing action data " + std::string(EnumName(c.action)));
            }
        } else {
            EXPECT_EQ(holder.GetActionData(c.weapon, c.action).Length, c.length);
        }
    }
    // The lookup without a weapon does not search the weapon lists: HeavyAttack1 exists for Axe
    // and is still missing here.
    EXPECT_THROW(holder.GetActionData(PlayerAction::HeavyAttack1), ContentError);
}

// Unlike the lookup, the list also contains the second Axe entry, so 9 appears at its end.
TEST(GameDataHolderTest, ActionDataListHoldsIndependentThenWeaponTimelines) {
    GameDataHolder holder = Holder();
    std::vector<int> lengths;
    for (ActionData* data : holder.GetActionDataList()) {
        lengths.push_back(data->Length);
    }
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3, 4, 9}));
}

// Names are compared with their case, so "Tavine" does not find "tavine".
TEST(GameDataHolderTest, BobotLookupIsExact) {
    GameDataHolder holder;
    holder.Bobots.push_back({"tavine", {Ai::StateAndAction{}}});
    EXPECT_EQ(holder.GetBobot("tavine").size(), 1u);
    try {
        holder.GetBobot("Tavine");
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "Missing bobot Tavine");
    }
}

TEST(GameDataHolderTest, ColliderLookupIsExactAndMayFindNothing) {
    ColliderListData colliders;
    SphereColliderData sphere;
    sphere.Name = "PlayerCollider";
    sphere.Radius = 0.5f;
    colliders.SphereColliders.push_back(sphere);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(colliders.GetSphereCollider("PlayerCollider"), nullptr);
    EXPECT_EQ(colliders.GetSphereCollider("PlayerCollider")->Radius, 0.5f);
    EXPECT_EQ(colliders.GetSphereCollider("playercollider"), nullptr);
    // Each shape has its own list, so the name of a sphere is not found among the boxes.
    EXPECT_EQ(colliders.GetBoxCollider("PlayerCollider"), nullptr);
    EXPECT_EQ(colliders.GetCapsuleCollider("x"), nullptr);
    EXPECT_EQ(colliders.GetMeshCollider("x"), nullptr);
}

TEST(PathTest, ResourcesRootComesFromTheEnvironmentWhenSet) {
    // An unset variable and an empty one both mean the default root. The cast gives the two list
    // elements one common type, which nullptr alone would not have.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        const Testing::ScopedEnvironment resources("RESOURCES_PATH", unset);
        EXPECT_EQ(Path::ResourcesPath(), "Assets/Multiplayer/Resources/");
    }
    // The value ends in a slash and comes back unchanged; the names below are appended to it.
    const Testing::ScopedEnvironment resources("RESOURCES_PATH", "/data/content/");
    EXPECT_EQ(Path::ResourcesPath(), "/data/content/");
    EXPECT_EQ(Path::PlayerAction(), "/data/content/Actions/");
    EXPECT_EQ(Path::ColliderList(), "/data/content/Colliders.json");
    EXPECT_EQ(Path::Battle(), "/data/content/Battle.json");
    EXPECT_EQ(Path::GetBobotPath("merko"), "/data/content/Bobots/merko.json");
    // The fixed set of profile names, in this order. A content folder needs a file for each of
    // them, as the file loading tests show.
    EXPECT_EQ(Path::Bobots(), (std::vector<std::string>{"tavine", "merko", "rudel", "ivra"}));
    // The base folder is passed in and does not depend on RESOURCES_PATH. Here the separator is
    // added by the function.
    EXPECT_EQ(Path::Replays("/home/p"), "/home/p/Data/Replays/");
}

}  // namespace
}  // namespace Velmor
