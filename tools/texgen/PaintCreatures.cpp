// The four creature kinds. Every creature is green; what it is made of (its cells, spikes,
// organs and blades) carries the colour of its size relative to the player.
#include <cmath>
#include <vector>

#include "Noise.h"
#include "Painters.h"

namespace {

const Rgb kGreenDeep{0.06f, 0.36f, 0.14f};
const Rgb kGreen{0.22f, 0.72f, 0.28f};
const Rgb kGreenPale{0.62f, 1.0f, 0.55f};
const Rgb kGreenWhite{0.88f, 1.0f, 0.82f};

// The large step between sizes keeps the seeds clear of the small offsets that the painters add
// for their separate noise fields.
uint32_t SeedFor(ESizeClass size, uint32_t base) { return base + static_cast<uint32_t>(size) * 104729U; }

// A soft halo outside a disc of the given radius.
Rgba HaloBehind(const Rgba& c, float r, float edge, const Rgb& colour, float strength)
{
    // The first step removes the halo inside the disc, with a narrow overlap at the edge so that
    // no dark seam shows.
    return Over(WithAlpha(colour, strength * SmoothStep(edge - 0.02f, edge + 0.02f, r) * Falloff(r, edge, 0.975f)), c);
}

// A small round cell: a green sphere lit from the upper left with a heart of the accent colour.
Rgba Cell(float dx, float dy, float radius, const Rgb& heart, float texel)
{
    float d = std::sqrt(dx * dx + dy * dy) / radius;
    float shape = Disc(d, 1.0f, 2.5f * texel / radius);
    // Outside the cell there is nothing to paint, and returning early skips the shading. This
    // matters because an egg tests many cells for every sample.
    if (shape <= 0)
        return Rgba{};
    // The light is 0.55 at the centre, about 1 at the rim where dx and dy are both negative, and
    // about 0.1 at the opposite rim. 1.41 is the rounded square root of 2, for the diagonal.
    float light = Clamp01(0.55f - 0.45f * (dx + dy) / (radius * 1.41f));
    Rgb colour = MixRgb(kGreenDeep, kGreenPale, light * (1.0f - 0.5f * d * d));
    float heartShape = std::exp(-Square(d / 0.42f));
    colour = MixRgb(colour, heart, 0.85f * heartShape);
    float rim = Band(d, 0.9f, 0.18f);
    colour = MixRgb(colour, kGreenWhite, 0.45f * rim);
    return WithAlpha(colour, shape * (0.82f + 0.18f * rim));
}

// Centre and radius of a daughter cell as fractions of the egg's own edge; OvariumBody multiplies
// all three by it.
struct CellPlace {
    float x, y, r;
};

// The daughter cells inside an ovarium's egg: one at the heart, rings around it, each nudged.
const std::vector<CellPlace>& EggCells()
{
    // Built once, on the first call, and then shared. No size seed goes in, so eggs of all sizes
    // have the same arrangement of 18 cells.
    static const std::vector<CellPlace> cells = [] {
        std::vector<CellPlace> out{{0.0f, 0.0f, 0.17f}};
        const struct {
            int count;
            float radius, size;
        } rings[] = {{6, 0.34f, 0.14f}, {11, 0.6f, 0.125f}};
        // The counter runs on from one ring to the next, so the outer ring does not repeat the
        // nudges of the inner one.
        uint32_t k = 0;
        for (const auto& ring : rings) {
            for (int i = 0; i < ring.count; ++i, ++k) {
                // A cell moves along its ring by less than 0.3 of the spacing, which keeps the
                // order and leaves gaps fairly even.
                float a = kTwoPi * (static_cast<float>(i) + 0.3f * HashFloat(401, k)) / static_cast<float>(ring.count);
                float rr = ring.radius * (0.95f + 0.1f * HashFloat(402, k));
                // At their largest and farthest, the outer cells reach about 0.6 * 1.05 + 0.125 *
                // 1.1 = 0.77 of the edge, which leaves them clear of the shell.
                out.push_back({rr * std::cos(a), rr * std::sin(a), ring.size * (0.88f + 0.22f * HashFloat(403, k))});
            }
        }
        return out;
    }();
    return cells;
}

Rgba OvariumBody(const Texel& t, const SizePalette& pal, uint32_t seed)
{
    // A fixed edge: PaintOvarium takes a scale but does not use it.
    const float edge = 0.93f;
    float r = RadiusOf(t), a = AngleOf(t);
    float e = edge * (1.0f + 0.012f * AngularNoise(a, 4.0f, 0.0f, seed, 2));
    float inside = Disc(r, e, 2.5f * t.texel);
    float mottle = Fbm(t.x * 3.0f, t.y * 3.0f, 0.7f, seed + 1, 3);
    Rgba c = WithAlpha(MixRgb(kGreenDeep, kGreen, 0.45f + 0.3f * Square(r / e) + 0.1f * mottle), 0.5f * inside);
    for (const CellPlace& cell : EggCells()) {
        // Scaling by the wobbling `e` makes the cells give slightly with the outline.
        float dx = t.x - cell.x * e, dy = t.y - cell.y * e;
        // A cheap box test that passes over cells nowhere near this point; the factor 1.1 leaves
        // some slack for the soft rim.
        if (std::fabs(dx) < cell.r * e * 1.1f && std::fabs(dy) < cell.r * e * 1.1f)
            c = Over(c, Cell(dx, dy, cell.r * e, pal.accent, t.texel));
    }
    // The shell: a clear band with a bright line on the outside.
    float shell = Band(r, e - 0.05f, 0.09f);
    c = Over(c, WithAlpha(MixRgb(kGreen, kGreenPale, 0.5f), 0.45f * shell));
    c = Over(c, WithAlpha(kGreenWhite, 0.8f * Band(r, e - 0.012f, 0.022f)));
    c = HaloBehind(c, r, e, kGreen, 0.3f);
    return Scaled(c, RoundWindow(r, t.texel));
}

// Smaller ovarium: a ring of glowing cells that turns over the egg (added as light).
Rgba OvariumGlowRing(const Texel& t, const SizePalette& pal)
{
    float r = RadiusOf(t), a = AngleOf(t);
    const int count = 9;
    float local = SectorOffset(a, count);
    // After folding into one ninth of the circle, a single orb centred at (0.74, 0) stands for all
    // nine.
    float dx = r * std::cos(local) - 0.74f, dy = r * std::sin(local);
    float orb = std::exp(-(dx * dx + dy * dy) / Square(0.09f));
    float ring = 0.25f * std::exp(-Square((r - 0.74f) / 0.06f));
    Rgb colour = MixRgb(pal.accent, kGreenWhite, 0.35f + 0.5f * orb);
    return Scaled(WithAlpha(colour, Clamp01(orb + ring)), RoundWindow(r, t.texel));
}

// Bigger ovarium: a breathing outer membrane with veins.
Rgba OvariumMembrane(const Texel& t, const SizePalette& pal, uint32_t seed)
{
    float r = RadiusOf(t), a = AngleOf(t);
    // The noise crosses zero along thin wandering lines, so its absolute value is small just
    // there; the step below turns those lines into veins.
    float veins = std::fabs(AngularNoise(a, 14.0f, r * 4.0f, seed, 3));
    float vein = SmoothStep(0.12f, 0.02f, veins);
    float band = std::exp(-Square((r - 0.86f) / 0.08f));
    Rgb colour = MixRgb(kGreen, pal.accent, 0.45f + 0.4f * vein);
    // Veins are more opaque as well as more coloured: 0.95 against 0.45 at the middle of the band.
    float alpha = band * (0.45f + 0.5f * vein);
    return Scaled(WithAlpha(colour, Clamp01(alpha)), RoundWindow(r, t.texel));
}

// A biophobe: a green body inside a ring of spikes; layer 2 is an inner ring of thorns.
Rgba Biophobe(const Texel& t, const SizePalette& pal, int layer, float edge, uint32_t seed)
{
    float r = RadiusOf(t), a = AngleOf(t);
    float rn = r / edge;
    if (layer == 2) {
        const int thorns = 11;
        float local = std::fabs(SectorOffset(a, thorns));
        float len = Clamp01((rn - 0.5f) / 0.36f);
        float width = 0.16f * (1.0f - len);
        // The width is an angle, so the texel is divided by the radius to become one too. The
        // floor of 0.05 stops that from blowing up near the centre.
        float thorn = SmoothStep(width + t.texel * 2.0f / std::max(r, 0.05f), width * 0.6f, local) *
                      SmoothStep(0.47f, 0.53f, rn) * SmoothStep(0.9f, 0.86f, rn);
        Rgba c = WithAlpha(MixRgb(pal.accent, pal.core, 0.5f * len), 0.9f * thorn);
        c = Over(WithAlpha(MixRgb(kGreen, pal.accent, 0.3f), 0.3f * Band(rn, 0.52f, 0.07f)), c);
        return Scaled(c, RoundWindow(r, t.texel));
    }
    const int spikes = 17;
    float local = std::fabs(SectorOffset(a, spikes));
    // Each spike its own length.
    uint32_t index = static_cast<uint32_t>(static_cast<int>(std::round(a / (kTwoPi / static_cast<float>(spikes)))) + spikes);
    float reach = 1.05f + 0.09f * HashFloat(seed, index);
    // The taper is measured to this spike's own tip, between 1.05 and 1.14 of the edge, so long
    // and short spikes both end in a point.
    float len = Clamp01((rn - 0.8f) / (reach - 0.8f));
    // Squaring makes the sides hollow: halfway along, the width is a quarter of 0.13, about 0.033.
    float width = 0.13f * Square(1.0f - len);
    float spike = SmoothStep(width + t.texel * 1.5f / std::max(r, 0.05f), width * 0.5f, local) * SmoothStep(0.76f, 0.82f, rn) *
                  (rn < reach ? 1.0f : 0.0f);
    float bodyEdge = 0.86f * (1.0f + 0.02f * AngularNoise(a, 8.0f, 0.0f, seed + 1, 2));
    float body = Disc(rn, bodyEdge, 3.0f * t.texel / edge);
    float mottle = Fbm(t.x * 4.0f, t.y * 4.0f, 0.4f, seed + 2, 4);
    Rgb bodyColour = MixRgb(kGreenDeep, kGreen, 0.4f + 0.5f * Square(rn / bodyEdge) + 0.15f * mottle);
    Rgba c = WithAlpha(bodyColour, (0.72f + 0.12f * mottle) * body);
    float nucleus = std::exp(-Square(rn / 0.3f));
    c = Over(c, WithAlpha(MixRgb(kGreenPale, kGreenWhite, nucleus), 0.6f * nucleus));
    // Spikes start near 0.76, inside the body edge at about 0.86, and are painted over the body so
    // that they look rooted in it.
    c = Over(c, WithAlpha(MixRgb(pal.accent, pal.core, 0.4f * Clamp01(len)), 0.95f * spike));
    c = Over(c, WithAlpha(MixRgb(kGreenPale, pal.accent, 0.3f), 0.85f * Band(rn, bodyEdge - 0.03f, 0.05f)));
    c = HaloBehind(c, r, edge, MixRgb(kGreen, pal.accent, 0.4f), 0.22f);
    return Scaled(c, RoundWindow(r, t.texel));
}

// A nemocyte's jelly: a clear green dome with four glowing organs of the accent colour.
Rgba NemocyteBody(const Texel& t, const SizePalette& pal, float edge, uint32_t seed)
{
    float r = RadiusOf(t), a = AngleOf(t);
    float rn = r / edge;
    // The outline has 16 small ripples, with noise on top so that they are not too regular. The
    // ripple count must be whole, or the edge would jump where the angle wraps.
    float bell = 0.84f * (1.0f + 0.012f * std::sin(a * 16.0f) + 0.015f * AngularNoise(a, 6.0f, 0.0f, seed, 2));
    float inside = Disc(rn, bell, 3.0f * t.texel / edge);
    float mottle = Fbm(t.x * 3.0f, t.y * 3.0f, 2.2f, seed + 1, 3);
    Rgba c = WithAlpha(MixRgb(kGreenDeep, kGreen, 0.3f + 0.5f * Square(rn / bell) + 0.1f * mottle), 0.55f * inside);
    // Four soft lobes in a cross round the mouth.
    float local = SectorOffset(a, 4, kPi / 4.0f);
    // The extra eighth of a turn puts the lobes on the diagonals. Each is an ellipse 0.4 out from
    // the mouth, reaching 0.17 along the radius and 0.11 across it.
    float ox = rn * std::cos(local) - 0.4f, oy = rn * std::sin(local);
    float lobe = std::sqrt(Square(ox / 0.17f) + Square(oy / 0.11f));
    float organ = Disc(lobe, 1.0f, 0.3f);
    float organGlow = std::exp(-lobe * lobe * 1.2f);
    c = Over(c, WithAlpha(MixRgb(pal.accent, pal.core, 0.15f * organGlow), (0.4f * organGlow + 0.7f * organ) * inside));
    float mouth = std::exp(-Square(rn / 0.12f));
    c = Over(c, WithAlpha(MixRgb(kGreenPale, pal.core, 0.5f), 0.7f * mouth));
    c = Over(c, WithAlpha(kGreenPale, 0.75f * Band(rn, bell - 0.02f, 0.035f)));
    c = HaloBehind(c, rn, bell, kGreen, 0.2f);
    return Scaled(c, RoundWindow(r, t.texel));
}

// The bell, seen from above: a clear dome with a scalloped margin, and the tentacles that
// trail from between its scallops, beaded with stinging cells and tipped with the accent colour.
Rgba NemocyteTentacles(const Texel& t, const SizePalette& pal, float edge, uint32_t seed)
{
    float r = RadiusOf(t), a = AngleOf(t);
    float rn = r / edge;
    const int count = 8;
    const float sector = kTwoPi / static_cast<float>(count);
    // Long tentacles that sweep round the bell, so they fit in the narrow margin outside it.
    const float start = 0.78f, end = 1.06f, sweep = 1.3f;
    // Position along a tentacle, 0 at the root and 1 at the tip. It depends on the radius alone,
    // so each tentacle is crossed once at any radius.
    float s = Clamp01((rn - start) / (end - start));
    // Every tentacle is tried and the nearest one kept; `which` is needed later to shift its
    // beads.
    float best = 1e9f;
    int which = 0;
    for (int k = 0; k < count; ++k) {
        float phase = static_cast<float>(k) * 2.1f + HashFloat(seed, static_cast<uint32_t>(k)) * 3.0f;
        // The angle of the tentacle's middle line at this radius. The half sector starts it at a
        // notch of the scalloped margin below; `phase` makes each one wave differently.
        float curl = sector * (static_cast<float>(k) + 0.5f) + sweep * s + 0.07f * std::sin(11.0f * s + phase);
        // Turn the distance along the circle into one across the tentacle.
        float turn = r * (sweep + 0.77f * std::cos(11.0f * s + phase));
        float climb = (end - start) * edge;
        // The tentacles lie almost along the circle, so arc distance far overstates the distance
        // across them. At rn = 1 with the cosine at zero the factor is 0.28 / 1.33, about 0.21;
        // without it they would be drawn far too thin.
        float d = std::fabs(AngleDelta(a, curl)) * r * climb / std::sqrt(climb * climb + turn * turn);
        if (d < best)
            best = d, which = k;
    }
    float width = Mix(0.065f, 0.014f, s) + t.texel;
    float tentacle = SmoothStep(width, width * 0.45f, best) * SmoothStep(start - 0.05f, start + 0.01f, rn) * SmoothStep(1.07f, 1.03f, rn);
    float core = SmoothStep(width * 0.5f, 0.0f, best);
    // Stinging cells: beads along each tentacle.
    float bead = std::pow(0.5f + 0.5f * std::cos(s * 30.0f + static_cast<float>(which)), 6.0f) * core * SmoothStep(0.15f, 0.4f, s);
    Rgb tentacleColour = MixRgb(MixRgb(kGreen, kGreenPale, 0.5f * core), pal.accent, SmoothStep(0.3f, 0.9f, s));
    tentacleColour = MixRgb(tentacleColour, pal.core, 0.6f * bead);

    // The margin swells to 0.835 and dips to 0.8 eight times a turn; the dips fall at half
    // sectors, where the tentacles begin.
    float scallop = 0.8f + 0.035f * std::fabs(std::cos(a * static_cast<float>(count) * 0.5f));
    float bellShape = Disc(rn, scallop, 3.0f * t.texel / edge);
    float canals = std::pow(0.5f + 0.5f * std::cos(a * static_cast<float>(count)), 3.0f) * SmoothStep(0.15f, 0.4f, rn);
    float frost = 0.5f + 0.5f * Fbm(t.x * 6.0f, t.y * 6.0f, 0.8f, seed + 3, 3);
    Rgb bellColour = MixRgb(kGreen, kGreenPale, 0.2f + 0.3f * Square(rn / scallop) + 0.1f * canals);
    Rgba c = WithAlpha(tentacleColour, 0.95f * tentacle);
    // The bell goes over the tentacles and covers their roots, which start at 0.78, inside its
    // margin.
    c = Over(c, WithAlpha(bellColour, (0.52f + 0.1f * Square(rn / scallop) + 0.05f * frost + 0.03f * canals) * bellShape));
    c = Over(c, WithAlpha(kGreenWhite, 0.75f * Band(rn, scallop - 0.015f, 0.03f)));
    return Scaled(c, RoundWindow(r, t.texel));
}

Rgba FeraxBlades(const Texel& t, const SizePalette& pal, float edge, uint32_t seed)
{
    float r = RadiusOf(t), a = AngleOf(t);
    float rn = r / edge;
    const int blades = 5;
    // Scythe blades that sweep back against the turn.
    float s = Clamp01((rn - 0.28f) / 0.7f);
    // The twist grows with the radius and reaches 1.5 radians, about 86 degrees, at the tip; this
    // bends straight sectors into scythes.
    float local = SectorOffset(a + 1.5f * std::pow(s, 1.3f), blades);
    // The half width is about 0.12 radians at the root, swells to about 0.155 a third of the way
    // out, and closes to 0 at the tip.
    float width = 0.34f * (1.0f - s) * (0.35f + s);
    // The extra term adds to the distance on the positive side alone, so that side is cut thinner
    // towards the tip and the blade is lopsided.
    float blade = SmoothStep(width + t.texel * 1.5f / std::max(r, 0.05f), width * 0.6f, std::fabs(local) + 0.1f * (local > 0 ? s : 0.0f)) *
                  SmoothStep(0.25f, 0.32f, rn) * SmoothStep(1.0f, 0.96f, rn);
    // Lights the outer part of the width on both sides; the factor `blade` keeps the line from
    // leaving the blade.
    float edgeLine = SmoothStep(width * 0.6f, width * 0.95f, std::fabs(local)) * blade;
    float core = Disc(rn, 0.42f, 3.0f * t.texel / edge);
    float mottle = Fbm(t.x * 5.0f, t.y * 5.0f, 3.1f, seed, 3);
    Rgba c = WithAlpha(kGreenDeep, 0.35f * Disc(rn, 0.8f, 0.1f));
    c = Over(c, WithAlpha(MixRgb(pal.body, pal.core, 0.25f * s + 0.1f * mottle), 0.95f * blade));
    c = Over(c, WithAlpha(pal.core, 0.6f * edgeLine));
    float heart = std::exp(-Square(rn / 0.18f));
    // The core follows the blades and hides where they join.
    c = Over(c, WithAlpha(MixRgb(MixRgb(kGreen, kGreenDeep, 0.3f - 0.3f * mottle), kGreenWhite, heart), core));
    c = Over(c, WithAlpha(kGreenPale, 0.8f * Band(rn, 0.41f, 0.03f)));
    return Scaled(c, RoundWindow(r, t.texel));
}

Rgba FeraxHalo(const Texel& t, const SizePalette& pal, uint32_t seed)
{
    float r = RadiusOf(t), a = AngleOf(t);
    float flicker = 0.85f + 0.15f * AngularNoise(a, 10.0f, r * 3.0f, seed, 2);
    float ring = std::exp(-Square((r - 0.7f) / 0.14f)) * flicker;
    float inner = 0.2f * std::exp(-Square(r / 0.5f));
    // Green where it leaves the body, the accent colour further out.
    Rgb colour = MixRgb(kGreenPale, MixRgb(pal.accent, pal.core, 0.2f), SmoothStep(0.45f, 0.7f, r));
    // The outer step takes the ring's long tail down to nothing by 0.97, before the picture ends.
    return Scaled(WithAlpha(colour, Clamp01(ring * 0.75f + inner) * SmoothStep(0.97f, 0.85f, r)), RoundWindow(r, t.texel));
}

} // namespace

// Layer 1 is the egg for every size. For other layers the size decides: the smaller kind gets the
// turning ring, all others the veined membrane.
bool PaintOvarium(CCanvas& canvas, ESizeClass size, int layer, float /*scale*/)
{
    const SizePalette& pal = PaletteFor(size);
    uint32_t seed = SeedFor(size, 501);
    if (layer == 1)
        canvas.Paint([&](const Texel& t) { return OvariumBody(t, pal, seed); }, 2);
    else if (size == ESizeClass::kSmaller)
        canvas.Paint([&](const Texel& t) { return OvariumGlowRing(t, pal); }, 1);
    else
        canvas.Paint([&](const Texel& t) { return OvariumMembrane(t, pal, seed + 3); }, 2);
    return true;
}

// Uses the same Cell as the egg, so a lone cell matches those painted inside it.
bool PaintOvariumCell(CCanvas& canvas, ESizeClass size)
{
    const SizePalette& pal = PaletteFor(size);
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t);
        Rgba c = Cell(t.x, t.y, 0.82f, pal.accent, t.texel);
        c = HaloBehind(c, r, 0.82f, kGreen, 0.3f);
        return Scaled(c, RoundWindow(r, t.texel));
    }, 3);
    return true;
}

bool PaintBiophobe(CCanvas& canvas, ESizeClass size, int layer, float scale)
{
    const SizePalette& pal = PaletteFor(size);
    uint32_t seed = SeedFor(size, 601);
    float edge = DiscEdge(scale);
    canvas.Paint([&](const Texel& t) { return Biophobe(t, pal, layer, edge, seed); }, 2);
    return true;
}

// Layer 1 is the jelly with its organs; any other value paints the bell and tentacles, with a
// shifted seed.
bool PaintNemocyte(CCanvas& canvas, ESizeClass size, int layer, float scale)
{
    const SizePalette& pal = PaletteFor(size);
    uint32_t seed = SeedFor(size, 701);
    float edge = DiscEdge(scale);
    if (layer == 1)
        canvas.Paint([&](const Texel& t) { return NemocyteBody(t, pal, edge, seed); }, 2);
    else
        canvas.Paint([&](const Texel& t) { return NemocyteTentacles(t, pal, edge, seed + 9); }, 2);
    return true;
}

bool PaintNemocyteEye(CCanvas& canvas, bool narrowPupil, float scale)
{
    const float edge = DiscEdge(scale);
    const Rgb sclera{1.0f, 0.98f, 0.86f};
    const Rgb pupil{0.04f, 0.02f, 0.06f};
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t);
        float rn = r / edge;
        Rgba c = WithAlpha(sclera, 0.95f * Disc(rn, 0.92f, 3.0f * t.texel / edge));
        // The narrow pupil is an upright ellipse, 0.15 by 0.55 of the edge, within an iris of
        // 0.66. The wide one is a disc of 0.58 that leaves a thin iris out to 0.78.
        if (narrowPupil) {
            Rgb iris = MixRgb(Rgb{1.0f, 0.3f, 0.06f}, Rgb{1.0f, 0.82f, 0.3f}, rn / 0.66f);
            c = Over(c, WithAlpha(iris, Disc(rn, 0.66f, 3.0f * t.texel / edge)));
            float slit = std::sqrt(Square(t.x / (0.15f * edge)) + Square(t.y / (0.55f * edge)));
            c = Over(c, WithAlpha(pupil, Disc(slit, 1.0f, 0.25f)));
        } else {
            Rgb iris = MixRgb(Rgb{0.16f, 0.6f, 0.5f}, Rgb{0.5f, 0.95f, 0.8f}, Clamp01((rn - 0.5f) / 0.3f));
            c = Over(c, WithAlpha(iris, Disc(rn, 0.78f, 3.0f * t.texel / edge)));
            c = Over(c, WithAlpha(pupil, Disc(rn, 0.58f, 3.0f * t.texel / edge)));
        }
        // The glint is painted last, over iris and pupil alike, so the eye looks wet whichever
        // pupil it has.
        float gx = t.x + 0.3f * edge, gy = t.y - 0.3f * edge;
        float glint = std::exp(-(gx * gx + gy * gy) / Square(0.14f * edge));
        c = Over(c, WithAlpha(Rgb{1, 1, 1}, 0.9f * glint));
        return Scaled(c, RoundWindow(r, t.texel));
    }, 3);
    return true;
}

// Layer 1 is the blades and core, fitted to `edge`; any other value paints the halo, whose radii
// are fixed and do not follow `scale`.
bool PaintFerax(CCanvas& canvas, ESizeClass size, int layer, float scale)
{
    const SizePalette& pal = PaletteFor(size);
    uint32_t seed = SeedFor(size, 801);
    float edge = DiscEdge(scale);
    if (layer == 1)
        canvas.Paint([&](const Texel& t) { return FeraxBlades(t, pal, edge, seed); }, 2);
    else
        canvas.Paint([&](const Texel& t) { return FeraxHalo(t, pal, seed + 4); }, 1);
    return true;
}
