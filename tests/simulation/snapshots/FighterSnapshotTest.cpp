/*
 * Checks what a fighter saves, restores and records for display while a battle advances tick by
 * tick. The fixture drives a whole Game with inputs that depend only on the tick number, so
 * running the same ticks again feeds in the same input. Some tests pass a PlayerSnapshot or
 * GameState back in and compare the outcome. The others read StateHistory, whose front is the
 * newest tick, to check its length, order and the contents of each VisualState.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/EnumNames.h"
#include "simulation/fighter/Player.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/BlockState.h"
#include "simulation/states/BlockStunState.h"
#include "simulation/states/GrabState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/KnockDownDeadState.h"
#include "simulation/states/KnockDownState.h"
#include "simulation/states/State.h"
#include "simulation/states/WalkState.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

class FighterSnapshot : public testing::Test {
protected:
    // The game is built from the battle data, so battle must stay declared before game: members
    // are initialised in declaration order and destroyed in reverse.
    FighterSnapshot() : battle(ShippedBattle()), game(*battle) {}

    // Continues after the game's last tick, so calls can be chained, and does nothing if that tick
    // is already reached. Player1 presses attack on multiples of 20: a run to 75 does so on ticks
    // 20, 40 and 60.
    void RunTo(std::int32_t last) {
        for (std::int32_t tick = game.LastTick + 1; tick <= last; ++tick) {
            GameInput p1 = Stick(0.0f, 1.0f);
            p1.AttackLeft = tick % 20 == 0;
            game.Tick(FrameAt(tick, p1, Stick(1.0f, 0.0f)));
        }
    }

    Gameplay::GameTime At(std::int32_t tick) {
        Gameplay::GameTime time;
        time.CurrentTick = tick;
        return time;
    }

    std::unique_ptr<BattleData> battle;
    Game game;
};

TEST_F(FighterSnapshot, RestoringItsOwnSnapshotChangesNothing) {
    RunTo(75);
    Player& p1 = *game.Player1;
    const PlayerSnapshot before = p1.Snapshot();
    // Comparing the state's address as well shows that the restore leaves the fighter in the same
    // state object, not just in one with equal values.
    State* const state = p1.CurrentState;
    p1.SyncSnapshot(before, At(75));
    EXPECT_EQ(p1.CurrentState, state);
    EXPECT_EQ(p1.Snapshot(), before);
}

TEST_F(FighterSnapshot, ConfirmedDeadStaysOnceARestoreCarriedDeath) {
    RunTo(10);
    Player& p2 = *game.Player2;
    EXPECT_FALSE(p2.ConfirmedDead());
    PlayerSnapshot dead = p2.Snapshot();
    dead.Health = 0.0f;
    p2.SyncSnapshot(dead, At(10));
    EXPECT_TRUE(p2.ConfirmedDead());
    // Health follows the second restore back up to 50, but the confirmed death is a latch that a
    // later living snapshot does not clear.
    PlayerSnapshot alive = dead;
    alive.Health = 50.0f;
    p2.SyncSnapshot(alive, At(10));
    EXPECT_EQ(p2.Health, 50.0f);
    EXPECT_TRUE(p2.ConfirmedDead());
}

TEST_F(FighterSnapshot, HistoryHoldsEachTickOnceNewestFirstAfterARollback) {
    RunTo(30);
    // The state for tick 25 comes from a second game fed the same inputs as RunTo, because the
    // first one has already reached tick 30. It is returned by value, so it outlives that game.
    const GameState at25 = [&] {
        Game replay(*battle);
        for (std::int32_t tick = 1; tick <= 25; ++tick) {
            GameInput p1 = Stick(0.0f, 1.0f);
            p1.AttackLeft = tick % 20 == 0;
            replay.Tick(FrameAt(tick, p1, Stick(1.0f, 0.0f)));
        }
        return replay.State();
    }();
    // The replay of ticks 26 to 30 needs LastTick to be back at 25 after this. Those ticks are
    // already in the history, so the new records must take the place of the old ones.
    game.SyncState(at25, At(25));
    RunTo(30);
    const auto& history = game.Player1->StateHistory;
    ASSERT_EQ(history.Size(), 20u);
    for (std::size_t i = 0; i < history.Size(); ++i) {
        // Index 0 is tick 30 and index 19 is tick 11; a duplicate or a gap would shift every later
        // entry.
        EXPECT_EQ(history[i]->GameTick, 30 - static_cast<std::int32_t>(i));
        EXPECT_TRUE(history[i]->Valid);
    }
}

TEST_F(FighterSnapshot, HistoryKeepsTheTwentyNewestTicks) {
    RunTo(20);
    const auto& history = game.Player1->StateHistory;
    ASSERT_EQ(history.Size(), 20u);
    EXPECT_EQ(history.Back()->GameTick, 1);
    // One tick past the capacity pushes out the oldest record, so the back moves from tick 1 to
    // tick 2.
    RunTo(21);
    EXPECT_EQ(history.Size(), 20u);
    EXPECT_EQ(history.Front()->GameTick, 21);
    EXPECT_EQ(history.Back()->GameTick, 2);
    EXPECT_EQ(history.Front()->GameTime(), Gameplay::GameTime::TickTimeInMilliseconds(21));
}

// Both fire on tick 2: Player2's grenade leaves on tick 14, Player1's rocket on tick 16.
TEST_F(FighterSnapshot, HistoryRecordShowsTheTickWithItsLiveProjectiles) {
    for (std::int32_t tick = 1; tick <= 20; ++tick) {
        GameInput fire = Idle();
        // Both fighters get the same input; the differing projectiles come from the fighters
        // themselves.
        fire.AttackRanged = tick == 2;
        game.Tick(FrameAt(tick, fire, fire));
    }
    struct Case {
        Player* fighter;
        PlayerAction action;
        EmissionType projectile;
        std::int32_t launchTick;
    };
    const Case cases[] = {{game.Player1.get(), PlayerAction::RocketAttack, EmissionType::Rocket, 16},
                          {game.Player2.get(), PlayerAction::GrenadeAttack, EmissionType::Grenade, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fighter->Id);
        const Player& p = *c.fighter;
        // Must stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ(p.EmissionsManager->Emissions.size(), 1u);
        const Emission* live = p.EmissionsManager->Emissions.front();
        ASSERT_EQ(live->Snapshot.EmissionType, c.projectile);

        const VisualState& shown = *p.StateHistory.Front();
        EXPECT_TRUE(shown.Valid);
        EXPECT_EQ(shown.GameTick, 20);
        EXPECT_EQ(shown.Position, p.Position);
        EXPECT_EQ(shown.Rotation, p.Rotation);
        EXPECT_EQ(shown.PlayerAction, c.action);
        EXPECT_EQ(shown.Animation, EnumName(c.action));
        EXPECT_EQ(shown.AnimationTick, p.CurrentState->AnimationTick());
        EXPECT_FALSE(shown.BlendAnimation);
        EXPECT_FALSE(shown.Freeze);
        // The fighter's own object, so the view finds it by its identifier.
        EXPECT_EQ(shown.Emissions, std::vector<const Emission*>{live});

        // Launched with a muzzle flash on its tick; nothing to show the tick before.
        const VisualState& launch = *p.StateHistory[static_cast<std::size_t>(20 - c.launchTick)];
        // With tick 20 at index 0, the rocket's launch on tick 16 is at index 4 and the grenade's
        // on tick 14 at index 6. The tick before a launch is one index further back.
        ASSERT_EQ(launch.GameTick, c.launchTick);
        EXPECT_EQ(launch.Emissions, std::vector<const Emission*>{live});
        ASSERT_FALSE(launch.Events.empty());
        EXPECT_EQ(launch.Events.back().Name, PlayerEventName::Muzzle);
        const VisualState& before = *p.StateHistory[static_cast<std::size_t>(20 - c.launchTick + 1)];
        EXPECT_TRUE(before.Emissions.empty());
    }
}

// The view blends into every state but attacks (the grab's too), hit stuns and knock-downs (the
// dead one too), and marks the frozen ticks.
TEST_F(FighterSnapshot, HistoryRecordBlendsAndFreezesByState) {
    Player& p = *game.Player1;
    struct Case {
        State* state;
        bool frozen;
        bool blend;
    };
    // The frozen column is an input and the blend column an expectation. All four combinations
    // occur, which shows that freezing and blending do not depend on each other.
    const Case cases[] = {
        {p.idleState.get(), false, true},          {p.walkState.get(), false, true},
        {p.blockState.get(), true, true},          {p.blockStunState.get(), false, true},
        {p.attackState.get(), false, false},       {p.grabState.get(), true, false},
        {p.hitStunState.get(), false, false},      {p.knockDownState.get(), false, false},
        {p.knockDownDeadState.get(), true, false},
    };
    // These states take their action or stun values from outside, so they are filled in before the
    // loop starts them.
    p.attackState->PreInitialize(PlayerAction::Attack1);
    p.walkState->PlayerAction = PlayerAction::WalkForward;
    p.hitStunState->PreInitialize(16, 0.2f, PlayerAction::Attack1);
    p.blockStunState->PreInitialize(16, 0.2f, PlayerAction::Attack1);
    std::int32_t tick = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.state->Name)));
        // Each case gets its own tick, so its record becomes a new front entry instead of sharing
        // a tick with the previous case.
        p.Time.CurrentTick = tick++;
        p.StartState(*c.state);
        // Set after StartState, so the tick sees the table's value whatever starting the state did
        // to the counter. ManageStateTick then writes the record that is read below.
        p.FreezeFrameLeft = c.frozen ? 3 : 0;
        p.ManageStateTick();
        const VisualState& shown = *p.StateHistory.Front();
        EXPECT_EQ(shown.BlendAnimation, c.blend);
        EXPECT_EQ(shown.Freeze, c.frozen);
    }
}

}  // namespace
