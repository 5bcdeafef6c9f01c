#pragma once

#include "VelmoraCore/Math/Vector3f.h"

#include <cmath>

namespace VelmoraCore {
namespace Math {

// A 4x4 affine transform of floats, column-major as OpenGL takes it: the
// element in row r and column c is number r + 4c, the translation sits in
// 12..14. Row 3 is always (0, 0, 0, 1), so nothing divides by w.
class Matrix4f {
public:
    Matrix4f() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    static Matrix4f Identity() { return Matrix4f(); }

    static Matrix4f Translation(float x, float y, float z)
    {
        Matrix4f result;
        result.m_[12] = x;
        result.m_[13] = y;
        result.m_[14] = z;
        return result;
    }

    static Matrix4f ScaleMatrix(float x, float y, float z)
    {
        Matrix4f result;
        result.m_[0] = x;
        result.m_[5] = y;
        result.m_[10] = z;
        return result;
    }

    // Counter-clockwise by `angle` radians looking down `axis` towards the
    // origin (right-hand rule).
    static Matrix4f Rotation(Vector3f axis, float angle)
    {
        if (axis.length() != 1.0f)
            axis = axis.normalized();
        const float x = axis.x, y = axis.y, z = axis.z;
        const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
        Matrix4f r;
        r.m_[0] = t * x * x + c;
        r.m_[1] = t * x * y + s * z;
        r.m_[2] = t * x * z - s * y;
        r.m_[4] = t * x * y - s * z;
        r.m_[5] = t * y * y + c;
        r.m_[6] = t * y * z + s * x;
        r.m_[8] = t * x * z + s * y;
        r.m_[9] = t * y * z - s * x;
        r.m_[10] = t * z * z + c;
        return r;
    }

    // Reflection through the plane through the origin with this normal.
    static Matrix4f PlaneReflection(Vector3f normal)
    {
        const Vector3f n = normal.normalized();
        Matrix4f r;
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 3; column++)
                r.m_[row + 4 * column] = (row == column ? 1.0f : 0.0f) - 2.0f * n[row] * n[column];
        return r;
    }

    // Applies `b` first, then this matrix.
    Matrix4f operator*(const Matrix4f& b) const
    {
        Matrix4f result;
        for (int column = 0; column < 4; column++) {
            for (int row = 0; row < 4; row++) {
                float sum = 0;
                for (int k = 0; k < 4; k++)
                    sum += m_[row + 4 * k] * b.m_[k + 4 * column];
                result.m_[row + 4 * column] = sum;
            }
        }
        return result;
    }

    // The point p (homogeneous coordinate 1) under this transform.
    Vector3f operator*(Vector3f p) const
    {
        return Vector3f(m_[0] * p.x + m_[4] * p.y + m_[8] * p.z + m_[12],
                        m_[1] * p.x + m_[5] * p.y + m_[9] * p.z + m_[13],
                        m_[2] * p.x + m_[6] * p.y + m_[10] * p.z + m_[14]);
    }

    bool operator==(const Matrix4f& o) const
    {
        for (int i = 0; i < 16; i++)
            if (m_[i] != o.m_[i])
                return false;
        return true;
    }
    bool operator!=(const Matrix4f& o) const { return !(*this == o); }

    float operator[](int i) const { return m_[i]; }
    float& operator[](int i) { return m_[i]; }
    const float* getArray() const { return m_; }
    float* getArray() { return m_; }

private:
    float m_[16];
};

} // namespace Math
} // namespace VelmoraCore

Q_DECLARE_TYPEINFO(VelmoraCore::Math::Matrix4f, Q_MOVABLE_TYPE);
