#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/gameplay/GameInput.h"
#include "core/gameplay/GameTime.h"
#include "match/input/InputManager.h"

namespace Velmor {

class AndroidInputPlugin;
class AndroidTouchInput;

// The phone's input source: every gesture lands on the tick its touch happened in, by the touch
// plug-in's time stamps. The offset between the match clock and the plug-in's time base is
// averaged over the last samples, and a gesture is placed InputLag + 1 ticks after its touch, so
// it is never placed on a tick the driver has already read when the events come a little late.
// Inputs are kept in a ring by tick; held guard and stick carry over ticks without events.
class AndroidInputManager : public InputManager {
public:
    static constexpr std::int32_t RingSize = 500;
    static constexpr std::size_t OffsetSamples = 15;

    // The match clock; set by the battle once the match has started.
    Gameplay::GameTime* ClientGameTime = nullptr;
    // The touch plug-in's bridge; the shared one unless set before the component is created.
    // Without one no touch comes in.
    AndroidInputPlugin* Plugin = nullptr;

    bool Reliable() const override { return true; }
    std::int32_t InputLag() const override { return inputLag; }
    void SetInputLag(std::int32_t lag) override { inputLag = lag; }
    // The plug-in's time base, in seconds.
    double Time() const override;

    bool Initialized() const override { return runningTimeOnInitialization != -1.0; }
    void Initialize(const std::string& controlName, double runningTime) override;
    void Reset() override;
    void ProcessInput() override;
    GameInput GetInput(std::int32_t tick) override;

    void SetAttackLeft(double time, bool value) override;
    void SetAttackRight(double time, bool value) override;
    void SetAttackRanged(double time, bool value) override;
    void SetHold(double time, bool value) override;
    void SetMoveAction(double time, PlayerAction action) override;
    void SetAxis2D(double time, Vector2 vector) override;

    // The tick a gesture made at plug-in time `time` (seconds) belongs to.
    std::int32_t GetTickFromTime(double time) const;
    double AverageTimeOffset() const;
    // After each touch event: claims the event's tick and carries what is held up to it.
    virtual void AfterProcessingInput(double time);

protected:
    void OnCreated() override;

private:
    static std::size_t Slot(std::int32_t tick);
    GameInput& FindInput(std::int32_t tick);
    void SetInput(GameInput input);
    void FillMissingInput(std::int32_t upTo);
    double PluginTime() const;
    // The match clock's running time minus the plug-in's time, now.
    double CurrentOffset() const;
    template <class ChangeField>
    void Change(double time, ChangeField change);

    double runningTimeOnInitialization = -1.0;
    double offsetFromRunningToPlugin = -1.0;
    std::int32_t inputLag = 2;
    std::array<GameInput, RingSize> inputs{};
    std::array<double, OffsetSamples> timeOffsetQueue{};
    std::size_t currentTimeOffset = 0;
    std::int32_t lastProcessedTick = -1;
    std::int64_t lastGottenTick = -1;
    AndroidTouchInput* source = nullptr;
};

}  // namespace Velmor
