/*
 * Checks a fighter's states in isolation: how timelines run and end, when attacks may be
 * cancelled, how grabs are decided, and how far stuns and knock-downs push. A typical test builds
 * a game, gives a state its parameters with PreInitialize, starts it at a chosen tick and then
 * steps that state alone. Where freeze frames or the choice of the next state matter, the whole
 * fighter is stepped instead. Some tests write the state's current tick directly, to ask about a
 * moment without stepping through the ticks before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/EnumNames.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/BlockStartState.h"
#include "simulation/states/BlockStunState.h"
#include "simulation/states/DashState.h"
#include "simulation/states/GrabReceiveState.h"
#include "simulation/states/GrabStartState.h"
#include "simulation/states/GrabState.h"
#include "simulation/states/GrabTechState.h"
#include "simulation/states/GrabWhiffState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/KnockDownDeadState.h"
#include "simulation/states/KnockDownState.h"
#include "simulation/states/LoseState.h"
#include "simulation/states/VictoryState.h"
#include "simulation/states/WakeUpState.h"
#include "tests/simulation/moves/MovesFixture.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

constexpr float Tolerance = 1e-5f;

// Starts `state` on the fighter at `tick`.
void StartAt(Player& p, State& state, std::int32_t tick) {
    // The clock goes first because the state dates its start by it: started at 100, it reports an
    // originalStartTick of 100.
    p.Time.CurrentTick = tick;
    p.StartState(state);
}

// Steps only the current state at `tick`, as the fighter does on an unfrozen tick.
void TickState(Player& p, std::int32_t tick) {
    // A step on the tick of the start is elapsed tick 0. Moving on from a finished state is left
    // to Step.
    p.Time.CurrentTick = tick;
    p.CurrentState->Tick();
}

// A root-motion track moving `step` along +Z on every tick up to `ticks`.
TransformTrackData SteadyRootMotion(std::int32_t ticks, float step) {
    // Clip t covers the single tick t and holds the position step * t, so neighbouring ticks
    // differ by `step`: with 0.1 the positions are 0, 0.1, 0.2 and so on. Elapsed tick 0 has no
    // earlier position to differ from and gives no motion, which is why pushes scaled by this
    // track begin at elapsed tick 1.
    TransformTrackData track;
    for (std::int32_t t = 0; t < ticks; ++t) {
        TransformClipData clip;
        clip.In = t;
        clip.Out = t + 1;
        clip.Transform.Position = btVector3(0.0f, 0.0f, step * static_cast<float>(t));
        track.Clips.push_back(clip);
    }
    return track;
}

// The least a hitter needs for CanGetHitWith. It reports itself active at all times, so a refusal
// cannot come from an inactive weapon and must come from the action it was given.
class WeaponOf : public IHitter {
public:
    explicit WeaponOf(PlayerAction action) : action(action) {}
    bool IsHitActive() const override { return true; }
    PlayerAction GetPlayerAction() const override { return action; }

private:
    PlayerAction action;
};

}  // namespace

// ---- the framework ---------------------------------------------------------------------

TEST(StateFramework, ALengthOneTimelineEndsOnItsFirstTickWithoutMoving) {
    struct Case {
        PlayerAction action;
        State* (*state)(Player&);
    };
    const Case cases[] = {
        {PlayerAction::DashForward, [](Player& p) -> State* { return p.dashState.get(); }},
        {PlayerAction::Attack1, [](Player& p) -> State* { return p.attackState.get(); }},
        {PlayerAction::KnockDown, [](Player& p) -> State* { return p.knockDownState.get(); }},
        {PlayerAction::GrabTech, [](Player& p) -> State* { return p.grabTechState.get(); }},
        {PlayerAction::GrabReceive, [](Player& p) -> State* { return p.grabReceiveState.get(); }},
        {PlayerAction::BlockStart, [](Player& p) -> State* { return p.blockStartState.get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.action)));
        auto content = EditableContent();
        ActionData& timeline = content->GetActionData(PlayerWeapon::Axe, c.action);
        // With length 1, elapsed tick 0 is also the last, Length - 1, so the first step must
        // finish the state. The track runs on for 40 ticks, far beyond the timeline, and none of
        // that motion may reach the fighter.
        timeline.Length = 1;
        timeline.PlayerTrack = SteadyRootMotion(40, 0.1f);
        auto game = NewGame(content);
        Player& p1 = *game->Player1;
        Place(*game, {0, 0, 0}, {0, 0, 1});
        p1.dashState->PreInitialize(PlayerAction::DashForward);
        p1.attackState->PreInitialize(PlayerAction::Attack1);
        State& state = *c.state(p1);
        StartAt(p1, state, 50);
        TickState(p1, 50);
        EXPECT_TRUE(state.Finished);
        EXPECT_EQ(p1.Position, btVector3(0, 0, 0));
    }
}

// An event clip over ticks 5 to 8 is raised on each tick it covers, dated by the start tick as it
// stands: freeze frames before it move the date with them.
TEST(StateFramework, AnEventClipIsRaisedOnEachTickItCovers) {
    for (const std::int32_t frozenTicks : {0, 2}) {
        SCOPED_TRACE(frozenTicks);
        auto content = EditableContent();
        EventData clip;
        clip.In = 5;
        clip.Out = 8;
        clip.PlayerEventName = PlayerEventName::Shield;
        content->GetActionData(PlayerWeapon::Axe, PlayerAction::Attack1).EventTrack.Clips = {clip};
        auto game = NewGame(content);
        Player& p1 = *game->Player1;
        Place(*game, {0, 0, -2}, {0, 0, 2});
        p1.attackState->PreInitialize(PlayerAction::Attack1);
        StartAt(p1, *p1.attackState, 100);
        std::vector<std::int32_t> raisedAt;
        for (std::int32_t t = 100; t < 115; ++t) {
            // Two freeze frames set before tick 102 hold the state through ticks 102 and 103, so
            // elapsed tick 2 falls on 104 and elapsed tick 5 on 107.
            if (t == 102) {
                p1.FreezeFrameLeft = frozenTicks;
            }
            // Read before the step, because the step uses a freeze frame up: afterwards the last
            // frozen tick would look like a normal one.
            const bool frozen = p1.FreezeFrameLeft > 0;
            Step(p1, t, Idle());
            if (frozen) {
                continue;
            }
            for (const PlayerEventData& event : p1.CurrentState->Events()) {
                if (event.Name == PlayerEventName::Shield) {
                    raisedAt.push_back(p1.CurrentState->elapsedTick());
                    // TickTime(105) without freezing and TickTime(107) with two frozen ticks. The
                    // date is that of the clip's start, so elapsed ticks 6 and 7 report the same
                    // one as tick 5.
                    EXPECT_EQ(event.StartTime, Gameplay::GameTime::TickTime(100 + frozenTicks + 5));
                }
            }
        }
        EXPECT_EQ(raisedAt, (std::vector<std::int32_t>{5, 6, 7}));
        EXPECT_EQ(p1.attackState->originalStartTick, 100);
    }
}

// Past its end a timeline holds its last tick: the same sample, no root motion, and an animation
// tick that goes on counting from the last clip's start.
TEST(StateFramework, PastItsEndATimelineHoldsItsLastTick) {
    auto content = EditableContent();
    ActionData& idle = content->GetActionData(PlayerWeapon::Axe, PlayerAction::Idle);
    AnimatorClipData first;
    first.In = 0;
    first.Out = 10;
    first.AnimationName = "First";
    AnimatorClipData last = first;
    last.In = 10;
    last.Out = 15;
    last.AnimationName = "Last";
    idle.Length = 15;
    idle.AnimatorTrack.Clips = {first, last};
    idle.PlayerTrack = SteadyRootMotion(15, 0.1f);
    auto game = NewGame(content);
    Player& p1 = *game->Player1;
    StartAt(p1, *p1.idleState, 100);
    struct Case {
        std::int32_t elapsed;
        const char* animation;
        std::int32_t animationTick;
        bool moves;
    };
    // Elapsed 14 is the last tick that moves. At 15 the sample stays that of 14, but the animation
    // tick goes on from the last clip's In of 10: 15 gives 5, 40 gives 30, 1000 gives 990.
    const Case cases[] = {{9, "First", 9, true},  {10, "Last", 0, true},   {14, "Last", 4, true},
                          {15, "Last", 5, false}, {40, "Last", 30, false}, {1000, "Last", 990, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        p1.idleState->currentTick = 100 + c.elapsed;
        EXPECT_EQ(p1.idleState->AnimationName(), c.animation);
        EXPECT_EQ(p1.idleState->AnimationTick(), c.animationTick);
        EXPECT_EQ(p1.idleState->DeltaPosition().isZero(), !c.moves);
        const StateAtTick& sample = p1.idleState->StateAtTick();
        // Copied, not referenced: the state keeps its last sample, and asking for tick 14 next may
        // refill the object behind `sample`.
        const AnimatorState atThisTick = sample.AnimatorState;
        const StateAtTick& atTheEnd = p1.idleState->StateAtTick(14);
        if (c.elapsed >= 14) {
            EXPECT_EQ(atThisTick.Clip, atTheEnd.AnimatorState.Clip);
            EXPECT_EQ(atThisTick.Tick, atTheEnd.AnimatorState.Tick);
        }
    }
}

TEST(StateFramework, AnIdleStateRestoresAsIdleWhateverActionItsRecordNames) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    StateSnapshot record;
    record.Name = PlayerStateName::Idle;
    // Name and action disagree here. The name decides which state object is restored, and the idle
    // state then keeps Idle as its action instead of taking over Block.
    record.PlayerAction = PlayerAction::Block;
    State& restored = p1.SyncStateSnapshot(record);
    ASSERT_EQ(&restored, p1.idleState.get());
    EXPECT_EQ(p1.idleState->PlayerAction, PlayerAction::Idle);
}

// ---- attacks ---------------------------------------------------------------------------

TEST(AttackState, CancelAndChainTable) {
    // Axe: light Attack1-3, heavy HeavyAttack1-3, ranged RocketAttack. Windows: Attack1 15-24,
    // HeavyAttack1 24-37; the rocket has none.
    struct Case {
        PlayerAction running;
        std::int32_t elapsed;
        TriggerType trigger;
        bool cancel;
        // What GetNextAttack answers; None skips that question, as for the dash, which is no
        // attack button.
        PlayerAction next;
    };
    // A cancel takes both the running attack's own button and its window. In Attack1 at 16 the
    // left button cancels into Attack2, while the right button is refused and names the start of
    // its own chain. At 14 the window has not opened, so even the left button names Attack1 again
    // rather than the next link.
    const std::vector<Case> cases = {
        {PlayerAction::Attack1, 16, TriggerType::AttackLeft, true, PlayerAction::Attack2},
        {PlayerAction::Attack1, 16, TriggerType::AttackRight, false, PlayerAction::HeavyAttack1},
        {PlayerAction::Attack1, 16, TriggerType::AttackRanged, false, PlayerAction::RocketAttack},
        {PlayerAction::Attack1, 14, TriggerType::AttackLeft, false, PlayerAction::Attack1},
        {PlayerAction::Attack3, 30, TriggerType::AttackLeft, false, PlayerAction::Attack1},
        {PlayerAction::HeavyAttack1, 25, TriggerType::AttackRight, true, PlayerAction::HeavyAttack2},
        {PlayerAction::HeavyAttack1, 25, TriggerType::AttackLeft, false, PlayerAction::Attack1},
        {PlayerAction::HeavyAttack1, 10, TriggerType::AttackRight, false, PlayerAction::HeavyAttack1},
        {PlayerAction::RocketAttack, 20, TriggerType::AttackRanged, false, PlayerAction::RocketAttack},
        {PlayerAction::RocketAttack, 20, TriggerType::AttackLeft, false, PlayerAction::Attack1},
        {PlayerAction::Attack1, 16, TriggerType::Dash, false, PlayerAction::None},
    };
    auto game = NewGame();
    Player& p1 = *game->Player1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.running)) + " at " + std::to_string(c.elapsed) + " by " +
                     std::string(EnumName(c.trigger)));
        p1.attackState->PreInitialize(c.running);
        StartAt(p1, *p1.attackState, 100);
        p1.attackState->currentTick = 100 + c.elapsed;
        EXPECT_FALSE(p1.attackState->AttackInterruptible());
        EXPECT_EQ(p1.attackState->CanCancelBy(c.trigger), c.cancel);
        EXPECT_EQ(p1.CanAttack(c.trigger), c.cancel);
        if (c.next != PlayerAction::None) {
            EXPECT_EQ(p1.GetNextAttack({c.trigger, 0, PlayerAction::None}), c.next);
        }
    }
    // The last of a chain in its window: the chain starts over.
    p1.attackState->PreInitialize(PlayerAction::Attack3);
    StartAt(p1, *p1.attackState, 100);
    const ActionData& attack3 = p1.attackState->CurrentActionData();
    ASSERT_FALSE(attack3.InterruptibleTrack.Clips.empty());
    // The window's start is read from the content, so the check follows the timeline if it is
    // retimed. The table's Attack3 row names the same next attack but is refused; here the cancel
    // is allowed as well, and the chain wraps round to Attack1.
    p1.attackState->currentTick = 100 + attack3.InterruptibleTrack.Clips.front().In;
    EXPECT_TRUE(p1.attackState->CanCancelBy(TriggerType::AttackLeft));
    EXPECT_EQ(p1.GetNextAttack({TriggerType::AttackLeft, 0, PlayerAction::None}), PlayerAction::Attack1);
}

TEST(AttackState, KeepsItsStartFacingUntilAHitWhileTheGrabTurnsAtOnce) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, 0}, {2, 0, 0});
    p1.attackState->PreInitialize(PlayerAction::Attack1);
    StartAt(p1, *p1.attackState, 10);
    // The rival stands to the side at +X while the fighter faces +Z. Ten steps must leave the
    // rotation exactly as it was and carry the fighter along its old facing, so z grows and x does
    // not.
    for (std::int32_t t = 10; t < 20; ++t) {
        TickState(p1, t);
    }
    EXPECT_EQ(p1.Rotation, btQuaternion::getIdentity());
    EXPECT_NEAR(p1.Position.x(), 0.0f, Tolerance);
    EXPECT_GT(p1.Position.z(), 0.0f);
    // Its record is the timeline's.
    ASSERT_NE(p1.attackState->Data, nullptr);
    EXPECT_EQ(p1.attackState->Data, &p1.attackState->CurrentActionData().AttackData);

    // Back to the starting places, because the attack has carried the fighter forward. The check
    // after one step asks for just over 0.1 of sideways facing, which accepts a partial turn.
    Place(*game, {0, 0, 0}, {2, 0, 0});
    StartAt(p1, *p1.grabState, 30);
    EXPECT_TRUE(p1.grabState->RotatePlayerTowardsLock);
    TickState(p1, 30);
    EXPECT_GT(p1.Forward().x(), 0.1f);
}

TEST(AttackState, ExitClearsTheVolumesTwiceOver) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    p1.attackState->PreInitialize(PlayerAction::Attack1);
    StartAt(p1, *p1.attackState, 10);
    for (std::int32_t t = 10; t < 60 && !p1.attackState->Finished; ++t) {
        TickState(p1, t);
        // Hitbox flags and a weapon transform are filled in by hand midway, so the run does not
        // rely on the timeline alone to disturb them. Exit must put both back, and calling it
        // again must leave the same result.
        if (t == 20) {
            p1.ActiveHitboxes.fill(true);
            p1.Body()->LeftWeapon.Transform.Position = {1, 2, 3};
        }
    }
    ASSERT_TRUE(p1.attackState->Finished);
    for (int twice = 0; twice < 2; ++twice) {
        p1.attackState->Exit();
        EXPECT_EQ(p1.ActiveHitboxes, (std::array<bool, 4>{false, false, false, false}));
        EXPECT_EQ(p1.Body()->LeftWeapon.Transform, Transform::Default());
    }
}

TEST(AttackState, RecoveryNeedsActiveClips) {
    auto content = EditableContent();
    ActionData& attack = content->GetActionData(PlayerWeapon::Axe, PlayerAction::Attack1);
    auto game = NewGame(content);
    Player& p1 = *game->Player1;
    p1.attackState->PreInitialize(PlayerAction::Attack1);
    StartAt(p1, *p1.attackState, 0);
    ASSERT_FALSE(attack.LeftHitboxActiveTrack.Clips.empty() && attack.RightHitboxActiveTrack.Clips.empty());
    std::int32_t lastActive = 0;
    // Recovery is counted from the later of the two hands: the larger Out of the first clip of
    // each track. An empty track is skipped, since front() needs a clip.
    for (const auto* track : {&attack.LeftHitboxActiveTrack, &attack.RightHitboxActiveTrack}) {
        if (!track->Clips.empty()) {
            lastActive = std::max(lastActive, track->Clips.front().Out);
        }
    }
    const std::int32_t windowStart = attack.InterruptibleTrack.Clips.front().In;
    for (std::int32_t e = 0; e < attack.Length; ++e) {
        p1.attackState->currentTick = e;
        // Both bounds are excluded. Attack1's window opens at 15, so 14 can still be recovery
        // while 15, where a cancel becomes possible, is not.
        EXPECT_EQ(p1.attackState->IsRecovering(), lastActive < e && e < windowStart) << e;
    }
    // The running state reads this same timeline, so clearing its tracks changes the answers at
    // once. Without hitbox or emission clips there is no active phase to recover from, and no tick
    // may count as recovery, although the cancel window is still there.
    attack.LeftHitboxActiveTrack.Clips.clear();
    attack.RightHitboxActiveTrack.Clips.clear();
    attack.EmissionTrack.Clips.clear();
    for (std::int32_t e = 0; e < attack.Length; ++e) {
        p1.attackState->currentTick = e;
        EXPECT_FALSE(p1.attackState->IsRecovering()) << e;
    }
}

// ---- grabs -----------------------------------------------------------------------------

TEST(GrabStartState, DecidesOnlyOnItsLastSixSteppedTicks) {
    // GrabStart is 18 ticks: decided on elapsed 11 to 16, finished on 17.
    struct Case {
        std::int32_t leavesAt;  // the elapsed tick the rival steps out of reach; -1 never
        std::int32_t returnsAt;
        bool succeeded;
    };
    // One miss among the deciding ticks is final: away at 12 and back at 13 fails, as does leaving
    // on 16, the last of them. Away from 4 to 8 does not matter because the rival is back before
    // 11, and leaving on 17 comes after the decision.
    const std::vector<Case> cases = {
        {-1, -1, true}, {10, -1, false}, {11, -1, false}, {16, -1, false},
        {17, -1, true}, {4, 9, true},    {12, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leavesAt) + " " + std::to_string(c.returnsAt));
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Player& p2 = *game->Player2;
        Place(*game, {0, 0, 0}, {0, 0, 1});
        StartAt(p1, *p1.grabStartState, 50);
        ASSERT_EQ(p1.grabStartState->Length(), 18);
        for (std::int32_t e = 0; e < 18; ++e) {
            if (e == c.leavesAt) {
                p2.Position = {0, 0, 3};
            }
            if (e == c.returnsAt) {
                p2.Position = {0, 0, 1};
            }
            // Root motion must not carry the grabber out of reach on its own.
            p1.Position = {0, 0, 0};
            EXPECT_FALSE(p1.grabStartState->Finished) << e;
            TickState(p1, 50 + e);
        }
        EXPECT_TRUE(p1.grabStartState->Finished);
        EXPECT_EQ(p1.grabStartState->Succeeded, c.succeeded);
    }
}

TEST(GrabStates, SucceededGrabHoldsTheRivalAtMostOnePointSixAway) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Player& p2 = *game->Player2;
    Place(*game, {0, 0, 0}, {0, 0, 2.0f});
    // The rival's state is started directly, without the first fighter entering its grab; the hold
    // is measured from where that fighter stands, at the origin. One step brings the rival from
    // 2.0 to 1.6.
    StartAt(p2, *p2.grabReceiveState, 10);
    TickState(p2, 10);
    EXPECT_NEAR(p2.Position.distance(btVector3(0, 0, 1.6f)), 0.0f, Tolerance);
    // Only the grab hits a grabbed fighter.
    EXPECT_TRUE(p2.grabReceiveState->CanGetHitWith(WeaponOf(PlayerAction::Grab)));
    EXPECT_FALSE(p2.grabReceiveState->CanGetHitWith(WeaponOf(PlayerAction::Attack1)));
    // Closer than the hold stays where the timeline puts it.
    p2.Position = {0, 0, 1.0f};
    TickState(p2, 11);
    EXPECT_NEAR(p2.Position.distance(btVector3(0, 0, 1.0f)), 0.0f, Tolerance);
    (void)p1;
}

TEST(GrabStates, TechSlidesBackWhiffStaysAndBothComeFromTheSelection) {
    // Both reaching at once: teched; reaching for a rival far away: a whiff.
    for (const bool teched : {true, false}) {
        SCOPED_TRACE(teched);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Player& p2 = *game->Player2;
        Place(*game, {0, 0, 0}, {0, 0, 1});
        p2.Rotation = btQuaternion(btVector3(0, 1, 0), 3.14159265f);
        StartAt(p1, *p1.grabStartState, 0);
        if (teched) {
            // The rival enters its own reach but is not stepped, so it is still in that state when
            // the first fighter's grab is decided.
            StartAt(p2, *p2.grabStartState, 0);
        }
        std::int32_t tick = 0;
        for (; !p1.grabStartState->Finished; ++tick) {
            p1.Position = {0, 0, 0};
            if (!teched) {
                p2.Position = {0, 0, 1.19f};
                p2.Rotation = btQuaternion(btVector3(0, 1, 0), 1.0f);
                // Out of reach for elapsed tick 11 alone, the first deciding one; the next pass
                // puts the rival back at 1.19. That single tick is enough to fail the grab.
                if (tick == 11) {
                    p2.Position = {0, 0, 3};
                }
            }
            TickState(p1, tick);
        }
        EXPECT_FALSE(p1.grabStartState->Succeeded);
        if (!teched) {
            p2.Position = {0, 0, 3};
        }
        p1.Position = {0, 0, 0};
        p1.Rotation = btQuaternion::getIdentity();
        // Finishing does not change the state by itself. This step of the whole fighter picks tech
        // or whiff, so the places of both fighters are set before it.
        Step(p1, tick, Idle());
        if (teched) {
            ASSERT_EQ(p1.CurrentState, p1.grabTechState.get());
        } else {
            ASSERT_EQ(p1.CurrentState, p1.grabWhiffState.get());
        }
        // Taken after the change of state, so the seven following steps measure the movement of
        // the tech or whiff alone. The whiff is compared exactly, as it must add no motion at all.
        const btVector3 before = p1.Position;
        for (std::int32_t t = tick + 1; t < tick + 8; ++t) {
            TickState(p1, t);
        }
        EXPECT_EQ(p1.Rotation, btQuaternion::getIdentity());
        if (teched) {
            // Straight back along its facing.
            EXPECT_LT(p1.Position.z(), before.z());
            EXPECT_NEAR(p1.Position.x(), before.x(), Tolerance);
        } else {
            EXPECT_EQ(p1.Position, before);
        }
    }
}

// ---- stuns -----------------------------------------------------------------------------

TEST(StunStates, PushTable) {
    // Below 10 ticks a stun is short and pushes by push / duration on each step, elapsed 0
    // included, whatever the root motion. From 10 on, it pushes by push times the root motion of
    // the tick: for 10 ticks at 0.5 and 0.05, that is ten pushes of 0.025, or 0.25.
    struct Case {
        std::int32_t duration;
        float push;
        float rootStep;  // the stun timeline's root motion per tick
        float total;
    };
    const std::vector<Case> cases = {
        {8, 0.2f, 0.1f, 0.225f},   // 9 stepped ticks of 0.2 / 8
        {16, 0.2f, 0.1f, 0.2f},    // elapsed 1 to 10 push by 0.2 * 0.1 (elapsed 0 has no motion)
        {16, 0.2f, 0.0f, 0.0f},    // a long stun without root motion stays
        {10, 0.5f, 0.05f, 0.25f},  // long from 10 on
        {0, 0.2f, 0.1f, 0.0f},     // nothing to spread a push over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        auto content = EditableContent();
        content->GetActionData(PlayerAction::BlockStun).PlayerTrack = SteadyRootMotion(40, c.rootStep);
        auto game = NewGame(content);
        Player& p1 = *game->Player1;
        Place(*game, {0, 0, 0}, {0, 0, 1});
        p1.blockStunState->PreInitialize(c.duration, c.push, PlayerAction::Attack1);
        StartAt(p1, *p1.blockStunState, 200);
        std::int32_t stepped = 0;
        for (std::int32_t t = 200; !p1.blockStunState->Finished; ++t) {
            ASSERT_LT(t, 300);
            TickState(p1, t);
            ++stepped;
        }
        // Stepped on elapsed 0 to duration, ended on duration + 1.
        EXPECT_EQ(stepped, std::max(c.duration, 0) + 2);
        EXPECT_NEAR(p1.Position.x(), 0.0f, Tolerance);
        EXPECT_NEAR(p1.Position.y(), 0.0f, Tolerance);
        EXPECT_NEAR(-p1.Position.z(), c.total, 1e-5f);
        EXPECT_EQ(p1.Rotation, btQuaternion::getIdentity());
        EXPECT_TRUE(p1.blockStunState->IsShielding());
    }
}

TEST(StunStates, ReactionTable) {
    struct Case {
        PlayerAction hitBy;
        AttackDirection direction;
        PlayerAction reaction;
    };
    // The attack sets the strength and the direction sets the side. Left gives the left reaction;
    // Right and Front both give the right one. Rocket and grab react like heavy attacks.
    const std::vector<Case> cases = {
        {PlayerAction::Attack1, AttackDirection::Left, PlayerAction::HitFrontLeft},
        {PlayerAction::Attack2, AttackDirection::Left, PlayerAction::HitFrontLeft},
        {PlayerAction::Attack3, AttackDirection::Right, PlayerAction::HitFrontRight},
        {PlayerAction::Attack1, AttackDirection::Front, PlayerAction::HitFrontRight},
        {PlayerAction::HeavyAttack1, AttackDirection::Front, PlayerAction::HitFrontHeavyRight},
        {PlayerAction::HeavyAttack2, AttackDirection::Left, PlayerAction::HitFrontHeavyLeft},
        {PlayerAction::RocketAttack, AttackDirection::Front, PlayerAction::HitFrontHeavyRight},
        {PlayerAction::Grab, AttackDirection::Left, PlayerAction::HitFrontHeavyLeft},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitStunState::ReactionFor(c.hitBy, c.direction), c.reaction) << EnumName(c.hitBy);
    }
    // From the rival's own record: Chain's Attack2 comes from the left.
    auto game = NewGame();
    Player& p1 = *game->Player1;
    ASSERT_EQ(game->Player2->AttackDataFor(PlayerAction::Attack2).Direction, AttackDirection::Left);
    // The stun is told the attack but not its direction, which is looked up in the rival's data.
    // Attack2 is light and comes from the left there, hence HitFrontLeft.
    p1.hitStunState->PreInitialize(18, 0.2f, PlayerAction::Attack2);
    StartAt(p1, *p1.hitStunState, 5);
    EXPECT_EQ(p1.hitStunState->PlayerAction, PlayerAction::HitFrontLeft);
}

TEST(StunStates, HitStunHoldsAShortReactionWithoutChangingTheContent) {
    const ActionData& shared = ShippedContent()->GetActionData(PlayerAction::HitFrontLeft);
    const std::vector<AnimatorClipData> before = shared.AnimatorTrack.Clips;
    ASSERT_EQ(shared.Length, 20);
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, 0}, {0, 0, 1});
    p1.hitStunState->PreInitialize(40, 0.2f, PlayerAction::Attack2);
    StartAt(p1, *p1.hitStunState, 0);
    const ActionData& own = p1.hitStunState->CurrentActionData();
    // A 40-tick stun outlasts the 20-tick reaction, so the state plays a lengthened timeline of
    // its own; the differing address shows it is not the shared one.
    EXPECT_EQ(own.Length, 200);
    EXPECT_NE(&own, &shared);
    std::int32_t t = 0;
    for (; !p1.hitStunState->Finished; ++t) {
        TickState(p1, t);
        if (t == 35) {
            EXPECT_EQ(p1.hitStunState->AnimationName(), before.back().AnimationName);
            EXPECT_EQ(p1.hitStunState->AnimationTick(), 35 - before.back().In);
        }
    }
    // Elapsed 0 to 40 are stepped, 41 ends the stun, and the loop counts once more: 40 + 2.
    EXPECT_EQ(t, 42);
    // The shared clips keep their ends, for this and every other battle.
    EXPECT_EQ(shared.AnimatorTrack.Clips.back().Out, before.back().Out);
    EXPECT_EQ(shared.AnimatorTrack.Clips.size(), before.size());
    // The same reaction again reuses the fighter's copy.
    StartAt(p1, *p1.hitStunState, 100);
    EXPECT_EQ(&p1.hitStunState->CurrentActionData(), &own);
}

// The stun pushes and the knock-down slide multiply left to right, direction first, and divide
// each component for real: each case's numbers round differently when the factors are combined
// first (or the division is done by a reciprocal), so only the left-to-right order lands on `expected`.
TEST(StunStates, PushAndSlideRoundLeftToRight) {
    enum class Kind { ShortStun, LongStun, KnockDown };
    struct Case {
        const char* name;
        Kind kind;
        float factor;           // push back or knock back
        std::int32_t duration;  // of a stun
        float rootStep;         // the timeline's root motion per tick
        // One push lands in each case: a short stun pushes on the first step, the other two kinds
        // from the second on. Added to the origin, a single push picks up no further rounding and
        // can be compared bit for bit.
        std::int32_t ticks;     // stepped before looking
        // Hexadecimal floats name exact values. Expected and grouped ones lie one last-place unit
        // apart, so comparing with a tolerance would lose the difference.
        float expectedX, expectedZ;
        float groupedX, groupedZ;  // the factors combined first
    };
    const Case cases[] = {
        // away x pushBackFactor / duration
        {"short stun", Kind::ShortStun, 0.2f, 3, 0.1f, 1, -0x1.ae43d2p-6f, -0x1.f5f9cap-5f, -0x1.ae43d4p-6f,
         -0x1.f5f9ccp-5f},
        // away x pushBackFactor x |root motion|; the first tick has none
        {"long stun", Kind::LongStun, 0.2f, 16, 0.03f, 2, -0x1.35ca6ep-9f, -0x1.696c2ap-8f, -0x1.35ca7p-9f,
         -0x1.696c2cp-8f},
        // direction x |root motion| x knockBackFactor; the first tick has none
        {"knock-down", Kind::KnockDown, 0.7f, 0, 0.13f, 2, -0x1.25a7e2p-5f, -0x1.569932p-4f, -0x1.25a7e4p-5f,
         -0x1.569934p-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case in which both orders round alike would prove nothing, so the differing values are
        // checked first. The grouped ones have no other use.
        ASSERT_NE(c.expectedX, c.groupedX);
        ASSERT_NE(c.expectedZ, c.groupedZ);
        auto content = EditableContent();
        const PlayerAction action =
            c.kind == Kind::KnockDown ? PlayerAction::KnockDown : PlayerAction::BlockStun;
        content->GetActionData(PlayerWeapon::Axe, action).PlayerTrack = SteadyRootMotion(40, c.rootStep);
        auto game = NewGame(content);
        Player& p1 = *game->Player1;
        Place(*game, {0, 0, 0}, {0.3f, 0, 0.7f});
        if (c.kind == Kind::KnockDown) {
            p1.knockDownState->PreInitialize(c.factor);
            StartAt(p1, *p1.knockDownState, 200);
        } else {
            p1.blockStunState->PreInitialize(c.duration, c.factor, PlayerAction::Attack1);
            StartAt(p1, *p1.blockStunState, 200);
        }
        for (std::int32_t t = 200; t < 200 + c.ticks; ++t) {
            TickState(p1, t);
        }
        EXPECT_EQ(p1.Position.x(), c.expectedX);
        EXPECT_EQ(p1.Position.y(), 0.0f);
        EXPECT_EQ(p1.Position.z(), c.expectedZ);
    }
}

// ---- knock-down and the end ---------------------------------------------------------------

TEST(KnockDownStates, FacesTheRivalSlidesAwayAndWakesUp) {
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Place(*game, {0, 0, 0}, {1, 0.5f, 1});
        KnockDownState& state =
            dead ? static_cast<KnockDownState&>(*p1.knockDownDeadState) : *p1.knockDownState;
        state.PreInitialize(1.5f);
        StartAt(p1, state, 10);
        // The rival is 0.5 higher, but height is left out: the slide goes along (-1, 0, -1)
        // normalised, and the facing is its opposite.
        const btVector3 away = btVector3(-1, 0, -1).normalized();
        EXPECT_NEAR(state.Direction().distance(away), 0.0f, Tolerance);
        EXPECT_NEAR(p1.Forward().distance(-away), 0.0f, 1e-4f);
        EXPECT_FALSE(state.CanGetHitWith(WeaponOf(PlayerAction::Attack1)));
        float rootMotion = 0.0f;
        std::int32_t t = 10;
        for (; !state.Finished; ++t) {
            TickState(p1, t);
            // The finishing tick moves nothing, so it is left out of the sum. The slide's length
            // is the summed root motion times the knock-back factor 1.5.
            if (!state.Finished) {
                rootMotion += state.DeltaPosition().length();
            }
        }
        // One step for each tick of the timeline: started at 10, it finishes on 10 + Length - 1,
        // and the loop then counts once more.
        EXPECT_EQ(t - 10, state.Length());
        EXPECT_GT(rootMotion, 0.0f);
        EXPECT_NEAR(p1.Position.distance(away * (rootMotion * 1.5f)), 0.0f, 1e-4f);
        EXPECT_EQ(p1.Position.y(), 0.0f);
        if (!dead) {
            // Then it gets up, still not hittable, and is free again after that.
            Step(p1, t, Idle());
            ASSERT_EQ(p1.CurrentState, p1.wakeUpState.get());
            EXPECT_FALSE(p1.wakeUpState->CanGetHitWith(WeaponOf(PlayerAction::Attack1)));
            const btVector3 lying = p1.Position;
            std::int32_t end = t + 1;
            for (; !p1.wakeUpState->Finished; ++end) {
                TickState(p1, end);
            }
            EXPECT_EQ(p1.Position, lying);
            Step(p1, end, Idle());
            EXPECT_EQ(p1.CurrentState, p1.idleState.get());
        }
    }
}

TEST(EndStates, VictoryAndLoseAreFinishedFromTheirFirstTick) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Player& p2 = *game->Player2;
    StartAt(p1, *p1.victoryState, 300);
    StartAt(p2, *p2.loseState, 300);
    EXPECT_EQ(p1.victoryState->PlayerAction, PlayerAction::Idle);
    EXPECT_EQ(p2.loseState->PlayerAction, PlayerAction::Lose);
    const btVector3 where = p1.Position;
    for (std::int32_t t = 300; t < 310; ++t) {
        // Holds even before the first step. Unlike the knock-down, whose finish lets Step move on,
        // these states stay: ten full steps with the stick pushed leave both current, and the
        // winner's place and animation tick do not change.
        EXPECT_TRUE(p1.victoryState->Finished);
        EXPECT_TRUE(p2.loseState->Finished);
        Step(p1, t, Stick(1, 0));
        Step(p2, t, Stick(1, 0));
    }
    EXPECT_EQ(p1.CurrentState, p1.victoryState.get());
    EXPECT_EQ(p2.CurrentState, p2.loseState.get());
    EXPECT_EQ(p1.Position, where);
    EXPECT_EQ(p1.victoryState->AnimationTick(), 0);
}

// A state keeps its last timeline and its last sample; both must follow a change of weapon or of
// action at once, even at a tick that was just sampled.
TEST(AttackState, TimelineAndSampleFollowTheWeaponAndTheAction) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    const GameDataHolder& content = game->GameDataHolder();
    p1.attackState->PreInitialize(PlayerAction::Attack1);
    StartAt(p1, *p1.attackState, 100);
    // Elapsed tick 5 stays fixed for all cases, so a kept sample cannot be renewed by a change of
    // tick; the weapon or the action has to do it.
    p1.attackState->currentTick = 105;
    struct Case {
        PlayerWeapon weapon;
        PlayerAction action;
    };
    // The cases change the weapon, then the action, then both at once, which returns to the first
    // pair after others have been in use.
    const Case cases[] = {{PlayerWeapon::Axe, PlayerAction::Attack1},
                          {PlayerWeapon::Fist, PlayerAction::Attack1},
                          {PlayerWeapon::Fist, PlayerAction::HeavyAttack2},
                          {PlayerWeapon::Axe, PlayerAction::Attack1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.weapon)) + " " + std::string(EnumName(c.action)));
        p1.Weapon = c.weapon;
        p1.attackState->PlayerAction = c.action;
        const ActionData& expected = content.GetActionData(c.weapon, c.action);
        EXPECT_EQ(&p1.attackState->CurrentActionData(), &expected);
        StateAtTick fresh;
        fresh.Reserve();
        expected.StateAtTick(5, fresh);
        const StateAtTick& sample = p1.attackState->StateAtTick();
        EXPECT_EQ(sample.AnimatorState.Clip, fresh.AnimatorState.Clip);
        EXPECT_EQ(sample.RightHandTransform, fresh.RightHandTransform);
        EXPECT_EQ(p1.attackState->AnimationName(), fresh.AnimatorState.Clip->AnimationName);
    }
}
