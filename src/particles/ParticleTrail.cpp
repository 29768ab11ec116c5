/*
 * Records where a particle has been and turns that history into ribbon vertices. Init sizes the
 * ring and must come first; AddPoint then stores samples at spaced times, and Advance lets the
 * stored points drift. BuildStrip walks from the newest point to the oldest and writes a pair of
 * vertices for each visible one. The ring is addressed by age through m_Head and m_PointCount, so
 * both must change together.
 */
#include "particles/ParticleTrail.h"

#include <algorithm>
#include <cmath>


namespace {

// One step of an alpha byte; anything at or below it is treated as invisible.
constexpr float kLeastAlpha = 1.0f / 255.0f;

// Clamping first keeps the result within a byte: 0.5 gives 128, and 1.7 gives 255.
uint8_t ColorByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

void PutVertex(std::vector<TrailVertex>& out, const Color4& color, float alpha, float x, float y)
{
    TrailVertex v;
    v.m_Color[0] = ColorByte(color[0]);
    v.m_Color[1] = ColorByte(color[1]);
    v.m_Color[2] = ColorByte(color[2]);
    v.m_Color[3] = ColorByte(alpha);
    v.m_X = x;
    v.m_Y = y;
    out.push_back(v);
}

} // namespace

void ParticleTrail::Init(float length, float interval, bool smoothSides)
{
    m_SmoothSides = smoothSides;
    m_Length = length;
    m_Interval = interval;
    const float span = length / interval;
    // A length of 1 with an interval of 0.03 spans 33.3 intervals and gets 34 points. The range
    // test comes before the cast, and NaN fails it too, so bad input ends with a single point.
    const int32_t capacity = interval > 0.0f && span >= 0.0f && span < 65535.0f ? static_cast<int32_t>(span) + 1 : 1;
    m_PointCount = 0;
    m_Head = 0;
    // A particle that starts over keeps the ring it had when the size is the same.
    if (!m_Points || capacity != m_Capacity)
        m_Points = std::make_unique<TrailPoint[]>(static_cast<size_t>(capacity));
    m_Capacity = capacity;
}

const TrailPoint& ParticleTrail::GetPoint(int32_t k) const
{
    // Adding the capacity keeps the dividend from going negative: with capacity 4 and head 1, k =
    // 0 reads slot 0 and k = 1 reads slot 3.
    return m_Points[static_cast<size_t>((m_Capacity + m_Head - k - 1) % m_Capacity)];
}

void ParticleTrail::AddPoint(const Vector3& position, const Vector3& velocity, const Color4& color, float time)
{
    if (m_Capacity <= 0)
        return;
    if (m_PointCount > 0 && time - GetPoint(0).time < m_Interval)
        return;
    TrailPoint& point = m_Points[static_cast<size_t>(m_Head)];
    // The x axis stands in as the side until there is a previous point to compare with.
    point = TrailPoint{position, velocity, Vector3{1.0f, 0.0f, 0.0f}, color, time};
    m_Head = (m_Head + 1) % m_Capacity;
    m_PointCount = std::min(m_PointCount + 1, m_Capacity);
    // Head and count are already advanced here, because SideOfNewest finds the new point as
    // GetPoint(0).
    if (m_PointCount >= 2)
        point.side = SideOfNewest();
}

Vector3 ParticleTrail::SideOfNewest() const
{
    const TrailPoint& newest = GetPoint(0);
    const TrailPoint& previous = GetPoint(1);
    const Vector3 a = Unit(newest.velocity);
    const Vector3 b = Unit(previous.velocity);
    // Where the turn gives no direction (a straight path, or a particle at rest) the ribbon
    // keeps the side it had.
    if (!m_SmoothSides) {
        const Vector3 side = Unit(Cross(a, b));
        return LengthSquared(side) > 0.0f ? side : previous.side;
    }
    const Vector3 c = a - b;
    // For two moving points this is a turn of about 0.01 radians, too small to give a steady
    // direction.
    if (LengthSquared(c) <= 0.0001f)
        return previous.side;
    const Vector3 n = Unit(c);
    const float l = Dot(a, previous.side);
    const Vector3 s = previous.side * (1.0f - l);
    // The turn direction is added with whichever sign agrees with the old side, so the ribbon
    // swings gradually and does not flip over when the path bends the other way.
    const Vector3 side = Unit(Dot(n, s) > 0.0f ? 0.9f * s + 0.1f * n : 0.9f * s - 0.1f * n);
    return LengthSquared(side) > 0.0f ? side : previous.side;
}

void ParticleTrail::Advance(float h, float speed, float base)
{
    // Scaling the exponent by the step makes one step of 0.06 damp as much as two of 0.03.
    const float d = std::pow(base, h / 0.03f);
    const float step = h * speed;
    for (int32_t k = 0; k < m_PointCount; ++k) {
        TrailPoint& p = m_Points[static_cast<size_t>((m_Capacity + m_Head - k - 1) % m_Capacity)];
        p.position += p.velocity * step;
        p.velocity *= d;
    }
}

int32_t ParticleTrail::BuildStrip(float now, float width, float alpha, std::vector<TrailVertex>& out) const
{
    out.clear();
    // A trail that spans no time has no middle to be bright in.
    if (alpha <= kLeastAlpha || m_PointCount < 2 || !(m_Length > 0.0f))
        return 0;
    const float L = m_Length;
    for (int32_t k = 0; k < m_PointCount; ++k) {
        const TrailPoint& p = GetPoint(k);
        const float age = now - p.time;
        // Points come newest first, so all that follow are older still.
        if (age > L)
            break;
        // A parabola over the age: with L = 2 it is 0 at age 0, 0.75 at 0.5, 1 at 1 and 0 again at
        // 2.
        const float f = 1.0f - (age - L / 2.0f) * (age - L / 2.0f) / (L * L / 4.0f);
        const float a = alpha * f * p.color[3];
        // Skips without stopping, since the newest points are faint as well and brighter ones may
        // follow.
        if (a <= kLeastAlpha || a > 1.0f)
            continue;
        const float reach = -0.5f * width * f;
        PutVertex(out, p.color, a, p.position.x, p.position.y);
        PutVertex(out, p.color, 0.0f, p.position.x + p.side.x * reach, p.position.y + p.side.y * reach);
    }
    return static_cast<int32_t>(out.size());
}
