#pragma once

#include <cmath>

namespace Velmor {

// A 2D vector of single-precision floats (the movement stick). The collision library has
// no 2D type of its own.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    constexpr bool operator==(const Vector2&) const = default;
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float f) const { return {x * f, y * f}; }
    constexpr Vector2 operator/(float f) const { return {x / f, y / f}; }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float Dot(Vector2 o) const { return x * o.x + y * o.y; }
    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
};

}  // namespace Velmor
