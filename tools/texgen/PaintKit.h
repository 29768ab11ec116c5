#pragma once
#include <cmath>
#include <cstdint>

#include "Canvas.h"
#include "Colour.h"

// Shapes and profiles that the painters share. Picture coordinates: x, y in [-1, 1], y upward.

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

inline float RadiusOf(const Texel& t) { return std::sqrt(t.x * t.x + t.y * t.y); }
inline float AngleOf(const Texel& t) { return std::atan2(t.y, t.x); }

// Where a round picture's disc edge sits: the game draws the picture `scale` times the radius
// of what it shows, so the edge is at 1 / scale.
inline float DiscEdge(float scale) { return 1.0f / scale; }

// 1 inside radius `edge`, 0 outside, with a soft rim `soft` wide (centred on the edge).
inline float Disc(float r, float edge, float soft) { return SmoothStep(edge + soft * 0.5f, edge - soft * 0.5f, r); }

// A band around radius `centre`, `width` wide at half height, smooth on both sides.
inline float Band(float r, float centre, float width)
{
    float d = std::fabs(r - centre) / (width * 0.5f);
    return SmoothStep(1.6f, 0.4f, d);
}

// A glow that falls from 1 at `inner` to nothing at `outer`, with a long soft tail.
inline float Falloff(float r, float inner, float outer)
{
    float t = Clamp01((r - inner) / (outer - inner));
    return Square(1.0f - t) * (1.0f - t * t);
}

// Every round picture ends here: whatever a painter leaves near the picture's edge fades to
// nothing a few texels inside it.
inline float RoundWindow(float r, float texel) { return SmoothStep(1.0f - 2.0f * texel, 1.0f - 6.0f * texel, r); }

// The wrapped difference of two angles, in (-pi, pi].
inline float AngleDelta(float a, float b)
{
    float d = std::fmod(a - b + kPi, kTwoPi);
    if (d < 0)
        d += kTwoPi;
    return d - kPi;
}

// The signed angle from `angle` to the nearest of `count` evenly spaced directions, the first
// of them at `phase`: the angular position within a spoke, spike or petal.
inline float SectorOffset(float angle, int count, float phase = 0.0f)
{
    float sector = kTwoPi / static_cast<float>(count);
    return AngleDelta(angle, std::round((angle - phase) / sector) * sector + phase);
}

// Distance from point p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);

// A scattering of small round glints: `count` of them placed by `seed` within the annulus
// [inner, outer], each `size` across (in x units, varied by up to half). Returns their summed
// brightness at the texel, 0..1 or a little above at overlaps. The field is cached per seed and
// count, so that calling it per texel stays cheap.
float Glints(const Texel& t, uint32_t seed, int count, float inner, float outer, float size, bool starry);

// A palette for the sizes relative to the player.
struct SizePalette {
    Rgb rim, body, core, accent;
};
enum class ESizeClass { kSmaller, kBigger, kBetween };
const SizePalette& PaletteFor(ESizeClass size);
