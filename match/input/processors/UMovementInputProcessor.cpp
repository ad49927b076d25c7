/*
 * Adds up the signed angles the stick turns through from sample to sample, and fires the ranged
 * attack when the sum is large enough, quick enough and begun near the bottom. OnInputUpdate gets
 * the axis from the pad and Turn judges it, with angle, startAngle and startTime carrying the
 * sweep between samples. Centring the stick, reversing or firing starts the sweep afresh. The
 * button's click listener reaches the same setter without looking at the gesture setting.
 */
#include "match/input/processors/UMovementInputProcessor.h"

#include <cmath>
#include <numbers>

#include "match/input/InputManager.h"
#include "match/input/processors/DPadMovementInputProcessor.h"

namespace Velmor {

namespace {

constexpr float DegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// Counter-clockwise positive, in (-180, 180].
float SignedAngle(Vector2 from, Vector2 to) {
    // Cross and dot product give the angle without normalising: from (0, -1) to (1, 0) they are 1
    // and 0, so the result is 90.
    return std::atan2(from.x * to.y - from.y * to.x, from.Dot(to)) * DegreesPerRadian;
}

float UnsignedAngle(Vector2 from, Vector2 to) {
    return std::fabs(SignedAngle(from, to));
}

}  // namespace

void UMovementInputProcessor::OnActivated() {
    InputProcessor::OnActivated();
    Tint(Button);
    if (Button != nullptr) {
        Button->AddClickListener([this] {
            if (InputManager* manager = Manager()) {
                manager->SetAttackRanged(manager->Time(), true);
            }
        });
    }
}

void UMovementInputProcessor::OnDeactivated() {
    if (Button != nullptr) {
        Button->RemoveAllListeners();
    }
    InputProcessor::OnDeactivated();
}

void UMovementInputProcessor::ResetTurn(double time) {
    angle = 0.0f;
    startTime = time;
}

void UMovementInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    DPadMovementInputProcessor* pad = Pad();
    if (!ControlWithGesturesOnEnable || pad == nullptr) {
        return;
    }
    Vector2 axis;
    if (input.Holding) {
        const InputControl* stick = pad->CurrentStick().Base;
        if (stick == nullptr || !stick->Shown()) {
            ResetTurn(input.Time);
        }
        axis = pad->AxisOf(input.TotalDiff);
    }
    Turn(input.Time, axis);
}

void UMovementInputProcessor::Turn(double time, Vector2 axis) {
    if (axis == Vector2{}) {
        ResetTurn(time);
        return;
    }
    // Pad() is used unchecked here, so callers must have found it non-null, as OnInputUpdate does.
    const InputControl* knob = Pad()->CurrentStick().Knob;
    const Vector2 k = knob != nullptr ? knob->LocalPosition() : Vector2{};
    if (k == Vector2{}) {
        return;
    }
    const float d = SignedAngle(k, axis);
    const float fromUp = UnsignedAngle({0.0f, 1.0f}, axis);
    // A step the same way adds to the sweep; a reversal restarts the sum, the clock and the start
    // angle, so wobbling back and forth cannot add up.
    if (d == 0.0f || (d > 0.0f) == (angle >= 0.0f)) {
        if (angle == 0.0f) {
            startAngle = fromUp;
        }
    } else {
        angle = 0.0f;
        startTime = time;
        startAngle = fromUp;
    }
    angle += d;
    // Steps of 30, 25 and 20 degrees one way from straight down give a start angle of 150, taken
    // after the first step, and a sweep of 75, which fires if MaxCircleTime has not passed.
    const bool fired = time - startTime < MaxCircleTime && startAngle >= MinStartAngle &&
                       startAngle <= MaxStartAngle && std::fabs(angle) >= MinSweepDegrees;
    if (InputManager* manager = Manager()) {
        manager->SetAttackRanged(time, fired);
    }
    if (fired) {
        ResetTurn(time);
    }
}

}  // namespace Velmor
