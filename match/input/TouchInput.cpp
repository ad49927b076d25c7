/*
 * Recognizes taps and swipes from the samples of one touch, which must arrive in order and start
 * with Began. Began resets the state, each sample then updates the last segment and the furthest
 * distance, and Ended decides the gesture from what has gathered. Positions are kept in pixels and
 * converted to gesture units only for comparison and for the result.
 */
#include "match/input/TouchInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Host.h"
#include "engine/Time.h"
#include "engine/input/Input.h"

namespace Velmor {

namespace {

constexpr float DegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// The unsigned angle between two vectors, in degrees; 0 when either is zero.
float AngleBetween(Vector2 a, Vector2 b) {
    const float lengths = a.Magnitude() * b.Magnitude();
    if (lengths <= 0.0f) {
        return 0.0f;
    }
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence
    // the clamp.
    return std::acos(std::clamp(a.Dot(b) / lengths, -1.0f, 1.0f)) * DegreesPerRadian;
}

}  // namespace

// A screen of 160 dpi has 62.992126 pixels per centimetre, the same as the fallback, and there one
// pixel is about 3 gesture units.
float TouchInput::ScreenPixelsPerCm(float dpi) {
    return dpi > 0.0f && std::isfinite(dpi) ? dpi / 2.54f : UnknownScreenPixelsPerCm;
}

float TouchInput::ScreenPixelsPerCm() const {
    return HasObject() ? ScreenPixelsPerCm(GetHost().GetInput().ScreenDpi()) : UnknownScreenPixelsPerCm;
}

Vector2 TouchInput::ToGestureUnits(Vector2 pixels) const {
    return pixels * (GestureUnitsPerCm / ScreenPixelsPerCm());
}

int TouchInput::MaxSwipeFrames() const {
    const float frames = std::floor(MaxSwipeTime.Value() * static_cast<float>(TargetFrameRate));
    // A window of no frame would leave nowhere to keep the touch.
    if (!(frames >= 1.0f)) {
        return 1;
    }
    // The cap comes before the cast, since converting a float too large for int is undefined. One
    // second gives 60 frames, twenty seconds the limit of 600.
    return static_cast<int>(std::min(frames, static_cast<float>(MaxRingFrames)));
}

double TouchInput::GameTime() const {
    return HasObject() ? GetHost().GetTime().TimeSinceStart() : 0.0;
}

void TouchInput::OnSceneStart() {
    // A touch may already have begun in this frame, before the scene start.
    positions.Resize(MaxSwipeFrames());
}

ProcessedInput TouchInput::ProcessTouch(double time, Vector2 p, Phase phase) {
    if (phase == Phase::Began) {
        // A new swipe time takes effect with the next touch, never inside an open one.
        positions.Resize(MaxSwipeFrames());
        positions.Clear();
    }
    positions.Add(p);
    if (phase == Phase::Began) {
        startPosition = lastTouchPosition = p;
        diffPosition = lastDiffPosition = {};
        startTime = GameTime();
        maxDistance = 0.0f;
        validSwipe = true;
    }

    const float tapDistance = MaxTapDistance.Value();
    const Vector2 step = ToGestureUnits(p - lastTouchPosition);
    // Smaller steps leave lastTouchPosition alone, so slow movement adds up: at a threshold of
    // 56.7 units, samples 20, 40 and 60 units away make one segment at the third.
    if (step.Magnitude() > tapDistance) {
        lastTouchPosition = p;
        diffPosition = step;
        if (!(lastDiffPosition == Vector2{})) {
            // A single turn of 45 degrees or more rules out a swipe until the next Began.
            validSwipe = validSwipe && AngleBetween(lastDiffPosition, step) < 45.0f;
        }
        lastDiffPosition = step;
    }

    const Vector2 total = ToGestureUnits(p - startPosition);
    maxDistance = std::max(maxDistance, total.Magnitude());

    ProcessedInput result;
    result.Time = time;
    result.Origin = Camera != nullptr ? Camera->ScreenToWorld(startPosition) : startPosition;
    result.Holding = phase != Phase::Ended && phase != Phase::Canceled;
    result.MaxDistance = maxDistance;
    result.LastDiff = diffPosition;
    result.TotalDiff = total;

    if (phase == Phase::Ended) {
        const Vector2 swipe = ToGestureUnits(positions.Current() - positions.First());
        // With a 60-frame window, 60 samples give a Length of 59 and pass; the 61st wraps the
        // ring, Length becomes 60 and the touch is too long. A passing ring still holds the first
        // sample.
        if (validSwipe && positions.Length() < MaxSwipeFrames() &&
            swipe.Magnitude() > MinSwipeDistance.Value()) {
            float a = std::atan2(swipe.y, swipe.x) * DegreesPerRadian;
            if (a < 0.0f) {
                a += 360.0f;
            }
            result.Swipped = true;
            // atan2 counts anticlockwise, so the angle is mirrored and then shifted: right gives
            // 45, down 135, left 225 and up 315, each in the middle of its quarter.
            result.SwipeAngle = std::fmod((360.0f - a) + 45.0f, 360.0f);
        }
        result.Tapped = maxDistance < tapDistance && GameTime() - startTime < MaxTapTime.Value();
    }
    if (phase == Phase::Ended || phase == Phase::Canceled) {
        positions.Clear();
    }
    return result;
}

}  // namespace Velmor
