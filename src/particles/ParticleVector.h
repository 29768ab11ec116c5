#pragma once
#include <array>
#include <cmath>

class CRandomGenerator;

// Single-precision 3-vectors and quaternions for the particle systems. Every operation that
// divides by a length leaves a zero vector unchanged instead of making NaN.
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// r, g, b, a in 0..1; channels are addressed by index (3 is alpha).
using Color4 = std::array<float, 4>;

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(const Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vector3 operator*(float k, const Vector3& a) { return {a.x * k, a.y * k, a.z * k}; }
inline Vector3& operator+=(Vector3& a, const Vector3& b)
{
    a.x += b.x, a.y += b.y, a.z += b.z;
    return a;
}
inline Vector3& operator-=(Vector3& a, const Vector3& b)
{
    a.x -= b.x, a.y -= b.y, a.z -= b.z;
    return a;
}
inline Vector3& operator*=(Vector3& a, float k)
{
    a.x *= k, a.y *= k, a.z *= k;
    return a;
}

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(const Vector3& a) { return Dot(a, a); }
inline float Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }

// Scales v to length `length` and returns its former length; a zero vector stays zero.
float SetLength(Vector3& v, float length);
// v made unit length; zero stays zero.
Vector3 Unit(const Vector3& v);

// Each component uniform in [-x, x), x first.
Vector3 RandomInBox(CRandomGenerator& random, float x);
// Uniform in the unit ball (rejection from the box).
Vector3 RandomInUnitBall(CRandomGenerator& random);

// (w, x, y, z), Hamilton product.
struct Quaternion {
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

// v rotated by the unit quaternion q (the vector part of q (0, v) q*).
Vector3 Rotate(const Quaternion& q, const Vector3& v);
// The rotation that takes the unit vector `from` to the unit vector `to` along the shortest
// arc (half a turn about x when they are opposite).
Quaternion RotationBetween(const Vector3& from, const Vector3& to);
