// Soft discs, rings, sparkles and particle sprites.
#include <cmath>

#include "Painters.h"

bool PaintWhiteBlob(CCanvas& canvas)
{
    // Fully opaque in the middle and still 0.95 at 0.6 of its radius, so that as the level's
    // vignette it keeps the arena lit out to its wall; about 0.3 at 0.88, so that the screen's
    // vignette only dims the corners; a long shoulder, so that as a dot it reads as a soft disc.
    canvas.Paint([](const Texel& t) {
        float r = RadiusOf(t);
        float alpha = 1.0f - std::pow(Clamp01((r - 0.5f) / 0.47f), 1.76f);
        return Scaled(Straight(1, 1, 1, alpha), RoundWindow(r, t.texel));
    }, 1);
    return true;
}

bool PaintCircle(CCanvas& canvas)
{
    canvas.Paint([](const Texel& t) {
        float r = RadiusOf(t);
        float ring = std::exp(-Square((r - 0.74f) / 0.07f));
        float inner = 0.12f * SmoothStep(0.74f, 0.3f, r);
        return Scaled(Straight(1, 1, 1, Clamp01(ring + inner)), RoundWindow(r, t.texel));
    }, 2);
    return true;
}

bool PaintSparkle(CCanvas& canvas)
{
    // A few four-rayed glints, most of them out towards the rim where light catches a
    // membrane, none at the centre (three turned copies lie on every sparkling blob), in a
    // faint haze.
    canvas.Paint([](const Texel& t) {
        float r = RadiusOf(t);
        float rim = Glints(t, 901, 11, 0.5f, 0.86f, 0.075f, true);
        float inner = Glints(t, 907, 5, 0.22f, 0.55f, 0.05f, true);
        float haze = 0.06f * Falloff(r, 0.2f, 0.8f);
        return Scaled(Straight(1, 1, 1, Clamp01(0.75f * rim + 0.55f * inner + haze)), RoundWindow(r, t.texel));
    }, 2);
    return true;
}

namespace {

// A point of light: a white-hot core of the given size inside a coloured glow.
void PaintSpark(CCanvas& canvas, const Rgb& glowColour, const Rgb& coreColour, float coreSize, float coreWeight,
                float glowWeight)
{
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t);
        float core = std::exp(-Square(r / coreSize));
        float glow = Falloff(r, 0.0f, 0.92f);
        return Scaled(WithAlpha(MixRgb(glowColour, coreColour, core), Clamp01(coreWeight * core + glowWeight * glow)),
                      RoundWindow(r, t.texel));
    }, 2);
}

} // namespace

bool PaintAtomicParticle(CCanvas& canvas)
{
    PaintSpark(canvas, Rgb{0.55f, 0.78f, 1.0f}, Rgb{1, 1, 1}, 0.14f, 1.0f, 0.55f);
    return true;
}

bool PaintFeraxParticle(CCanvas& canvas)
{
    PaintSpark(canvas, Rgb{0.45f, 0.95f, 0.3f}, Rgb{1.0f, 0.98f, 0.7f}, 0.18f, 0.95f, 0.6f);
    return true;
}
