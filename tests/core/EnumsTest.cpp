/*
 * Pins the numbers, names and parsing of the gameplay enumerations, and the dash helpers built on
 * them, to fixed values. A renumbered or renamed entry among those listed fails here before it can
 * disagree with stored data.
 */
#include <gtest/gtest.h>

#include "core/gameplay/AttackDirection.h"
#include "core/gameplay/Hitbox.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerActionMethods.h"
#include "core/gameplay/PlayerEventName.h"
#include "core/gameplay/PlayerStateName.h"
#include "core/gameplay/PlayerWeapon.h"
#include "core/gameplay/TriggerType.h"

using namespace Velmor;

namespace {

// Numbers are on the wire and in content, so spot-check them across each enumeration.
TEST(Enums, NumbersAndNames) {
    // The count of 53 fits BlockStart at 52 being the last entry. An entry added at the end
    // changes only the count, while one inserted earlier also shifts the numbers after it.
    EXPECT_EQ(EnumCount<PlayerAction>(), 53u);
    EXPECT_EQ(static_cast<int>(PlayerAction::Idle), 21);
    EXPECT_EQ(static_cast<int>(PlayerAction::Victory), 36);
    EXPECT_EQ(static_cast<int>(PlayerAction::HitFrontHeavyLeft), 49);
    EXPECT_EQ(static_cast<int>(PlayerAction::BlockStart), 52);
    EXPECT_EQ(EnumName(PlayerAction::WalkBackwardRight), "WalkBackwardRight");
    EXPECT_EQ(EnumCount<PlayerStateName>(), 19u);
    EXPECT_EQ(static_cast<int>(PlayerStateName::OutOfStamina), 4);
    EXPECT_EQ(static_cast<int>(PlayerStateName::BlockStart), 18);
    EXPECT_EQ(EnumCount<PlayerEventName>(), 23u);
    EXPECT_EQ(static_cast<int>(PlayerEventName::Shield), 21);
    EXPECT_EQ(EnumName(PlayerEventName::Grab), "Grab");
    EXPECT_EQ(static_cast<int>(PlayerWeapon::Chain), 2);
    EXPECT_EQ(static_cast<int>(TriggerType::AttackRanged), 4);
    EXPECT_EQ(static_cast<int>(Hitbox::Size), 4);
    EXPECT_EQ(static_cast<int>(AttackDirection::Right), 2);
}

TEST(Enums, ParseAndOutOfRangeNames) {
    EXPECT_EQ(ParseEnum<PlayerAction>("HeavyAttack2"), PlayerAction::HeavyAttack2);
    EXPECT_EQ(ParseEnum<PlayerWeapon>("Axe"), PlayerWeapon::Axe);
    // Parsing is case-sensitive, and a miss gives no value instead of falling back to some entry.
    EXPECT_EQ(ParseEnum<PlayerWeapon>("axe"), std::nullopt);
    // 53 is one past the last action and -1 is one before the first, so the lookup has to check
    // its argument at both ends. IsDefined takes the raw number, before any cast.
    EXPECT_EQ(EnumName(static_cast<PlayerAction>(53)), "");
    EXPECT_EQ(EnumName(static_cast<PlayerAction>(-1)), "");
    EXPECT_TRUE(IsDefined<PlayerAction>(52));
    EXPECT_FALSE(IsDefined<PlayerAction>(53));
}

TEST(PlayerActionMethods, DashesAndDirections) {
    struct Case {
        PlayerAction action;
        bool dash;
        btVector3 direction;
    };
    for (const Case& c :
         {Case{PlayerAction::None, false, {0, 0, 0}}, Case{PlayerAction::DashBackward, true, {0, 0, -1}},
          Case{PlayerAction::DashForward, true, {0, 0, 1}}, Case{PlayerAction::DashLeft, true, {-1, 0, 0}},
          Case{PlayerAction::DashRight, true, {1, 0, 0}}, Case{PlayerAction::Attack1, false, {0, 0, 0}},
          Case{PlayerAction::WalkForward, false, {0, 0, 0}}}) {
        // Forward is +z and right is +x, each with length one. WalkForward gives the zero vector
        // like other non-dashes, so the direction cannot be used to steer a walk.
        EXPECT_EQ(PlayerActionMethods::IsDash(c.action), c.dash) << EnumName(c.action);
        EXPECT_EQ(PlayerActionMethods::GetDirection(c.action), c.direction) << EnumName(c.action);
    }
}

}  // namespace
