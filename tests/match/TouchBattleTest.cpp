/*
 * Plays a whole local battle against a bot from a scripted touch stream, then checks the recorded
 * inputs against the gestures. The gestures are laid out first and turned into touch events; the
 * frame loop moves the match clock and the plug-in clock together, so that each touch falls on a
 * predictable tick. Afterwards the inputs are gathered from the match's replay by tick, and each
 * gesture is looked up at the tick where its lift should land.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bots/Bobot.h"
#include "core/RandomGenerator.h"
#include "engine/MainThreadQueue.h"
#include "match/driver/ClientGame.h"
#include "match/input/InputConfiguration.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/world/Game.h"
#include "tests/match/TouchPluginFixture.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Testing {
namespace {

using Platform::TouchEvent;

struct Gesture {
    // When the finger lifts, after the match start.
    std::int64_t LiftMs;
    enum Kind { Heavy, Light, Swipe, Guard } What;
};

// Where a gesture made `ms` after the start lands: the plug-in's time is the match clock's, and
// the manager places it its lag and one tick later.
std::int32_t LandingTick(std::int64_t ms) {
    // The 3 is a lag of two ticks plus the one after it.
    return Gameplay::GameTime::TimeTick(static_cast<float>(static_cast<double>(ms) / 1000.0)) + 3;
}

TEST_F(TouchPluginTest, ALocalBattleDrivenByTouchesRunsToItsEnd) {
    ScopedClock installed(clock);
    std::vector<Gesture> gestures;
    std::vector<TouchEvent> stream;
    for (std::int64_t k = 0; k < 20; ++k) {
        // Lifts run from 510 to 8110 ms, 400 apart. The longest gesture, the guard, starts 300 ms
        // before its lift and so 100 ms after the previous one, which keeps the stream in time
        // order without overlaps.
        const std::int64_t lift = 510 + 400 * k;
        // The first match wins: k = 4, 9, 14 and 19 swipe, 6 and 13 guard, and the rest alternate
        // by parity, so 0 is heavy and 1 is light.
        const Gesture::Kind kind = k % 5 == 4   ? Gesture::Swipe
                                   : k % 7 == 6 ? Gesture::Guard
                                   : k % 2 == 0 ? Gesture::Heavy
                                                : Gesture::Light;
        gestures.push_back({lift, kind});
        switch (kind) {
            case Gesture::Heavy:
            case Gesture::Light: {
                // The height alone separates the two taps: y = 100, near the top, gives the right
                // attack and y = 600 the left one.
                const float y = kind == Gesture::Heavy ? 100.0f : 600.0f;
                stream.push_back(At(lift - 10, TouchEvent::Down, 640, y));
                stream.push_back(At(lift, TouchEvent::Up, 640, y));
                break;
            }
            case Gesture::Swipe:
                stream.push_back(At(lift - 50, TouchEvent::Down, 400, 400));
                for (int step = 1; step <= 4; ++step) {
                    // The finger goes from x = 400 through 460, 520 and 580 to 640 in steps of 10
                    // ms, and lifts where the last move ended.
                    stream.push_back(At(lift - 50 + 10 * step, TouchEvent::Move, 400.0f + 60.0f * step, 400));
                }
                stream.push_back(At(lift, TouchEvent::Up, 640, 400));
                break;
            case Gesture::Guard:
                stream.push_back(At(lift - 300, TouchEvent::Down, 200, 500));
                stream.push_back(At(lift, TouchEvent::Up, 200, 500));
                break;
        }
    }
    Begin(stream, false);

    Engine::MainThreadQueue queue;
    std::shared_ptr<const BattleData> battle = ShippedBattle(8);
    Gameplay::ClientGame match(NoServer(), 1, "player-session-id", nullptr, nullptr, queue);
    match.ShouldSaveReplay = true;
    match.Setup(battle);
    match.ServerGameReady(Start, Game(*battle).State());
    // A fixed seed gives the bot the same random sequence in each run.
    RandomGenerator botRandom(21);
    match.bobot = std::make_unique<Ai::Bobot>(match.RemotePlayer(), botRandom);
    match.bobot->SetPossibleActions(battle->GameDataHolder->GetBobot("tavine"));
    match.bobot->Difficulty = 0.3f;

    for (std::int32_t frame = 1; frame < 2000 && !match.game->Ended(); ++frame) {
        queue.Drain();
        // Both clocks must move before the engine steps, or the frame would play touches by the
        // previous frame's time. The match advances last, once the touches due are in.
        clock.Set(Start + TickStart(frame));
        pluginTime = clock.time();
        runner->Step();
        if (match.Started()) {
            InputScreen::Connect(*manager, match, InputConfiguration::PlayerName);
            match.Next();
        }
    }
    ASSERT_TRUE(match.game->Ended());
    EXPECT_EQ(match.IInputManager, manager);

    std::map<std::int32_t, GameInput> read;
    for (const Gameplay::ReplaySnapshot& frame : match.Replay.List) {
        for (const GameInput& input : frame.LocalInputs) {
            // `emplace` refuses a tick already in the map, so a tick recorded in two frames fails
            // here.
            EXPECT_TRUE(read.emplace(input.Tick, input).second) << "tick " << input.Tick << " read twice";
        }
    }
    ASSERT_FALSE(read.empty());
    const std::int32_t last = read.rbegin()->first;
    int checked = 0;
    for (const Gesture& gesture : gestures) {
        const std::int32_t tick = LandingTick(gesture.LiftMs);
        if (tick > last) {
            // The battle may end before the stream does. Lifts ascend, so once one lands past the
            // last recorded tick the later ones do too.
            break;
        }
        SCOPED_TRACE(tick);
        const GameInput& input = read.at(tick);
        EXPECT_TRUE(input.Present);
        EXPECT_EQ(input.AttackRight, gesture.What == Gesture::Heavy);
        EXPECT_EQ(input.AttackLeft, gesture.What == Gesture::Light);
        EXPECT_EQ(input.MoveAction,
                  gesture.What == Gesture::Swipe ? PlayerAction::DashRight : PlayerAction::None);
        if (gesture.What == Gesture::Guard) {
            // The hold lasts through the tick before the landing tick and is gone on the landing
            // tick itself.
            EXPECT_TRUE(read.at(tick - 1).Hold) << "held until the lift";
            EXPECT_FALSE(input.Hold);
        }
        ++checked;
    }
    // Without a minimum, a battle that ended early would pass with hardly a gesture compared.
    EXPECT_GE(checked, 10);
}

}  // namespace
}  // namespace Velmor::Testing
