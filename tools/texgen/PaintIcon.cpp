// The game's icon for the desktop: the player's glowing blob in a dark dish, a smaller blob it
// is about to swallow, and the mote it has just shot out behind it. Painted in picture units,
// so every size is painted afresh (lines never thinner than a texel and a half) rather than
// shrunk from the largest.
#include <cmath>

#include "Noise.h"
#include "Painters.h"

namespace {

const Rgb kDishCentre{0.11f, 0.05f, 0.32f};
const Rgb kDishEdge{0.035f, 0.012f, 0.13f};
const Rgb kCyan{0.4f, 0.8f, 1.0f};
const Rgb kPale{0.8f, 0.96f, 1.0f};
const Rgb kDeep{0.08f, 0.42f, 0.72f};

// The dish: a rounded square, lit towards the middle, with a faint rim.
constexpr float kDishHalf = 0.94f;
constexpr float kDishCorner = 0.3f;

float RoundedSquareDistance(float x, float y, float half, float corner)
{
    float qx = std::fabs(x) - (half - corner), qy = std::fabs(y) - (half - corner);
    float outside = std::sqrt(Square(std::fmax(qx, 0.0f)) + Square(std::fmax(qy, 0.0f)));
    return outside + std::fmin(std::fmax(qx, qy), 0.0f) - corner;
}

float LineWidth(float width, const Texel& t) { return std::fmax(width, 1.5f * t.texel); }

Rgba Dish(const Texel& t)
{
    float d = RoundedSquareDistance(t.x, t.y, kDishHalf, kDishCorner);
    float inside = SmoothStep(t.texel, -t.texel, d);
    float lit = Clamp01(1.0f - std::sqrt(t.x * t.x + t.y * t.y) / 1.3f);
    Rgba c = WithAlpha(MixRgb(kDishEdge, kDishCentre, lit), inside);
    float rim = Band(-d, LineWidth(0.02f, t), LineWidth(0.025f, t));
    c = Over(c, WithAlpha(MixRgb(kDishCentre, kCyan, 0.35f), 0.35f * rim * inside));
    // A few far motes, as the menu's world has: only where they can be seen.
    if (t.texel < 0.05f)
        c = AddLight(c, WithAlpha(kPale, 0.35f * inside * Glints(t, 907, 14, 0.55f, 1.25f, 0.03f, true)));
    return c;
}

// A blob seen from above: a filled disc with a bright rim and a glow outside it.
struct Blob {
    float x, y, radius;
    Rgb rim, body, core;
};

Rgba PaintBlob(const Texel& t, const Blob& b, uint32_t seed)
{
    float dx = t.x - b.x, dy = t.y - b.y;
    float r = std::sqrt(dx * dx + dy * dy);
    float a = std::atan2(dy, dx);
    float e = b.radius * (1.0f + 0.02f * AngularNoise(a, 5.0f, 0.4f, seed, 2));
    float inside = Disc(r, e, 2.0f * t.texel);
    float depth = Clamp01(r / e);
    float mottle = Fbm(dx * 4.0f / b.radius, dy * 4.0f / b.radius, 0.3f, seed + 1, 3);
    Rgba c = WithAlpha(MixRgb(b.body, b.rim, Square(depth) * 0.6f), (0.5f + 0.3f * Square(depth) + 0.06f * mottle) * inside);
    float heart = std::exp(-Square(r / (0.38f * e)));
    c = Over(c, WithAlpha(MixRgb(b.core, Rgb{1, 1, 1}, heart), 0.75f * heart));
    float width = LineWidth(0.14f * e, t);
    c = Over(c, WithAlpha(MixRgb(b.rim, b.core, 0.3f), 0.95f * Clamp01(Band(r, e - 0.5f * width, width))));
    float halo = (1.0f - inside) * 0.55f * Falloff(r, e, e + std::fmax(0.5f * e, 4.0f * t.texel));
    return Over(WithAlpha(b.rim, halo), c);
}

const Blob kPlayer{-0.1f, -0.04f, 0.5f, kCyan, kDeep, kPale};
const SizePalette& Prey() { return PaletteFor(ESizeClass::kSmaller); }

// The mote shot out behind the player, with the faint streak of its flight.
Rgba Mote(const Texel& t)
{
    const float mx = -0.66f, my = -0.6f, radius = 0.085f;
    float streak = SegmentDistance(t.x, t.y, mx, my, kPlayer.x - 0.35f, kPlayer.y - 0.33f);
    float trail = 0.4f * std::exp(-Square(streak / LineWidth(0.03f, t)));
    Rgba c = WithAlpha(kCyan, trail);
    return Over(c, PaintBlob(t, Blob{mx, my, radius, kCyan, kDeep, kPale}, 919));
}

} // namespace

bool PaintGameIcon(CCanvas& canvas)
{
    const SizePalette& prey = Prey();
    const Blob smaller{0.56f, 0.54f, 0.2f, prey.rim, prey.body, prey.core};
    canvas.Paint([&](const Texel& t) {
        float d = RoundedSquareDistance(t.x, t.y, kDishHalf, kDishCorner);
        float inside = SmoothStep(t.texel, -t.texel, d);
        Rgba c = Dish(t);
        Rgba life = Over(Over(Mote(t), PaintBlob(t, smaller, 911)), PaintBlob(t, kPlayer, 901));
        // Everything alive stays inside the dish.
        return Over(c, Scaled(life, inside));
    }, 3);
    return true;
}
