/*
 * Pins the similarity score that Bobot::recordPairScore gives two state records, where a higher
 * score means a closer match. The function is called without a bot or a world, so each case is
 * just two records and a sum. Each sum is written as its bonuses and penalties, which shows the
 * weight of every difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "bots/Bobot.h"

namespace Velmor::Ai {
namespace {

StateRecord Far() {
    StateRecord r;
    r.RelativePosition = btVector3(10.0f, 0.0f, 0.0f);
    return r;
}

TEST(BobotScoring, PairScoreTable) {
    struct Case {
        const char* name;
        StateRecord a;
        StateRecord b;
        float expected;
    };
    // The two grenades differ by 40 start ticks, 0.5 in position and 40 degrees, which cost 2, 5
    // and 40 points: 0.05 a tick, 10 a unit and 1 a degree.
    StateRecord grenade;
    grenade.ClosestProjectileType = EmissionType::Grenade;
    grenade.ClosestProjectileStartTick = 100;
    grenade.RelativePositionToClosestProjectile = btVector3(1.0f, 0.0f, 0.0f);
    grenade.RelativeAngleToClosestProjectile = 30.0f;
    StateRecord otherGrenade = grenade;
    otherGrenade.ClosestProjectileStartTick = 140;
    otherGrenade.RelativePositionToClosestProjectile = btVector3(1.0f, 0.0f, 0.5f);
    otherGrenade.RelativeAngleToClosestProjectile = -10.0f;
    // The fighters' own states do not count once a projectile is in play.
    otherGrenade.MyState = PlayerStateName::Attack;
    // Differs from the grenade in kind alone, and that is enough to bring the score to 0.
    StateRecord rocket = grenade;
    rocket.ClosestProjectileType = EmissionType::Rocket;

    StateRecord hurt;
    hurt.Health = 70.0f;
    hurt.OtherHealth = 95.0f;
    StateRecord whole;
    whole.Health = 100.0f;
    whole.OtherHealth = 100.0f;

    StateRecord attackA;
    attackA.MyState = attackA.OtherState = PlayerStateName::Attack;
    attackA.MyPlayerAction = attackA.OtherPlayerAction = PlayerAction::Attack1;
    StateRecord attackB = attackA;
    attackB.OtherPlayerAction = PlayerAction::Attack2;
    attackB.OtherStateTick = 40;

    // near2 keeps the default position, so the gap is the other record's x. The weight falls in
    // steps: 20 a unit at 2.0, 10 at 2.1 and 1 at 4.2, where the angle stops counting.
    StateRecord near1;
    near1.RelativePosition = btVector3(2.0f, 0.0f, 0.0f);
    near1.RelativeAngle = 10.0f;
    StateRecord near2;
    near2.RelativeAngle = -20.0f;
    StateRecord mid = near1;
    mid.RelativePosition = btVector3(2.1f, 0.0f, 0.0f);
    StateRecord edge = near1;
    edge.RelativePosition = btVector3(4.2f, 0.0f, 0.0f);

    const Case cases[] = {
        {"kinds differ", grenade, rocket, 0.0f},
        {"none and grenade", StateRecord{}, grenade, 0.0f},
        {"same empty situation", StateRecord{}, StateRecord{}, 2000.0f + 400.0f},
        {"health differences", hurt, whole, 2000.0f + 400.0f - 30.0f - 5.0f},
        {"same attack of the rival, another action of mine", attackA, attackB,
         2000.0f + 200.0f + 300.0f - 2.0f},
        {"just under 2.1 apart", near1, near2, 2000.0f + 400.0f - 20.0f * 2.0f - 30.0f},
        {"2.1 apart", mid, near2, 2000.0f + 400.0f - 10.0f * 2.1f - 30.0f},
        {"4.2 apart ignores the angle", edge, near2, 2000.0f + 400.0f - 4.2f},
        {"two grenades", grenade, otherGrenade, 2000.0f - 2.0f - 5.0f - 40.0f},
    };
    // The tolerance covers float rounding, as floats near 2400 are about 0.00024 apart. Swapping
    // the records must give exactly the same score.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Bobot::recordPairScore(c.a, c.b), c.expected, 1e-3f);
        EXPECT_EQ(Bobot::recordPairScore(c.a, c.b), Bobot::recordPairScore(c.b, c.a));
    }
}

// The ticks differ by 4294967295, which overflows a 32-bit subtraction. At 0.05 a tick the penalty
// far outweighs the bonuses, so the score must be finite and negative.
TEST(BobotScoring, OddRecordedValuesGiveADefinedScore) {
    StateRecord odd = Far();
    odd.OtherStateTick = INT32_MAX;
    StateRecord other = Far();
    other.OtherStateTick = INT32_MIN;
    const float score = Bobot::recordPairScore(odd, other);
    EXPECT_TRUE(std::isfinite(score));
    EXPECT_LT(score, 0.0f);
}

}  // namespace
}  // namespace Velmor::Ai
