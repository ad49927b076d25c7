#pragma once

#include <functional>
#include <vector>

#include "core/math/Vector2.h"

namespace Velmor {

// A control of the battle's input screen as the gesture processors use it: shown or hidden, a
// rectangle in the interface's world coordinates, an image colour, click listeners and a place
// inside its parent (a stick's knob). The lobby's widgets take its place by overriding it; on its
// own it keeps the state, so the input screen works headless.
class InputControl {
public:
    struct Color {
        float R = 1.0f;
        float G = 1.0f;
        float B = 1.0f;
        float A = 1.0f;
        bool operator==(const Color&) const = default;
    };

    virtual ~InputControl() = default;

    virtual bool Shown() const { return shown; }
    virtual void SetShown(bool value) { shown = value; }

    // The world corners, lower left and upper right.
    virtual Vector2 LowerLeft() const { return lowerLeft; }
    virtual Vector2 UpperRight() const { return upperRight; }
    void SetWorldRect(Vector2 lower, Vector2 upper) {
        lowerLeft = lower;
        upperRight = upper;
    }
    // Bounds included.
    bool Contains(Vector2 point) const;
    Vector2 WorldCenter() const { return (LowerLeft() + UpperRight()) / 2.0f; }
    // Moves the rectangle, keeping its size, so that its centre is there.
    virtual void MoveTo(Vector2 worldCenter);

    virtual Color ImageColor() const { return color; }
    virtual void SetImageColor(Color value) { color = value; }

    // The place in the parent control (a knob in its stick); depth is the widget's own.
    virtual Vector2 LocalPosition() const { return localPosition; }
    virtual void SetLocalPosition(Vector2 value) { localPosition = value; }

    void AddClickListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }
    // What a press of the button does.
    void Click() const;

    // The controls inside it: a stick's images, the buttons of a button row.
    std::vector<InputControl*> Children;

private:
    bool shown = true;
    Vector2 lowerLeft;
    Vector2 upperRight;
    Color color;
    Vector2 localPosition;
    std::vector<std::function<void()>> listeners;
};

// The interface camera: where a screen point (pixels from the lower left) lies in the world of
// the interface, in which the controls' rectangles are given. The lobby's camera overrides it;
// alone it maps one pixel to one unit.
class InterfaceCamera {
public:
    virtual ~InterfaceCamera() = default;
    virtual Vector2 ScreenToWorld(Vector2 screen) const { return screen; }
};

}  // namespace Velmor
