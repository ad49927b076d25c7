#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gameplay/Frame.h"
#include "core/gameplay/GameInput.h"
#include "engine/MainThreadQueue.h"
#include "match/connection/EndPoint.h"
#include "match/driver/ClientGame.h"
#include "records/BattleData.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/ScriptedInputManager.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Testing {

using Gameplay::ClientGame;

// The address of a battle without a server.
inline EndPoint NoServer() {
    EndPoint none;
    none.IPAddress = EndPoint::LoopbackAddress;
    none.Port = 0;
    return none;
}

// Shared-clock milliseconds from the match start to the moment tick `tick` is due.
inline std::int64_t TickStart(std::int32_t tick) {
    return (static_cast<std::int64_t>(tick) * 1000 + 59) / 60;
}

// Both fighters' inputs of a battle, tick by tick from tick 0, made once.
struct BattleInputs {
    explicit BattleInputs(std::int32_t ticks, std::uint64_t seed = 5) {
        Simulation::InputScript local = Simulation::InputScript::Random(seed);
        Simulation::InputScript rival = Simulation::InputScript::Random(seed + 1);
        for (std::int32_t tick = 0; tick < ticks; ++tick) {
            Local.push_back(local.Next(tick));
            Local.back().Tick = tick;
            Rival.push_back(rival.Next(tick));
            Rival.back().Tick = tick;
        }
    }
    // What the driver gives the world for the local fighter at `tick` with the source's lag: the
    // source's input of the tick it was made at, stamped for this one.
    GameInput AppliedLocal(std::int32_t tick, std::int32_t lag = 0) const {
        const std::int32_t made = tick - ClientGame::InputLag + lag;
        if (made < 0 || !Local.at(static_cast<std::size_t>(made)).Present) {
            return GameInput{};
        }
        GameInput input = Local.at(static_cast<std::size_t>(made));
        input.Tick = tick;
        return input;
    }
    // The rival's inputs from `first` to `last`, as a state packet carries them.
    std::vector<GameInput> RivalFrom(std::int32_t first, std::int32_t last) const {
        return std::vector<GameInput>(Rival.begin() + first, Rival.begin() + last + 1);
    }

    std::vector<GameInput> Local;
    std::vector<GameInput> Rival;
};

// The authoritative world, as a server runs it: from tick 0 with both fighters' inputs.
struct StraightRun {
    StraightRun(const BattleData& battle, const BattleInputs& inputs) : World(battle), Inputs(&inputs) {
        World.LastTick = -1;
    }
    // The state after tick `tick`.
    GameState At(std::int32_t tick) {
        while (World.LastTick < tick) {
            const std::int32_t next = World.LastTick + 1;
            Gameplay::Frame frame;
            frame.Time.CurrentTick = next;
            frame.P1Input = Inputs->AppliedLocal(next);
            frame.P2Input = Inputs->Rival.at(static_cast<std::size_t>(next));
            frame.P1Input.Tick = frame.P2Input.Tick = next;
            World.Tick(frame);
            States.push_back(World.State());
        }
        return States.at(static_cast<std::size_t>(tick));
    }

    Game World;
    const BattleInputs* Inputs;
    std::vector<GameState> States;
};

// A match driver whose game server is the test: it hands the driver states through a scripted
// connection, sets the shared clock and runs the driver's frames.
class DriverTest : public ::testing::Test {
protected:
    static constexpr std::int32_t LocalId = 1;

    // Starts the match at the clock's time; the local input comes from `inputs`.
    void Start(bool reliable = true, std::int32_t lag = 0) {
        Start([this](std::int32_t tick) { return inputs.Local.at(static_cast<std::size_t>(tick)); }, reliable,
              lag);
    }
    void Start(ScriptedInputManager::Script script, bool reliable = true, std::int32_t lag = 0) {
        input = ScriptedInputManager(std::move(script), reliable, lag);
        driver = std::make_unique<ClientGame>(NoServer(), LocalId, "session", nullptr, nullptr, queue);
        // An online match against the test's server.
        driver->Connection = connection;
        driver->ConnectionFailed = false;
        driver->Setup(battle);
        start = clock.time();
        driver->ServerGameReady(start, Game(*battle).State());
        driver->IInputManager = &input;
    }
    // One frame at the moment tick `tick` is due.
    void FrameAt(std::int32_t tick) {
        clock.Set(start + TickStart(tick));
        driver->Next();
    }
    // One frame per tick up to `tick`.
    void PlayTo(std::int32_t tick) {
        for (std::int32_t t = driver->gameTime->CurrentTick + 1; t <= tick; ++t) {
            FrameAt(t);
        }
    }
    std::int32_t CurrentTick() const { return driver->gameTime->CurrentTick; }

    SettableClock clock;
    ScopedClock installedClock{clock};
    Engine::MainThreadQueue queue;
    std::shared_ptr<const BattleData> battle = ShippedBattle(20);
    BattleInputs inputs{1300};
    ScriptedInputManager input;
    std::shared_ptr<ScriptedConnection> connection = std::make_shared<ScriptedConnection>();
    std::unique_ptr<ClientGame> driver;
    std::int64_t start = 0;
};

}  // namespace Velmor::Testing
