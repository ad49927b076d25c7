#pragma once

namespace Velmor::Engine {

// A 2D float vector: screen positions, texture coordinates.
struct Vector2f {
    float x = 0.0f;
    float y = 0.0f;

    constexpr bool operator==(const Vector2f&) const = default;
    constexpr Vector2f operator+(Vector2f o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2f operator-(Vector2f o) const { return {x - o.x, y - o.y}; }
};

}  // namespace Velmor::Engine
