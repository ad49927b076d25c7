#pragma once

#include <array>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace Velmor::Engine {

// A 4x4 float matrix in column-major order (m[column * 4 + row]), as the GPU takes it.
struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    bool operator==(const Matrix4&) const = default;

    Matrix4 operator*(const Matrix4& o) const;
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const;
    Vector3 Translation() const { return {m[12], m[13], m[14]}; }
    // The general inverse; the identity for a singular matrix.
    Matrix4 Inverse() const;
    Matrix4 Transposed() const;

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translate(Vector3 t);
    static Matrix4 Scale(Vector3 s);
    static Matrix4 Rotate(const Quaternion& q);
    // Scale first, then rotation, then translation.
    static Matrix4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
    // Right-handed view looking from eye to target; the camera looks down its -Z.
    static Matrix4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
    // OpenGL clip space (z from -1 to 1); fovY in degrees.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float near, float far);
    // Pixel coordinates with the origin at the top left, y down.
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float near, float far);
};

}  // namespace Velmor::Engine
