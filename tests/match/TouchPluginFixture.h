#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gameplay/GameTime.h"
#include "match/input/AndroidInputManager.h"
#include "match/input/AndroidInputPlugin.h"
#include "match/input/InputScreen.h"
#include "platform/ScriptedTouchPlugin.h"
#include "tests/match/DriverFixture.h"
#include "tests/match/InputFixture.h"
#include "tests/support/SettableClock.h"

namespace Velmor::Testing {

struct GesturesOn : IGestureSetting {
    bool On = true;
    bool ControlWithGestures() const override { return On; }
};

// The battle's input screen with gestures on, its touch plug-in manager playing a scripted stream
// whose time base is the match clock's, and the match started at `Start`.
class TouchPluginTest : public InputTest {
protected:
    static constexpr std::int64_t Start = 1'000'000;

    // An event `ms` after the match start, at (x, y) pixels from the top left.
    static Platform::TouchEvent At(std::int64_t ms, std::int32_t type, float x, float y) {
        return {type, x, y, Start + ms};
    }

    // With `initialize` off the match driver's hand-over initialises the manager.
    void Begin(std::vector<Platform::TouchEvent> stream, bool initialize = true) {
        bridge = std::make_unique<AndroidInputPlugin>(std::make_unique<Platform::ScriptedTouchPlugin>(
            std::move(stream), [this] { return pluginTime; }));
        InputScreen::Services services;
        services.GestureSetting = &gestures;
        screen = &InputScreen::Build(NewObject("Battle"), services);
        screen->TouchPluginManager().Plugin = bridge.get();
        manager = static_cast<AndroidInputManager*>(&screen->Select(true));
        if (!initialize) {
            return;
        }
        gameTime.clock = &clock;
        gameTime.startTime = Start;
        manager->Initialize("Player", gameTime.RunningTime());
        manager->ClientGameTime = &gameTime;
    }
    // As the driver does at tick `tick`: one engine frame, then the touches due, then the input.
    GameInput Tick(std::int32_t tick, bool process = true) {
        clock.Set(Start + TickStart(tick));
        pluginTime = clock.time();
        runner->Step();
        if (process) {
            manager->ProcessInput();
        }
        return manager->GetInput(tick);
    }

    SettableClock clock{Start};
    std::int64_t pluginTime = Start;
    GesturesOn gestures;
    std::unique_ptr<AndroidInputPlugin> bridge;
    InputScreen* screen = nullptr;
    AndroidInputManager* manager = nullptr;
    Gameplay::GameTime gameTime;
};

}  // namespace Velmor::Testing
