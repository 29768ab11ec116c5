#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "particles/ParticleVector.h"

struct TrailPoint {
    Vector3 position;
    Vector3 velocity;
    Vector3 side; // unit vector across the ribbon
    Color4 color;
    float time; // the system's clock when stored
};

// One vertex of a ribbon in the renderer's colour-and-position layout: four colour bytes, then
// x and y.
struct TrailVertex {
    uint8_t m_Color[4];
    float m_X, m_Y;
};
static_assert(sizeof(TrailVertex) == 12 && std::is_trivially_copyable_v<TrailVertex>,
              "ribbon vertices go to the renderer as one interleaved array");

// A ring of the recent points of one particle, drawn as a ribbon that fades from the path to
// transparent at its outer edge, widest and brightest halfway along its time span.
class ParticleTrail {
public:
    // Frees any points and makes room for trunc(length / interval) + 1 (one when the interval
    // is no positive number).
    void Init(float length, float interval, bool smoothSides);
    // k = 0 is the newest; k must be below m_PointCount.
    const TrailPoint& GetPoint(int32_t k) const;
    // Stored only when the interval has passed since the newest point; the oldest point goes
    // when the ring is full.
    void AddPoint(const Vector3& position, const Vector3& velocity, const Color4& color, float time);
    // Every point drifts by its velocity * h * speed; the velocity is damped by base^(h / 0.03).
    void Advance(float h, float speed, float base);
    // The ribbon's vertices to one side (width may be negative: the other side), newest first,
    // into `out` (cleared first); the count comes back. The renderer draws them as a triangle
    // strip when there are more than two.
    int32_t BuildStrip(float now, float width, float alpha, std::vector<TrailVertex>& out) const;

    bool m_SmoothSides = false;
    int32_t m_Capacity = 0;
    int32_t m_PointCount = 0;
    int32_t m_Head = 0; // where the next point goes
    float m_Interval = 0.0f;
    float m_Length = 0.0f;
    std::unique_ptr<TrailPoint[]> m_Points;

private:
    Vector3 SideOfNewest() const;
};
