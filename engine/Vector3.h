/*
 * Holds small value-type vector arithmetic in which operators return a new vector and leave their
 * operands alone, with length built on the dot product.
 */
#pragma once

#include <cmath>

namespace Velmor::Engine {

// The engine's own vector type; the battle keeps the physics library's types and converts at the border.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Declared because the three-float constructor would otherwise suppress it; the result is (0,
    // 0, 0).
    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Vector3 Scaled(Vector3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr float Dot(Vector3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Operand order sets the sign: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping them gives
    // (0,0,-1).
    constexpr Vector3 Cross(Vector3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float Magnitude() const { return std::sqrt(Dot(*this)); }

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
};

}  // namespace Velmor::Engine
