/*
 * Builds and combines transforms that act on column vectors, so in A * B the right-hand matrix
 * acts first and the translation sits in m[12] to m[14]. A new Matrix4 starts as the identity,
 * which lets Translate and Scale set just three entries. Where m is filled from a list, each group
 * of four values is one column, not one row. A camera's full transform is therefore projection *
 * view * model, applied to a point through TransformPoint.
 */
#include "engine/graphics/Matrix4.h"

#include <cmath>

namespace Velmor::Engine {

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Each entry is a row of this matrix times a column of o. The sums go into a
                // separate r, so neither operand changes while it is still being read.
                sum += At(row, k) * o.At(k, column);
            }
            r.At(row, column) = sum;
        }
    }
    return r;
}

Vector3 Matrix4::TransformPoint(Vector3 p) const {
    const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // This is the perspective divide. Affine matrices give w = 1 and are unaffected, while a
    // matrix from Perspective gives w = -z, so a point at z = -5 is divided by 5. When w is 0 the
    // undivided result is returned.
    const float scale = w != 0.0f ? 1.0f / w : 1.0f;
    return Vector3{At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
                   At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
                   At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)} *
           scale;
}

// Column 3 is left out, so translation has no effect. The result is not normalized: a scale in the
// matrix changes its length.
Vector3 Matrix4::TransformDirection(Vector3 d) const {
    return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
            At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
            At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

Matrix4 Matrix4::Transposed() const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            r.At(row, column) = At(column, row);
        }
    }
    return r;
}

Matrix4 Matrix4::Inverse() const {
    // Cofactor expansion; fine for the few matrices a frame inverts.
    const auto& a = m;
    // inv collects the cofactors already transposed, so dividing by the determinant finishes the
    // inverse. The signs and indices depend on one another; check any edit by multiplying the
    // result with the original matrix.
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first stored column, reusing the four cofactors that belong to it.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A scale of 0 on one axis makes det 0 and returns the identity, which callers cannot tell
    // from a real result. The test is exact, so a nearly singular matrix is still divided and can
    // give very large entries.
    if (det == 0.0f || !std::isfinite(det)) {
        return Identity();
    }
    Matrix4 r;
    for (std::size_t i = 0; i < 16; ++i) {
        r.m[i] = inv[i] / det;
    }
    return r;
}

Matrix4 Matrix4::Translate(Vector3 t) {
    Matrix4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix4 Matrix4::Rotate(const Quaternion& q) {
    const Vector3 x = q.Rotate({1, 0, 0});
    const Vector3 y = q.Rotate({0, 1, 0});
    const Vector3 z = q.Rotate({0, 0, 1});
    Matrix4 r;
    // The columns are the rotated x, y and z axes, which is where a rotation matrix sends the unit
    // vectors.
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1};
    return r;
}

Matrix4 Matrix4::TRS(Vector3 t, const Quaternion& rotation, Vector3 s) {
    Matrix4 r = Rotate(rotation);
    // Scaling the columns of the rotation equals Rotate * Scale, and writing the last column adds
    // the translation, so this matches Translate * Rotate * Scale without two full products.
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= s.x;
        r.At(row, 1) *= s.y;
        r.At(row, 2) *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// The rows of the result are the camera's right, up and backward axes, and the last column moves
// eye to the origin. From eye (0, 0, 5) towards the origin with up (0, 1, 0), f is (0, 0, -1) and
// the origin lands at z = -5. The up vector must not be parallel to the view direction, or s and u
// come out as zero vectors.
Matrix4 Matrix4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
    auto normalized = [](Vector3 v) {
        const float length = v.Magnitude();
        return length > 0.0f ? v * (1.0f / length) : v;
    };
    const Vector3 f = normalized(target - eye);
    const Vector3 s = normalized(f.Cross(up));
    const Vector3 u = s.Cross(f);
    Matrix4 r;
    r.m = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0, -s.Dot(eye), -u.Dot(eye), f.Dot(eye), 1};
    return r;
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float near, float far) {
    // Dividing by 360 instead of 180 halves the angle while converting it to radians: 90 degrees
    // gives 1 / tan(45 degrees) = 1.
    const float f = 1.0f / std::tan(fovYDegrees * 3.14159265358979f / 360.0f);
    Matrix4 r;
    // With near 1 and far 3 the depth terms are -2 and -3: z = -1 gives -1 / 1 = -1 and z = -3
    // gives 3 / 3 = 1. The aspect must not be 0, and near and far must differ.
    r.m = {f / aspect,
           0,
           0,
           0,
           0,
           f,
           0,
           0,
           0,
           0,
           (far + near) / (near - far),
           -1,
           0,
           0,
           2.0f * far * near / (near - far),
           0};
    return r;
}

Matrix4 Matrix4::Orthographic(float left, float right, float bottom, float top, float near, float far) {
    Matrix4 r;
    // Maps left and bottom to -1 and right and top to 1. For y to run down the screen, pass bottom
    // as the larger value: with bottom 600 and top 0, y = 0 maps to 1 and y = 600 to -1. Each pair
    // of bounds must differ.
    r.m = {2.0f / (right - left),
           0,
           0,
           0,
           0,
           2.0f / (top - bottom),
           0,
           0,
           0,
           0,
           -2.0f / (far - near),
           0,
           -(right + left) / (right - left),
           -(top + bottom) / (top - bottom),
           -(far + near) / (far - near),
           1};
    return r;
}

}  // namespace Velmor::Engine
