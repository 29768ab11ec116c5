/*
 * Writes short-lived effects into a particle system that the caller passes in: a line of sparks, a
 * single mark or a cone-shaped puff. Each function fills in particles and hands them to
 * AddParticle, keeping nothing between calls. Chords and exit marks are shifted by the system's
 * origin, whereas a puff's position is used as given.
 */
#include "particles/Bursts.h"

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "particles/Domains.h"
#include "particles/ParticleSystem.h"
#include "sim/WorldHooks.h"

namespace {

constexpr int32_t kPuffParticles = 32;
constexpr float kExitMarkSize = 12.0f;

Particle Spark(const Vector3& position, const Vector3& velocity, float size, float peakAlpha)
{
    Particle p{};
    p.m_Position = position;
    p.m_Velocity = velocity;
    p.m_Size = {size, size, size};
    p.m_PeakColor = {1.0f, 1.0f, 1.0f, peakAlpha};
    return p;
}

} // namespace

int32_t ChordSparkCount(float halfLength, float spacing)
{
    const float steps = halfLength / spacing;
    // Floating-point division by zero gives infinity or NaN, so dividing first is harmless and
    // both are caught here, as is a NaN spacing.
    if (!(spacing > 0.0f) || !IsFinite(steps))
        return 1;
    // Bounded before the conversion: a chord at a grazing angle has a tiny spacing.
    const float half = std::trunc(std::min(steps + 1.0f, static_cast<float>(kMaxChordSparks / 2)));
    // A negative half-length can make this negative; it then counts as 0 and no sparks are
    // written.
    return 2 * static_cast<int32_t>(std::max(half, 0.0f));
}

void EmitChord(CParticleSystem& system, const SparkChord& chord)
{
    const float f = chord.m_StepsPerSecond;
    // Intensity 1 at 60 steps a second gives 0.2, and at 30 steps 0.4.
    const float peak = std::min(1.0f, std::pow(chord.m_Intensity, 0.25f) * (60.0f / f) * 0.2f);
    const float k = chord.m_Doubled ? 2.0f : 1.0f;
    const float s = chord.m_Spacing;
    const Vector3 c = Vector3{chord.m_CX, chord.m_CY, 0.0f} + system.m_Origin;
    const Vector3 u{chord.m_UX, chord.m_UY, 0.0f};
    const Vector3 v{chord.m_VX, chord.m_VY, 0.0f};
    const int32_t n = ChordSparkCount(chord.m_HalfLength, s);
    if (n == 1) {
        // No spacing to lay sparks out by: the centre alone, of no size when s is none.
        system.AddParticle(Spark(c, v, std::fmax(s, 0.0f) * k, peak));
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // Stays below 1: with n = 8 the last pair sits at 7/8 of the half-length, at 0.5625 of the
        // centre's size.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float size = (1.0f - 0.5f * t) * s * k;
        const Vector3 d = (t * chord.m_HalfLength) * u;
        system.AddParticle(Spark(c + d, v, size, peak));
        // At i = 0 both places coincide, and a second spark would double the centre.
        if (i > 0)
            system.AddParticle(Spark(c - d, v, size, peak));
    }
}

void EmitExitMark(CParticleSystem& system, float x, float y)
{
    system.AddParticle(Spark(Vector3{x, y, 0.0f} + system.m_Origin, Vector3{}, kExitMarkSize, 1.0f));
}

void EmitEjectPuff(CParticleSystem& system, const EjectPuff& puff)
{
    CDomain_Cone cone;
    // The cone lies in velocity space: its apex is a velocity, not a place.
    cone.m_Apex = {puff.m_ApexVX, puff.m_ApexVY, 0.0f};
    cone.m_Axis = {puff.m_AxisX, puff.m_AxisY, 0.0f};
    cone.m_OuterRadius = puff.m_ConeRadius;
    cone.m_InnerRadius = 0.0f;
    // Needs the axis set, and must run before the first Sample, which uses the basis.
    cone.ComputeBasis();
    Particle p{};
    p.m_Position = {puff.m_X, puff.m_Y, 0.0f};
    p.m_Color = p.m_BaseColor = p.m_PeakColor = Color4{1.0f, 1.0f, 1.0f, 0.5f};
    p.m_Size = {puff.m_Size, puff.m_Size, puff.m_Size};
    for (int32_t i = 0; i < kPuffParticles; ++i) {
        p.m_Velocity = cone.Sample(system.Random());
        system.AddParticle(p);
    }
}
