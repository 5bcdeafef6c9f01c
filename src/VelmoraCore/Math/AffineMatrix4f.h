#pragma once

#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

namespace VelmoraCore {
namespace Math {

// A Matrix4f whose row 3, always (0, 0, 0, 1), is not stored: three quarters
// of the memory, for frames that are kept by the million. Products and
// points are computed with the same operations in the same order as
// Matrix4f's, so that both give the same bits.
class AffineMatrix4f {
public:
    AffineMatrix4f() : m_{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}

    AffineMatrix4f(const Matrix4f& m)
    {
        for (int column = 0; column < 4; column++)
            for (int row = 0; row < 3; row++)
                m_[row + 3 * column] = m[row + 4 * column];
    }

    operator Matrix4f() const
    {
        Matrix4f result;
        for (int column = 0; column < 4; column++)
            for (int row = 0; row < 3; row++)
                result[row + 4 * column] = m_[row + 3 * column];
        return result;
    }

    // Applies `b` first, then this matrix. Written out in full: the hot
    // path of the builder, and the compiler does not unroll it for us.
    AffineMatrix4f operator*(const Matrix4f& b) const
    {
        AffineMatrix4f result;
        for (int column = 0; column < 4; column++) {
            const float* bColumn = b.getArray() + 4 * column;
            float* out = result.m_ + 3 * column;
            out[0] = productElement(0, bColumn);
            out[1] = productElement(1, bColumn);
            out[2] = productElement(2, bColumn);
        }
        return result;
    }

    // The point p (homogeneous coordinate 1) under this transform.
    Vector3f operator*(Vector3f p) const
    {
        return Vector3f(m_[0] * p.x + m_[3] * p.y + m_[6] * p.z + m_[9],
                        m_[1] * p.x + m_[4] * p.y + m_[7] * p.z + m_[10],
                        m_[2] * p.x + m_[5] * p.y + m_[8] * p.z + m_[11]);
    }

    bool operator==(const Matrix4f& o) const { return Matrix4f(*this) == o; }
    bool operator!=(const Matrix4f& o) const { return !(*this == o); }

private:
    // Summed from 0 in the order of k, as Matrix4f sums, signed zeros and all.
    float productElement(int row, const float* bColumn) const
    {
        float sum = 0;
        sum += m_[row] * bColumn[0];
        sum += m_[row + 3] * bColumn[1];
        sum += m_[row + 6] * bColumn[2];
        sum += m_[row + 9] * bColumn[3];
        return sum;
    }

    // Rows 0 to 2, column by column: the element in row r and column c is
    // number r + 3c.
    float m_[12];
};

} // namespace Math
} // namespace VelmoraCore

Q_DECLARE_TYPEINFO(VelmoraCore::Math::AffineMatrix4f, Q_PRIMITIVE_TYPE);
