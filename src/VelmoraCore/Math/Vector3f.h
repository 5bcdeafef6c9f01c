#pragma once

#include <QTypeInfo>

#include <cmath>

namespace VelmoraCore {
namespace Math {

// Three floats by value: a position, direction, normal or RGB colour in 0..1.
struct Vector3f {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3f() = default;
    constexpr Vector3f(float x, float y, float z) : x(x), y(y), z(z) {}

    static float dot(Vector3f a, Vector3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3f cross(Vector3f a, Vector3f b)
    {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    float sqrLength() const { return dot(*this, *this); }
    float length() const { return std::sqrt(sqrLength()); }
    // A zero vector gives non-numbers; callers that can meet one test for it.
    Vector3f normalized() const
    {
        const float reciprocal = 1.0f / length();
        return Vector3f(x * reciprocal, y * reciprocal, z * reciprocal);
    }

    Vector3f operator+(Vector3f o) const { return Vector3f(x + o.x, y + o.y, z + o.z); }
    Vector3f operator-(Vector3f o) const { return Vector3f(x - o.x, y - o.y, z - o.z); }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
    Vector3f& operator+=(Vector3f o) { return *this = *this + o; }
    Vector3f& operator-=(Vector3f o) { return *this = *this - o; }
    Vector3f& operator*=(float s) { return *this = *this * s; }
    bool operator==(Vector3f o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(Vector3f o) const { return !(*this == o); }

    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

inline Vector3f operator*(float s, Vector3f v) { return v * s; }

} // namespace Math
} // namespace VelmoraCore

// Plain data: Qt containers may move vectors with memcpy as they grow.
Q_DECLARE_TYPEINFO(VelmoraCore::Math::Vector3f, Q_PRIMITIVE_TYPE);
