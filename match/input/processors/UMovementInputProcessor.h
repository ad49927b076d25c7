#pragma once

#include "match/input/processors/InputProcessor.h"

namespace Velmor {

// Gestures: a quick half-circle of the thumb stick throws the ranged attack. It reads the knob
// where the stick drew it for the previous sample, so it must see each sample before the stick.
class UMovementInputProcessor : public InputProcessor {
public:
    static constexpr double MaxCircleTime = 0.3;
    // The sweep that fires, and the start angle from straight up it must begin within.
    static constexpr float MinSweepDegrees = 70.0f;
    static constexpr float MinStartAngle = 135.0f;
    static constexpr float MaxStartAngle = 225.0f;

    InputControl* Button = nullptr;

    void OnInputUpdate(const ProcessedInput& input) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    void ResetTurn(double time);
    void Turn(double time, Vector2 axis);

    float startAngle = 0.0f;
    float angle = 0.0f;
    double startTime = 0.0;
};

}  // namespace Velmor
