/*
 * Checks the bleeding modifier from its start to its removal, and its restoring from a record.
 * Bleeding takes the given amount of health on its first tick and again after every 60 elapsed
 * ticks, up to and including its duration. Elapsed time is counted from a stored start tick, so a
 * restored modifier continues at the right place. The tests step the fighter tick by tick and
 * compare its health.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "simulation/fighter/Player.h"
#include "simulation/modifiers/BleedingModifier.h"
#include "simulation/states/State.h"
#include "tests/simulation/moves/MovesFixture.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

// The elapsed ticks on which the fighter lost health, stepping from `start` until the
// modifier is gone.
std::vector<std::int32_t> LossTicks(Player& p, std::int32_t start) {
    std::vector<std::int32_t> ticks;
    // The list is checked before each step, so the step that removes the modifier is still
    // examined for a loss.
    for (std::int32_t t = start; !p.Modifiers.empty(); ++t) {
        const float before = p.Health;
        Step(p, t, Idle());
        if (p.Health != before) {
            ticks.push_back(t - start);
            bool event = false;
            for (const PlayerEventData& e : p.CurrentState->Events()) {
                // HitDamage carries the signed change, so a loss of 5 must appear as -5 and not as
                // 5.
                event = event || (e.Name == PlayerEventName::Health && e.HitDamage == p.Health - before);
            }
            EXPECT_TRUE(event) << t;
        }
        // Ends the loop if the modifier is never removed. ADD_FAILURE does not stop the function,
        // so the break is needed.
        if (t - start > 1000) {
            ADD_FAILURE() << "never ends";
            break;
        }
    }
    return ticks;
}

}  // namespace

TEST(Bleeding, LossTable) {
    struct Case {
        float perSecond;
        std::int32_t duration;
        std::vector<std::int32_t> losses;
        std::int32_t endsAt;
    };
    // The duration itself counts: 120 ticks give losses at 0, 60 and 120, so 3 times 5 is 15
    // health, while 59 ticks give one loss. Even a duration of 0 costs one portion.
    const std::vector<Case> cases = {
        {5.0f, 150, {0, 60, 120}, 150},
        {5.0f, 120, {0, 60, 120}, 120},
        {2.5f, 59, {0}, 59},
        {3.0f, 0, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        const float health = p1.Health;
        // StartBleeding takes its start from the current tick, so this must be set first and agree
        // with the 40 given to LossTicks.
        p1.Time.CurrentTick = 40;
        p1.StartBleeding(c.perSecond, c.duration);
        ASSERT_EQ(p1.Modifiers.size(), 1u);
        EXPECT_EQ(LossTicks(p1, 40), c.losses);
        // The fighter keeps the modifier object after it has left the Modifiers list, so its final
        // state can still be read.
        EXPECT_TRUE(p1.bleedingModifier->Finished);
        EXPECT_EQ(p1.bleedingModifier->elapsedTick(), c.endsAt);
        EXPECT_FLOAT_EQ(health - p1.Health, c.perSecond * static_cast<float>(c.losses.size()));
    }
}

TEST(Bleeding, SecondStartChangesNothingAndFrozenTicksStillBleed) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    p1.Time.CurrentTick = 10;
    p1.StartBleeding(4.0f, 200);
    p1.Time.CurrentTick = 30;
    // Stronger and shorter than the first bleeding, and ignored while that one runs: rate, start
    // and number of modifiers stay the same.
    p1.StartBleeding(50.0f, 20);
    EXPECT_EQ(p1.Modifiers.size(), 1u);
    EXPECT_EQ(p1.bleedingModifier->EnergyPerSecond, 4.0f);
    EXPECT_EQ(p1.bleedingModifier->startTick, 10);
    const float health = p1.Health;
    // More than the 61 steps that follow, so the freeze cannot run out during them.
    p1.FreezeFrameLeft = 100;
    for (std::int32_t t = 10; t <= 70; ++t) {
        Step(p1, t, Idle());
    }
    // Ticks 10 to 70 contain the elapsed ticks 0 and 60, so two losses of 4.
    EXPECT_FLOAT_EQ(health - p1.Health, 8.0f);
}

TEST(Bleeding, RestoreChecksNamesFirstAndOwnsTheModifier) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    // Never bled: the restored modifier still acts on this fighter.
    ModifierSnapshot record;
    record.Name = PlayerModifierName::Bleeding;
    record.StartTick = 100;
    record.OriginalStartTick = 100;
    // Rate and duration, in the order StartBleeding takes them.
    record.BleedingSnapshot = {6.0f, 90};
    p1.SyncModifiers({record});
    ASSERT_EQ(p1.Modifiers.size(), 1u);
    EXPECT_EQ(p1.bleedingModifier->Snapshot(), record);
    const float health = p1.Health;
    // Tick 160 is 60 ticks after the recorded start, so one portion is due. The portion of tick
    // 100 is not made up for.
    Step(p1, 160, Idle());
    EXPECT_FLOAT_EQ(health - p1.Health, 6.0f);

    ModifierSnapshot unknown = record;
    unknown.Name = static_cast<PlayerModifierName>(3);
    try {
        // The acceptable record comes first on purpose. If records were applied one by one, it
        // would have changed the modifier before the unknown name was met.
        p1.SyncModifiers({ModifierSnapshot{}, unknown});
        ADD_FAILURE() << "accepted an unknown modifier";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Unknown modifier: 3");
    }
    EXPECT_EQ(p1.Modifiers.size(), 1u);
    EXPECT_EQ(p1.bleedingModifier->startTick, 100);
    // The list describes the complete state, so an empty one ends the bleeding.
    p1.SyncModifiers({});
    EXPECT_TRUE(p1.Modifiers.empty());

    // A modifier without an owner does nothing rather than crash.
    BleedingModifier orphan;
    orphan.PreInitialize(1.0f, 10);
    orphan.Tick();
    EXPECT_FALSE(orphan.Finished);
}
