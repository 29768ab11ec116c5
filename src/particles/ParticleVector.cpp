#include "particles/ParticleVector.h"

#include "core/Random.h"

float SetLength(Vector3& v, float length)
{
    const float old = Length(v);
    if (old > 0.0f)
        v *= length / old;
    return old;
}

Vector3 Unit(const Vector3& v)
{
    const float length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

Vector3 RandomInBox(CRandomGenerator& random, float x)
{
    Vector3 v;
    v.x = random.RandomFloat(-x, x);
    v.y = random.RandomFloat(-x, x);
    v.z = random.RandomFloat(-x, x);
    return v;
}

Vector3 RandomInUnitBall(CRandomGenerator& random)
{
    Vector3 v;
    do {
        v = RandomInBox(random, 1.0f);
    } while (LengthSquared(v) > 1.0f);
    return v;
}

Vector3 Rotate(const Quaternion& q, const Vector3& v)
{
    // q v q* for a unit q, in the form with two cross products.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Cross(u, v);
    return v + q.w * t + Cross(u, t);
}

Quaternion RotationBetween(const Vector3& from, const Vector3& to)
{
    // (1 + cos, sin * axis) is twice the half-angle form (cos a/2, sin a/2 * axis) scaled by
    // cos a/2, so normalising it gives the rotation without a trigonometric call.
    const Vector3 a = Cross(from, to);
    const Quaternion q{1.0f + Dot(from, to), a.x, a.y, a.z};
    const float norm = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(norm > 1e-6f))
        return Quaternion{0.0f, 1.0f, 0.0f, 0.0f};
    const float k = 1.0f / norm;
    return Quaternion{q.w * k, q.x * k, q.y * k, q.z * k};
}
