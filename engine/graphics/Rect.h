#pragma once

#include <algorithm>

namespace Velmor::Engine {

// An axis-aligned rectangle; on screen, in pixels from the top-left corner with y down.
struct Rect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    constexpr bool operator==(const Rect&) const = default;
    constexpr float Right() const { return X + Width; }
    constexpr float Bottom() const { return Y + Height; }
    constexpr bool Empty() const { return Width <= 0.0f || Height <= 0.0f; }
    constexpr bool Contains(float x, float y) const {
        return x >= X && y >= Y && x < Right() && y < Bottom();
    }
    // An empty rectangle when they do not overlap.
    Rect Intersect(const Rect& o) const {
        const float left = std::max(X, o.X);
        const float top = std::max(Y, o.Y);
        const float right = std::min(Right(), o.Right());
        const float bottom = std::min(Bottom(), o.Bottom());
        return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    }
};

}  // namespace Velmor::Engine
