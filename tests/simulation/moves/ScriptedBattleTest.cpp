#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "simulation/fighter/Player.h"
#include "simulation/modifiers/Modifier.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/LoseState.h"
#include "simulation/states/State.h"
#include "simulation/states/VictoryState.h"
#include "tests/simulation/moves/MovesFixture.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

constexpr float Pi = 3.14159265f;

// Drives one battle of the shipped content tick by tick and records what landed.
class Script {
public:
    using Inputs = std::function<std::pair<GameInput, GameInput>(std::int32_t elapsed)>;
    using Done = std::function<bool()>;

    Script() : game(NewGame()), p1(*game->Player1), p2(*game->Player2) {
        for (Player* p : {&p1, &p2}) {
            p->OnStateChange.Add([this, p](State*, State* next) { states[p].insert(next->Name); });
        }
    }

    // Both fighters face each other `distance` apart across the arena's centre.
    void Stage(float distance) {
        p1.Position = {0.0f, 0.0f, -distance / 2};
        p2.Position = {0.0f, 0.0f, distance / 2};
        p1.Rotation = btQuaternion::getIdentity();
        p2.Rotation = btQuaternion(btVector3(0, 1, 0), Pi);
    }

    // Runs until `done` holds after a tick; false when it does not within `limit` ticks.
    bool Run(const Inputs& inputs, const Done& done, std::int32_t limit = 400) {
        for (std::int32_t elapsed = 0; elapsed < limit; ++elapsed) {
            const auto [a, b] = inputs(elapsed);
            game->Tick(FrameAt(++tick, a, b));
            Record();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    bool Settle() {
        return Run(
            [](std::int32_t) {
                return std::pair{Idle(), Idle()};
            },
            [this] { return IsIdle(p1) && IsIdle(p2); });
    }

    bool Took(const Player& p, PlayerAction action) const { return hitsTaken.count({&p, action}) > 0; }
    bool Saw(const Player& p, PlayerStateName name) const {
        const auto it = states.find(&p);
        return it != states.end() && it->second.count(name) > 0;
    }

    std::unique_ptr<Game> game;
    Player& p1;
    Player& p2;
    std::int32_t tick = 0;
    std::set<std::pair<const Player*, PlayerAction>> hitsTaken;
    std::set<std::pair<const Player*, PlayerEventName>> events;

private:
    static bool IsIdle(const Player& p) { return p.CurrentState == p.idleState.get(); }

    void Record() {
        for (Player* p : {&p1, &p2}) {
            if (p->lastHitTaken.Valid) {
                hitsTaken.insert({p, p->lastHitTaken.PlayerAction});
            }
            for (const PlayerEventData& e : p->CurrentState->Events()) {
                events.insert({p, e.Name});
            }
        }
    }

    std::map<const Player*, std::set<PlayerStateName>> states;
};

GameInput Pressing(bool GameInput::*button, bool on) {
    GameInput input = Idle();
    input.*button = on;
    return input;
}

}  // namespace

TEST(ScriptedBattle, EveryMoveKindLandsAndTheBattleEnds) {
    Script s;
    Player& p1 = s.p1;
    Player& p2 = s.p2;
    p2.Health = p2.TotalHealth = 75.0f;

    // Light chain: the left button, pressed again and again, runs Attack1, 2 and 3.
    s.Stage(1.3f);
    ASSERT_TRUE(s.Run(
        [](std::int32_t e) {
            return std::pair{Pressing(&GameInput::AttackLeft, e % 4 == 0), Idle()};
        },
        [&] { return s.Took(p2, PlayerAction::Attack2); }));
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(s.Saw(p2, PlayerStateName::HitStun));

    // A guarded blow stuns the guard.
    s.Stage(1.3f);
    GameInput guard = Idle();
    guard.Hold = true;
    ASSERT_TRUE(s.Run(
        [&](std::int32_t e) {
            return std::pair{Pressing(&GameInput::AttackLeft, e == 10), guard};
        },
        [&] { return s.Saw(p2, PlayerStateName::BlockStun); }));
    ASSERT_TRUE(s.Settle());

    // Heavy chain: the right button.
    s.Stage(2.2f);
    ASSERT_TRUE(s.Run(
        [](std::int32_t e) {
            return std::pair{Pressing(&GameInput::AttackRight, e % 4 == 0), Idle()};
        },
        [&] { return s.Took(p2, PlayerAction::HeavyAttack2); }));
    ASSERT_TRUE(s.Settle());

    // A grab: a forward dash within reach becomes a grab; the rival is thrown down and gets up.
    s.Stage(1.0f);
    GameInput dash = Idle();
    dash.MoveAction = PlayerAction::DashForward;
    ASSERT_TRUE(s.Run(
        [&](std::int32_t e) {
            return std::pair{e == 0 ? dash : Idle(), Idle()};
        },
        [&] { return s.Took(p2, PlayerAction::Grab) && s.Saw(p2, PlayerStateName::WakeUp); }));
    EXPECT_TRUE(s.Saw(p1, PlayerStateName::GrabStart));
    EXPECT_TRUE(s.Saw(p1, PlayerStateName::Grab));
    EXPECT_TRUE(s.Saw(p2, PlayerStateName::GrabReceive));
    EXPECT_TRUE(s.Saw(p2, PlayerStateName::KnockDown));
    ASSERT_TRUE(s.Settle());

    // A rocket across the arena.
    s.Stage(3.0f);
    ASSERT_TRUE(s.Run(
        [](std::int32_t e) {
            return std::pair{Pressing(&GameInput::AttackRanged, e == 0), Idle()};
        },
        [&] { return s.Took(p2, PlayerAction::RocketAttack); }));
    EXPECT_TRUE(s.events.count({&p1, PlayerEventName::Muzzle}));
    EXPECT_TRUE(s.events.count({&p1, PlayerEventName::Explode}));
    ASSERT_TRUE(s.Settle());

    // A grenade the other way: it lands short of the rival and its blast reaches it. A second
    // throw is refused while the first one is alive.
    s.Stage(3.5f);
    std::size_t mostGrenades = 0;
    ASSERT_TRUE(s.Run(
        [&](std::int32_t e) {
            mostGrenades = std::max(mostGrenades, p2.EmissionsManager->Emissions.size());
            return std::pair{Idle(), Pressing(&GameInput::AttackRanged, e % 30 == 0)};
        },
        [&] { return s.Took(p1, PlayerAction::GrenadeAttack); }));
    EXPECT_EQ(mostGrenades, 1u);
    EXPECT_TRUE(s.events.count({&p2, PlayerEventName::Explode}));
    ASSERT_TRUE(s.Settle());

    // Bleeding, started as the fighter's operation allows.
    const float beforeBleeding = p2.Health;
    p2.StartBleeding(3.0f, 125);
    ASSERT_TRUE(s.Run(
        [](std::int32_t) {
            return std::pair{Idle(), Idle()};
        },
        [&] { return p2.Modifiers.empty(); }));
    // Started after the tick's step, so its first loss (elapsed tick 0) went with that tick:
    // the following ones come on elapsed ticks 60 and 120.
    EXPECT_FLOAT_EQ(beforeBleeding - p2.Health, 6.0f);
    EXPECT_TRUE(s.events.count({&p2, PlayerEventName::Health}));

    // The finish: blows until the rival falls dead; then one wins and the other loses.
    ASSERT_GT(p2.Health, 0.0f);
    s.Stage(1.3f);
    ASSERT_TRUE(s.Run(
        [](std::int32_t e) {
            return std::pair{Pressing(&GameInput::AttackLeft, e % 4 == 0), Idle()};
        },
        [&] { return p2.Dead(); }, 2000));
    EXPECT_TRUE(s.Saw(p2, PlayerStateName::KnockDownDead));
    ASSERT_TRUE(s.Run(
        [](std::int32_t) {
            return std::pair{Idle(), Idle()};
        },
        [&] { return p1.HasEnded() && p2.HasEnded(); }));
    EXPECT_EQ(p1.CurrentState, p1.victoryState.get());
    EXPECT_EQ(p2.CurrentState, p2.loseState.get());
    EXPECT_TRUE(s.game->Ended());
    EXPECT_GT(p1.Health, 0.0f);
}
