// Plain blobs, targets, attractors, repulsors and the feeding glow.
#include <cmath>

#include "Noise.h"
#include "Painters.h"

namespace {

// Each size gets its own pattern. The step of 7919 is far larger than the small offsets the
// painters add to a seed, so the sizes do not share noise fields.
uint32_t SeedFor(ESizeClass size, uint32_t base) { return base + static_cast<uint32_t>(size) * 7919U; }

} // namespace

// Paints from the inside out: body, vacuoles, nucleus, membrane, with the halo slipped underneath
// at the end. Distances inside the blob are scaled by `edge`, so the drawing keeps its proportions
// when `scale` changes.
bool PaintPlainBlob(CCanvas& canvas, ESizeClass size, float scale)
{
    const SizePalette& pal = PaletteFor(size);
    const float edge = DiscEdge(scale);
    const uint32_t seed = SeedFor(size, 11);
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t), a = AngleOf(t);
        // A membrane that is not quite round, and cytoplasm with a slow mottle and a fine grain.
        float e = edge * (1.0f + 0.014f * AngularNoise(a, 5.0f, 0.3f, seed, 2));
        // Body, membrane and halo all measure from the wobbling edge `e`, not `edge`; mixing the
        // two would open gaps or overlaps along the outline.
        float inside = Disc(r, e, 2.5f * t.texel);
        float mottle = Fbm(t.x * 3.2f, t.y * 3.2f, 0.5f, seed + 1, 4);
        float grain = Fbm(t.x * 14.0f, t.y * 14.0f, 0.9f, seed + 3, 2);
        float depth = Clamp01(r / e);
        Rgb body = MixRgb(pal.body, pal.rim, Square(depth) * 0.55f);
        body = MixRgb(body, pal.core, Clamp01(0.12f + 0.12f * mottle + 0.06f * grain));
        // The body is more opaque towards the rim: about 0.62 in the middle and 0.88 at the edge,
        // with the mottle shifting it by up to about 0.08.
        Rgba c = WithAlpha(body, (0.62f + 0.26f * Square(depth) + 0.08f * mottle) * inside);
        // Vacuoles: clear round spaces with a lit rim.
        for (int k = 0; k < 4; ++k) {
            // Each vacuole uses three hash values in a row, for angle, distance and size; the
            // second one takes indices 3, 4 and 5.
            uint32_t i = static_cast<uint32_t>(k) * 3U;
            // Each vacuole has its own quarter turn and strays at most 0.6 of it, so neighbouring
            // centres stay more than 36 degrees apart.
            float va = (static_cast<float>(k) + 0.6f * HashFloat(seed + 5, i)) * kTwoPi / 4.0f + 1.0f;
            float vr = Mix(0.42f, 0.68f, HashFloat(seed + 5, i + 1)) * edge;
            float across = Mix(0.07f, 0.14f, HashFloat(seed + 5, i + 2)) * edge;
            // Measured in vacuole radii, which is why the softening below is also divided by
            // `across`.
            float d = std::sqrt(Square(t.x - vr * std::cos(va)) + Square(t.y - vr * std::sin(va))) / across;
            float space = Disc(d, 1.0f, 3.0f * t.texel / across);
            c = Over(c, WithAlpha(MixRgb(pal.body, pal.core, 0.35f), 0.25f * space));
            c = Over(c, WithAlpha(pal.core, 0.22f * Band(d, 0.9f, 0.22f)));
        }
        // A nucleus slightly off centre (the blob turns, so it drifts round as it moves), with
        // a bright nucleolus.
        float nx = t.x - 0.16f * edge, ny = t.y - 0.1f * edge;
        float nd = std::sqrt(nx * nx + ny * ny) / (0.24f * edge);
        // A softness of a quarter of the radius, not a few texels, makes the nucleus look sunk in
        // the body.
        float nucleus = Disc(nd, 1.0f, 0.25f);
        c = Over(c, WithAlpha(MixRgb(pal.body, pal.core, 0.45f + 0.1f * grain), 0.5f * nucleus));
        c = Over(c, WithAlpha(pal.core, 0.3f * Band(nd, 0.92f, 0.22f)));
        // The nucleolus is placed relative to the nucleus and lands at about (0.11, 0.14) times
        // `edge`, so it follows if the nucleus is moved.
        float nucleolus = std::exp(-Square(std::sqrt(Square(nx + 0.05f * edge) + Square(ny - 0.04f * edge)) / (0.06f * edge)));
        c = Over(c, WithAlpha(Rgb{1, 1, 1}, 0.55f * nucleolus));
        // A wide glow round the nucleus; multiplying by `inside` stops it spilling past the
        // membrane.
        c = Over(c, WithAlpha(pal.core, 0.25f * std::exp(-nd * nd * 0.5f) * inside));
        // The membrane: a bright outer line, a fainter inner one, a soft shoulder inside.
        float rim = Band(r, e - 0.025f, 0.04f) + 0.45f * Band(r, e - 0.065f, 0.02f) + 0.3f * Band(r, e - 0.1f, 0.1f);
        // The three bands overlap, so their sum can pass 1 and is clamped before it becomes alpha.
        c = Over(c, WithAlpha(MixRgb(pal.rim, pal.core, 0.25f), 0.85f * Clamp01(rim)));
        // The glow outside the disc.
        float halo = (1.0f - inside) * 0.42f * Falloff(r, e, 0.975f);
        c = Over(WithAlpha(pal.rim, halo), c);
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}

// Works like the plain blob but with an exactly round edge. The teal parts are painted before the
// ring, so the ring lies over any glow that reaches it.
bool PaintTarget(CCanvas& canvas, ESizeClass size, float scale)
{
    const SizePalette& pal = PaletteFor(size);
    const float edge = DiscEdge(scale);
    const Rgb teal{0.12f, 0.78f, 0.72f}, tealCore{0.7f, 1.0f, 0.94f};
    const uint32_t seed = SeedFor(size, 23);
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t), a = AngleOf(t);
        float inside = Disc(r, edge, 2.5f * t.texel);
        // The ring: a thick band at the rim, lighter on its outer lip, with a fine grain.
        float grain = AngularNoise(a, 24.0f, r * 6.0f, seed, 2);
        float ringShape = Clamp01(Band(r, edge * 0.86f, edge * 0.24f));
        // Runs across the ring from its inner side at 0.74 of the edge to the rim itself; at 0.87
        // the body and rim colours are mixed half and half. The 0.74 follows from the band's
        // centre and width above.
        Rgb ring = MixRgb(pal.body, pal.rim, Clamp01((r / edge - 0.74f) / 0.26f));
        ring = MixRgb(ring, pal.core, 0.1f + 0.08f * grain);
        Rgba c = WithAlpha(MixRgb(pal.body, Rgb{0.05f, 0.1f, 0.2f}, 0.6f), 0.28f * inside);
        // The teal core: a glowing sphere with a bright heart.
        float core = Disc(r, edge * 0.44f, 4.0f * t.texel);
        float heart = std::exp(-Square(r / (edge * 0.22f)));
        c = Over(c, WithAlpha(MixRgb(teal, tealCore, heart), core * (0.85f + 0.15f * heart)));
        // The glow around the core is held back where the core already covers, as with the halo
        // further down.
        c = Over(c, WithAlpha(teal, 0.35f * (1.0f - core) * Falloff(r, edge * 0.44f, edge * 0.7f)));
        c = Over(c, WithAlpha(ring, 0.95f * ringShape));
        float lip = Band(r, edge * 0.97f, 0.03f);
        c = Over(c, WithAlpha(pal.core, 0.6f * lip));
        float halo = (1.0f - inside) * 0.3f * Falloff(r, edge, 0.975f);
        c = Over(WithAlpha(pal.rim, halo), c);
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}

// There is no size class here, so the colours are fixed and the swirl has a constant seed.
bool PaintAttractor(CCanvas& canvas, float scale)
{
    // Red with a little green and blue: read with its channels swapped it becomes a blue
    // spiral with a violet tinge.
    const float edge = DiscEdge(scale);
    const Rgb arm{1.0f, 0.2f, 0.14f}, hot{1.0f, 0.82f, 0.56f}, deep{0.45f, 0.03f, 0.08f};
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t), a = AngleOf(t);
        // Floored so that the logarithm stays finite; the arms have faded to nothing by 0.05, so
        // the flattened centre does not show in them.
        float rn = std::max(r / edge, 0.02f);
        // Three arms winding inward along a logarithmic spiral.
        float phase = 3.0f * a + 5.5f * std::log(rn);
        // An arm runs where the phase stays constant, so halving the radius turns it by 5.5 ln 2 /
        // 3, about 1.27 radians or 73 degrees.
        float wave = 0.5f + 0.5f * std::cos(phase);
        float arms = std::pow(wave, 5.0f);
        // The same wave at a much higher power gives a thin bright line down the middle of each
        // arm: where the wave is 0.9, `arms` is 0.59 and this is about 0.015.
        float armLine = std::pow(wave, 40.0f);
        float armFade = SmoothStep(1.0f, 0.55f, rn) * SmoothStep(0.05f, 0.25f, rn);
        float inside = Disc(r, edge, 3.0f * t.texel);
        float swirl = Fbm(t.x * 4.0f, t.y * 4.0f, 1.7f, 41, 3);
        Rgba c = WithAlpha(deep, (0.32f + 0.08f * swirl) * inside * SmoothStep(1.0f, 0.6f, rn));
        c = Over(c, WithAlpha(MixRgb(arm, hot, Square(1.0f - rn) * 0.6f), 0.9f * arms * armFade));
        c = Over(c, WithAlpha(hot, 0.5f * armLine * armFade));
        c = Over(c, WithAlpha(arm, 0.5f * Band(rn, 0.97f, 0.035f)));
        float core = std::exp(-Square(rn / 0.22f));
        c = Over(c, WithAlpha(MixRgb(arm, hot, core), Clamp01(1.3f * core)));
        float halo = 0.28f * Falloff(r, edge * 0.8f, 0.975f);
        c = Over(WithAlpha(arm, halo), c);
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}

bool PaintRepulsorBase(CCanvas& canvas, float scale)
{
    const float edge = DiscEdge(scale);
    const Rgb spoke{1.0f, 0.28f, 0.24f}, hot{1.0f, 0.84f, 0.7f};
    // PaintRepulsorLayer uses the same count, shifted by half a sector, to put its rays in the
    // gaps. Keep the two equal.
    const int spokes = 12;
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t), a = AngleOf(t);
        float rn = r / edge;
        // Straight spokes from the core to the rim, narrowing as they go.
        float offset = std::fabs(SectorOffset(a, spokes)) * r;
        // A width in picture units, compared with the arc length above; comparing bare angles
        // would make the spokes widen outwards. The added texel keeps them from getting too thin
        // to draw cleanly.
        float width = Mix(0.05f, 0.012f, Clamp01(rn)) + t.texel;
        float spokeShape = SmoothStep(width, width * 0.35f, offset) * SmoothStep(1.02f, 0.8f, rn) * SmoothStep(0.1f, 0.2f, rn);
        float core = Disc(r, edge * 0.26f, 4.0f * t.texel);
        float heart = std::exp(-Square(rn / 0.16f));
        Rgba c = WithAlpha(spoke, 0.2f * Disc(r, edge, 3.0f * t.texel) * SmoothStep(1.0f, 0.3f, rn));
        c = Over(c, WithAlpha(MixRgb(spoke, hot, 0.35f * (1.0f - rn)), 0.92f * spokeShape));
        // The core goes over the spokes and hides their inner ends, which fade in between 0.1 and
        // 0.2 of the edge.
        c = Over(c, WithAlpha(MixRgb(spoke, hot, 0.4f + 0.6f * heart), core));
        c = Over(c, WithAlpha(spoke, 0.4f * (1.0f - core) * Falloff(r, edge * 0.26f, edge * 0.5f)));
        float halo = 0.22f * Falloff(r, edge * 0.9f, 0.975f);
        c = Over(WithAlpha(spoke, halo), c);
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}

// Paints rays, chevrons and a faint ring with no disc behind them, so the rest of the picture
// stays clear.
bool PaintRepulsorLayer(CCanvas& canvas, float scale)
{
    const float edge = DiscEdge(scale);
    const Rgb ray{1.0f, 0.5f, 0.32f}, tip{1.0f, 0.9f, 0.76f};
    const int rays = 12;
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t), a = AngleOf(t);
        float rn = r / edge;
        // Thin rays between the base's spokes, and outward chevrons on them near the rim.
        float local = SectorOffset(a, rays, kPi / static_cast<float>(rays));
        float across = std::fabs(local) * r;
        float rayShape = SmoothStep(0.012f + t.texel, 0.004f, across) * SmoothStep(0.3f, 0.45f, rn) * SmoothStep(1.0f, 0.85f, rn);
        // Chevrons whose tips point outward.
        float chevronRadius = 0.88f - 1.1f * std::fabs(local) * rn;
        // On the ray itself the chevron lies at 0.88 of the edge; a sideways step of 0.1 pulls it
        // in to 0.77, which makes the point. The second factor ends the wings between 0.08 and
        // 0.12. Multiplying by `edge` returns to picture units, to match the texel.
        float chevron = SmoothStep(0.03f + t.texel, 0.01f, std::fabs(rn - chevronRadius) * edge) *
                        SmoothStep(0.12f, 0.08f, std::fabs(local) * rn);
        Rgba c = WithAlpha(ray, 0.75f * rayShape);
        c = Over(c, WithAlpha(MixRgb(ray, tip, 0.6f), 0.95f * chevron));
        float ring = Band(rn, 0.93f, 0.05f);
        c = Over(c, WithAlpha(ray, 0.35f * ring));
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}

bool PaintFeedingGlow(CCanvas& canvas, float scale)
{
    const float edge = DiscEdge(scale);
    const Rgb warm{1.0f, 0.88f, 0.72f}, hot{1.0f, 0.98f, 0.92f};
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t);
        float rn = r / edge;
        float mottle = 0.5f + 0.5f * Fbm(t.x * 3.0f, t.y * 3.0f, 2.9f, 61, 4);
        // The clamp is needed because outside the edge the base is negative, and a negative number
        // to the power 1.2 is not a number. Halfway out the fill is about 0.71 before the mottle.
        float fill = std::pow(Clamp01(1.0f - rn * rn), 1.2f) * (0.75f + 0.25f * mottle);
        float spill = 0.2f * Falloff(r, edge * 0.9f, 0.97f);
        Rgba c = WithAlpha(MixRgb(warm, hot, Square(1.0f - rn)), Clamp01(fill + spill));
        return Scaled(c, RoundWindow(r, t.texel));
    }, 1);
    return true;
}

bool PaintFeedingSparkles(CCanvas& canvas, float scale)
{
    const float edge = DiscEdge(scale);
    const Rgb glint{1.0f, 0.96f, 0.86f};
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t);
        float g = Glints(t, 71, 46, 0.05f * edge, 0.88f * edge, 0.035f, true);
        // Without the clamp, squaring would turn the negative values beyond the edge positive and
        // the haze would grow again there.
        float haze = 0.12f * std::pow(Clamp01(1.0f - Square(r / edge)), 2.0f);
        return Scaled(WithAlpha(glint, Clamp01(g + haze)), RoundWindow(r, t.texel));
    }, 2);
    return true;
}
