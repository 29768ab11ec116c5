// The player's seven layers: two counter-turning membranes, the body, a pulsing corona, the
// nucleus, streaming filaments and organelles. The game stacks them (the first three blended,
// the rest added as light), so each is painted to be seen through the others.
#include <cmath>

#include "Noise.h"
#include "Painters.h"

namespace {

const Rgb kCyan{0.4f, 0.8f, 1.0f};
const Rgb kPale{0.8f, 0.96f, 1.0f};
const Rgb kDeep{0.08f, 0.42f, 0.72f};
const Rgb kWhite{0.96f, 1.0f, 1.0f};

// A membrane: a lobed outline whose lobes move with the seed, bright along its line and
// faintly filled inside.
Rgba Membrane(const Texel& t, float edge, uint32_t seed, float lobes, float fill, float line)
{
    float r = RadiusOf(t), a = AngleOf(t);
    // With noise between -1 and 1 the outline lies between 0.935 and 0.995 of the edge, so the
    // lobes stay inside the disc.
    float e = edge * (0.965f + 0.03f * AngularNoise(a, lobes, 0.0f, seed, 2));
    float inside = Disc(r, e, 3.0f * t.texel);
    float ripple = 0.5f + 0.5f * AngularNoise(a, lobes * 5.0f, r * 3.0f, seed + 5, 2);
    // The fill grows with the square of the radius, so the middle stays clear: halfway out, a fill
    // of 0.22 gives an alpha of only 0.055.
    Rgba c = WithAlpha(MixRgb(kDeep, kCyan, Clamp01(r / e)), fill * inside * Square(Clamp01(r / e)));
    float lineShape = Band(r, e - 0.02f, 0.035f) * (0.7f + 0.3f * ripple);
    c = Over(c, WithAlpha(MixRgb(kCyan, kPale, 0.5f), line * lineShape));
    // The halo is the first argument here, where the line was the second above, so it goes on the
    // opposite side of the stack. The factor 1 - inside keeps it out of the interior.
    c = Over(WithAlpha(kCyan, 0.18f * (1.0f - inside) * Falloff(r, e, 0.975f)), c);
    return Scaled(c, RoundWindow(r, t.texel));
}

Rgba Body(const Texel& t, float edge)
{
    float r = RadiusOf(t);
    float rn = r / edge;
    float inside = Disc(r, edge * 0.94f, 3.0f * t.texel);
    float mottle = Fbm(t.x * 3.5f, t.y * 3.5f, 0.2f, 301, 4);
    Rgb colour = MixRgb(kDeep, kCyan, 0.45f + 0.45f * Square(rn) + 0.1f * mottle);
    // Before mottling, alpha runs from 0.48 in the centre to about 0.76 at 0.94 of the edge, so
    // the body stays translucent.
    Rgba c = WithAlpha(colour, (0.48f + 0.32f * Square(rn) + 0.06f * mottle) * inside);
    return Scaled(c, RoundWindow(r, t.texel));
}

Rgba Corona(const Texel& t, float edge)
{
    float r = RadiusOf(t);
    // The crest reaches 1.2 and is clamped to 1 below, which gives the ring a flat bright top
    // rather than a thin peak.
    float ring = 1.2f * std::exp(-Square((r - edge * 0.96f) / 0.1f));
    float fill = 0.3f * std::exp(-Square(r / (edge * 0.8f)));
    float tail = Falloff(r, edge, 0.975f);
    float glow = Clamp01(ring * (r < edge ? 1.0f : tail) + fill);
    return Scaled(WithAlpha(MixRgb(kCyan, kPale, 0.3f), glow), RoundWindow(r, t.texel));
}

Rgba Nucleus(const Texel& t, float edge)
{
    float r = RadiusOf(t);
    float n = 0.4f * edge;
    float shape = std::exp(-Square(r / n) * 1.6f);
    float heart = std::exp(-Square(r / (n * 0.35f)));
    // At the centre the two terms add up to 1.2, hence the clamp. At r = n the heart has faded out
    // and about 0.18 is left.
    return Scaled(WithAlpha(MixRgb(kPale, kWhite, heart), Clamp01(shape * 0.9f + heart * 0.3f)), RoundWindow(r, t.texel));
}

Rgba Filaments(const Texel& t, float edge)
{
    float r = RadiusOf(t), a = AngleOf(t);
    float rn = r / edge;
    // Streams of cytoplasm: ridges of noise swept round as they leave the centre.
    float swept = a + 1.8f * rn;
    float ridge = 1.0f - std::fabs(AngularNoise(swept, 5.0f, rn * 2.2f, 311, 3));
    // A ridge peaks where the noise crosses zero, and the power thins it: 0.9 becomes about 0.35
    // and 0.5 about 0.001. The clamp must come first, since an even power would turn a negative
    // ridge bright.
    float streams = std::pow(Clamp01(ridge), 10.0f);
    float fade = SmoothStep(0.92f, 0.6f, rn) * SmoothStep(0.08f, 0.3f, rn);
    float threads = 0.5f + 0.5f * Fbm(t.x * 9.0f, t.y * 9.0f, 1.3f, 313, 3);
    return Scaled(WithAlpha(MixRgb(kCyan, kPale, 0.6f), Clamp01(streams * fade * (0.6f + 0.6f * threads))), RoundWindow(r, t.texel));
}

Rgba Organelles(const Texel& t, float edge)
{
    float r = RadiusOf(t);
    float g = Glints(t, 331, 26, 0.15f * edge, 0.82f * edge, 0.045f, false);
    float fine = Glints(t, 337, 40, 0.1f * edge, 0.88f * edge, 0.018f, false);
    // The sum can reach 1.6 where a coarse and a fine glint overlap, so it is clamped.
    return Scaled(WithAlpha(MixRgb(kPale, kWhite, 0.5f), Clamp01(0.7f * g + 0.9f * fine)), RoundWindow(r, t.texel));
}

} // namespace

// The layers all measure from the same edge, so the stacked pictures line up. The lambdas capture
// it by reference, so Paint has to finish calling them before it returns. An unknown layer paints
// nothing and returns false.
bool PaintPlayerLayer(CCanvas& canvas, int layer, float scale)
{
    const float edge = DiscEdge(scale);
    switch (layer) {
    case 1: canvas.Paint([&](const Texel& t) { return Membrane(t, edge, 201, 6.0f, 0.22f, 0.75f); }, 2); return true;
    case 2: canvas.Paint([&](const Texel& t) { return Membrane(t, edge * 0.985f, 211, 4.0f, 0.12f, 0.55f); }, 2); return true;
    case 3: canvas.Paint([&](const Texel& t) { return Body(t, edge); }, 1); return true;
    case 4: canvas.Paint([&](const Texel& t) { return Corona(t, edge); }, 1); return true;
    case 5: canvas.Paint([&](const Texel& t) { return Nucleus(t, edge); }, 1); return true;
    case 6: canvas.Paint([&](const Texel& t) { return Filaments(t, edge); }, 2); return true;
    case 7: canvas.Paint([&](const Texel& t) { return Organelles(t, edge); }, 2); return true;
    default: return false;
    }
}
