#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EnumNames.h"
#include "core/serialization/Deserializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/GameStateValidator.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"
#include "tests/support/RecordedBattle.h"

using namespace Velmor;
using Simulation::HeadlessBattle;
using Simulation::InputScript;

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Sanitized() {
    return std::getenv("VELMOR_SANITIZED") != nullptr;
}

Bytes Write(const GameState& state) {
    std::vector<std::uint8_t> buffer(HeadlessBattle::StateBufferSize);
    const auto written = HeadlessBattle::Write(state, buffer);
    return Bytes(written.begin(), written.end());
}

GameState Read(const Bytes& bytes) {
    GameState state;
    Serialization::Deserializer reader(bytes);
    state.Deserialize(reader);
    return state;
}

Gameplay::GameTime At(std::int32_t tick) {
    Gameplay::GameTime time;
    time.CurrentTick = tick;
    return time;
}

// Who plays: seeded random play or a script through every move kind. Two fighters on the same
// script reach for each other at once, so their grabs tech.
struct Pairing {
    const char* Name;
    int Script1;  // the script's phase, or -1 for random play
    int Script2;
};

InputScript Inputs(int script, std::uint64_t seed) {
    return script < 0 ? InputScript::Random(seed) : InputScript::Scripted(script);
}

const Pairing Pairings[] = {{"RandomAgainstRandom", -1, -1},
                            {"ScriptAgainstRandom", 4, -1},
                            {"ScriptAgainstScript", 4, 18},
                            {"MirroredScripts", 0, 0}};

Testing::RecordedBattle Straight(const Pairing& pairing, std::int32_t seconds = 30) {
    return Testing::RecordedBattle(Inputs(pairing.Script1, 101), Inputs(pairing.Script2, 202), seconds);
}

using Testing::RecordedBattle;

class RestoreFromBytes : public testing::TestWithParam<Pairing> {};

// What the binary form leaves out (the hit records, the combo, the attack's node placement,
// the state's event and projectile-request lists, a grab's turn) is set from what it carries,
// not kept from the world's past: a world that has played another battle and a new world end
// up with the same fighters and go on to the straight run's states. The lived world is handed
// the state as its fighters wrote it, values the binary form drops included; the new one reads
// the bytes.
TEST_P(RestoreFromBytes, TheSameBytesGiveTheSameBattleInALivedAndInANewWorld) {
    const RecordedBattle straight = Straight(GetParam(), 20);
    Game lived(*straight.Battle);
    {
        InputScript p1 = InputScript::Scripted(11);
        InputScript p2 = InputScript::Random(99);
        for (std::int32_t tick = 1; tick <= 600; ++tick) {
            lived.Tick(Testing::FrameAt(tick, p1.Next(tick), p2.Next(tick)));
        }
    }
    constexpr std::int32_t Ahead = 8;
    const std::int32_t every = Sanitized() ? 90 : 30;
    for (std::int32_t tick = every; tick + Ahead <= straight.LastTick(); tick += every) {
        SCOPED_TRACE("restored at tick " + std::to_string(tick));
        Game fresh(*straight.Battle);
        lived.SyncState(straight.States[RecordedBattle::At(tick)], At(tick));
        fresh.SyncState(Read(straight.Bytes[RecordedBattle::At(tick)]), At(tick));
        EXPECT_EQ(Write(lived.State()), straight.Bytes[RecordedBattle::At(tick)]);
        EXPECT_TRUE(lived.Player1->Memory() == fresh.Player1->Memory());
        EXPECT_TRUE(lived.Player2->Memory() == fresh.Player2->Memory());
        for (std::int32_t next = tick + 1; next <= tick + Ahead; ++next) {
            const Gameplay::Frame& frame = straight.Frames[RecordedBattle::At(next)];
            lived.Tick(frame);
            fresh.Tick(frame);
            const Bytes expected = straight.Bytes[RecordedBattle::At(next)];
            ASSERT_EQ(Write(fresh.State()), expected) << "tick " << next << "\n"
                                                      << HeadlessBattle::Describe(fresh.State());
            ASSERT_EQ(Write(lived.State()), expected) << "tick " << next;
        }
    }
}

// Every state these battles go through, each fighter state and both projectile kinds among
// them, passes the stricter check, as the world wrote it and as a peer reads its bytes.
TEST_P(RestoreFromBytes, EveryStateABattleReachesPassesTheValidator) {
    const RecordedBattle straight = Straight(GetParam());
    for (std::int32_t tick = 1; tick <= straight.LastTick(); ++tick) {
        const GameState& state = straight.States[RecordedBattle::At(tick)];
        const auto fault = GameStateValidator::Validate(state, *straight.World, tick);
        ASSERT_EQ(fault, std::nullopt) << "tick " << tick << ": " << *fault;
        const auto sent = GameStateValidator::Validate(Read(straight.Bytes[RecordedBattle::At(tick)]),
                                                       *straight.World, tick);
        ASSERT_EQ(sent, std::nullopt) << "tick " << tick << ": " << *sent;
    }
}

INSTANTIATE_TEST_SUITE_P(Battles, RestoreFromBytes, testing::ValuesIn(Pairings),
                         [](const testing::TestParamInfo<Pairing>& info) {
                             return std::string(info.param.Name);
                         });

// The battles above reach every state a fighter can be in and both projectile kinds, so the
// validator check covers them all.
TEST(RestoreFromBytesBattles, ReachEveryStateAndBothProjectiles) {
    std::set<PlayerStateName> states;
    std::set<EmissionType> projectiles;
    for (const Pairing& pairing : Pairings) {
        const RecordedBattle straight = Straight(pairing);
        for (const GameState& state : straight.States) {
            for (const PlayerSnapshot* fighter : {&state.Player1, &state.Player2}) {
                states.insert(fighter->State.Name);
                for (const EmissionSnapshot& emission : fighter->Emissions) {
                    projectiles.insert(emission.EmissionType);
                }
            }
        }
    }
    for (std::size_t name = 0; name < EnumCount<PlayerStateName>(); ++name) {
        const auto state = static_cast<PlayerStateName>(name);
        if (state != PlayerStateName::OutOfStamina) {
            EXPECT_TRUE(states.count(state)) << EnumName(state) << " never reached";
        }
    }
    EXPECT_EQ(projectiles, (std::set<EmissionType>{EmissionType::Grenade, EmissionType::Rocket}));
}

// The bytes of a fighter being grabbed hold neither the action of the hit it took nor the
// grabber's turn: restored into a new world on any tick of the grab, the grab goes on and
// ends in the throw of the straight run, without the missing attack record stopping the tick.
TEST(RestoreFromBytesGrab, OnEveryTickOfAGrabTheNewWorldThrowsAsTheStraightRun) {
    const RecordedBattle straight = Straight(Pairings[1]);
    std::int32_t grabbed = 0;
    for (std::int32_t tick = 1; tick <= straight.LastTick(); ++tick) {
        const GameState& state = straight.States[RecordedBattle::At(tick)];
        const bool receiving = state.Player1.State.Name == PlayerStateName::GrabReceive ||
                               state.Player2.State.Name == PlayerStateName::GrabReceive;
        if (!receiving) {
            continue;
        }
        ++grabbed;
        Game fresh(*straight.Battle);
        fresh.SyncState(Read(straight.Bytes[RecordedBattle::At(tick)]), At(tick));
        // Through the grab's end and into the knock-down.
        for (std::int32_t next = tick + 1; next <= std::min(tick + 45, straight.LastTick()); ++next) {
            fresh.Tick(straight.Frames[RecordedBattle::At(next)]);
            ASSERT_EQ(Write(fresh.State()), straight.Bytes[RecordedBattle::At(next)])
                << "restored at " << tick << ", tick " << next << "\n"
                << HeadlessBattle::Describe(fresh.State()) << "-- straight\n"
                << HeadlessBattle::Describe(straight.States[RecordedBattle::At(next)]);
        }
    }
    EXPECT_GT(grabbed, 20);
}

}  // namespace

namespace {

// The bytes of a fighter knocked down dead hold no throw, which a restore rebuilds from the
// fighters' places and so only comes near once the fighter has slid. A record kept whole (a
// replay's) holds it: restored from that on any tick of the slide, a new world slides bit for
// bit as the straight run did.
TEST(RestoreKeptRecord, ADeadFighterSlidesAsTheStraightRunFromAnyTickOfItsThrow) {
    std::int32_t sliding = 0;
    for (const Pairing& pairing : Pairings) {
        SCOPED_TRACE(pairing.Name);
        const RecordedBattle straight = Straight(pairing);
        for (std::int32_t tick = 1; tick < straight.LastTick(); ++tick) {
            const GameState& state = straight.States[RecordedBattle::At(tick)];
            const GameState& after = straight.States[RecordedBattle::At(tick + 1)];
            const bool dead = state.Player1.State.Name == PlayerStateName::KnockDownDead ||
                              state.Player2.State.Name == PlayerStateName::KnockDownDead;
            if (!dead) {
                continue;
            }
            sliding += state.Player1.Position != after.Player1.Position ||
                               state.Player2.Position != after.Player2.Position
                           ? 1
                           : 0;
            Game fresh(*straight.Battle);
            fresh.SyncState(state, At(tick));
            for (std::int32_t next = tick + 1; next <= std::min(tick + 20, straight.LastTick()); ++next) {
                fresh.Tick(straight.Frames[RecordedBattle::At(next)]);
                ASSERT_EQ(Write(fresh.State()), straight.Bytes[RecordedBattle::At(next)])
                    << "restored at " << tick << ", tick " << next << "\n"
                    << HeadlessBattle::Describe(fresh.State());
            }
        }
    }
    EXPECT_GT(sliding, 0) << "no dead fighter slid: nothing was checked";
}

// The throw comes from outside with the record: one that would fling the fighter off the floor,
// stretch its slide or carry no number is refused before the world changes.
TEST(RestoreKeptRecord, RefusesADeadThrowOffTheFloorNotOfUnitLengthOrNotANumber) {
    const RecordedBattle straight = Straight(Pairings[2]);
    std::int32_t tick = 1;
    while (tick < straight.LastTick() &&
           straight.States[RecordedBattle::At(tick)].Player2.State.Name != PlayerStateName::KnockDownDead &&
           straight.States[RecordedBattle::At(tick)].Player1.State.Name != PlayerStateName::KnockDownDead) {
        ++tick;
    }
    ASSERT_LT(tick, straight.LastTick()) << "no fighter died";
    const GameState& good = straight.States[RecordedBattle::At(tick)];
    const bool second = good.Player2.State.Name == PlayerStateName::KnockDownDead;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* Name;
        btVector3 Direction;
        float Factor;
        const char* Fault;  // nullptr: restored
    } cases[] = {
        {"no throw: rebuilt", btVector3(0, 0, 0), 0.2f, nullptr},
        {"upwards", btVector3(0, 1, 0), 0.2f, "not horizontal"},
        {"twice as long", btVector3(2, 0, 0), 0.2f, "unit length"},
        {"not a number", btVector3(nan, 0, 0), 0.2f, "out of reach"},
        {"endless factor", btVector3(1, 0, 0), std::numeric_limits<float>::infinity(), "out of reach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GameState state = good;
        StateSnapshot& dead = second ? state.Player2.State : state.Player1.State;
        dead.Direction = c.Direction;
        dead.KnockBackFactor = c.Factor;
        Game world(*straight.Battle);
        const Bytes before = Write(world.State());
        if (c.Fault == nullptr) {
            EXPECT_NO_THROW(world.SyncState(state, At(tick)));
            continue;
        }
        try {
            world.SyncState(state, At(tick));
            ADD_FAILURE() << "restored";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.Fault), std::string::npos) << error.what();
        }
        EXPECT_EQ(Write(world.State()), before) << "the world changed";
    }
}

}  // namespace
