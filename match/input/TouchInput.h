#pragma once

#include "core/math/Vector2.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "match/input/InputControl.h"
#include "match/input/Positions.h"
#include "match/input/ProcessedInput.h"
#include "runtime/FloatReference.h"

namespace Velmor {

// The gesture recognizer: turns each raw touch sample of one touch at a time into a
// ProcessedInput (where it began, how far it moved, whether it is held, whether it ended as a tap
// or a swipe and in which direction). A touch source feeds it and raises its events.
//
// Distances are measured in gesture units: a centimetre on any screen is GestureUnitsPerCm units,
// so a gesture means the same on every screen. The distance thresholds are read in the same unit.
class TouchInput : public Engine::Component {
public:
    // Canceled is a touch the system took away: it ends the gesture as neither tap nor swipe.
    enum class Phase { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };

    static constexpr float GestureUnitsPerCm = 188.9764f;
    // The pixels of a centimetre on a screen that does not say its dpi.
    static constexpr float UnknownScreenPixelsPerCm = 62.992126f;
    // The frame rate the app runs at: the swipe window is counted in its frames.
    static constexpr int TargetFrameRate = 60;
    // Ten seconds of frames at most, whatever a variable says.
    static constexpr int MaxRingFrames = 10 * TargetFrameRate;

    static float ScreenPixelsPerCm(float dpi);
    // Of the screen the game runs on.
    float ScreenPixelsPerCm() const;
    // A screen displacement in pixels, in gesture units.
    Vector2 ToGestureUnits(Vector2 pixels) const;
    int MaxSwipeFrames() const;

    // Gesture units.
    FloatReference MaxTapDistance{true, 0.3f * GestureUnitsPerCm};
    FloatReference MinSwipeDistance{true, 1.0f * GestureUnitsPerCm};
    // Seconds.
    FloatReference MaxTapTime{true, 0.2f};
    FloatReference MaxSwipeTime{true, 1.0f};
    // Where touches lie in the interface's world; one unit a pixel without one.
    const InterfaceCamera* Camera = nullptr;

    // Raised by the sources: before a batch of samples (the editor's), and with each processed one.
    Engine::Event<> BeforeInputUpdate;
    Engine::Event<const ProcessedInput&> OnInputUpdate;

    // One sample of the current touch; `position` in screen pixels from the lower left.
    ProcessedInput ProcessTouch(double time, Vector2 position, Phase phase);
    Positions& Ring() { return positions; }

protected:
    void OnSceneStart() override;

private:
    double GameTime() const;

    Positions positions{1};
    float maxDistance = 0.0f;
    bool validSwipe = false;
    Vector2 lastTouchPosition;
    Vector2 startPosition;
    Vector2 diffPosition;
    Vector2 lastDiffPosition;
    double startTime = 0.0;
};

}  // namespace Velmor
