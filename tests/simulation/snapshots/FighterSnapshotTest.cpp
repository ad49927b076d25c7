#include <gtest/gtest.h>

#include <cstdint>

#include "simulation/fighter/Player.h"
#include "simulation/states/State.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

class FighterSnapshot : public testing::Test {
protected:
    FighterSnapshot() : battle(ShippedBattle()), game(*battle) {}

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
    PlayerSnapshot alive = dead;
    alive.Health = 50.0f;
    p2.SyncSnapshot(alive, At(10));
    EXPECT_EQ(p2.Health, 50.0f);
    EXPECT_TRUE(p2.ConfirmedDead());
}

TEST_F(FighterSnapshot, HistoryHoldsEachTickOnceNewestFirstAfterARollback) {
    RunTo(30);
    const GameState at25 = [&] {
        Game replay(*battle);
        for (std::int32_t tick = 1; tick <= 25; ++tick) {
            GameInput p1 = Stick(0.0f, 1.0f);
            p1.AttackLeft = tick % 20 == 0;
            replay.Tick(FrameAt(tick, p1, Stick(1.0f, 0.0f)));
        }
        return replay.State();
    }();
    game.SyncState(at25, At(25));
    RunTo(30);
    const auto& history = game.Player1->StateHistory;
    ASSERT_EQ(history.Size(), 20u);
    for (std::size_t i = 0; i < history.Size(); ++i) {
        EXPECT_EQ(history[i]->GameTick, 30 - static_cast<std::int32_t>(i));
        EXPECT_TRUE(history[i]->Valid);
    }
}

TEST_F(FighterSnapshot, HistoryKeepsTheTwentyNewestTicks) {
    RunTo(20);
    const auto& history = game.Player1->StateHistory;
    ASSERT_EQ(history.Size(), 20u);
    EXPECT_EQ(history.Back()->GameTick, 1);
    RunTo(21);
    EXPECT_EQ(history.Size(), 20u);
    EXPECT_EQ(history.Front()->GameTick, 21);
    EXPECT_EQ(history.Back()->GameTick, 2);
    EXPECT_EQ(history.Front()->GameTime(), Gameplay::GameTime::TickTimeInMilliseconds(21));
}

}  // namespace
