// The game's wordmark, our maker mark and the emblem of the first start-up screen.
#include <cmath>

#include "Lettering.h"
#include "Noise.h"
#include "Painters.h"

namespace {

// Lettering with two glows under it, coloured by a vertical gradient: the common dress of
// both marks. Returns the ink boxes of the letters.
struct Dress {
    Rgb top, bottom, glow;
    float glowStrength;
};

Rgba Dressed(const CMask& letters, const CMask& nearGlow, const CMask& farGlow, const Dress& dress, const Texel& t,
             float inkBottom, float inkTop)
{
    float ink = letters.Sample(t.u, t.v);
    float g = Clamp01(nearGlow.Sample(t.u, t.v) * 1.4f + farGlow.Sample(t.u, t.v) * 1.1f) * dress.glowStrength;
    float height = static_cast<float>(letters.Height());
    float k = Clamp01((t.v * height - inkBottom) / std::max(1.0f, inkTop - inkBottom));
    Rgb face = MixRgb(dress.bottom, dress.top, k);
    return Over(WithAlpha(dress.glow, g), WithAlpha(face, ink));
}

float FrameFade(const Texel& t, int width, int height)
{
    float px = t.u * static_cast<float>(width), py = t.v * static_cast<float>(height);
    return SmoothStep(1.0f, 6.0f, px) * SmoothStep(static_cast<float>(width) - 1.0f, static_cast<float>(width) - 6.0f, px) *
           SmoothStep(1.0f, 6.0f, py) * SmoothStep(static_cast<float>(height) - 1.0f, static_cast<float>(height) - 6.0f, py);
}

// A small glowing cell at (cx, cy) in texels.
Rgba LittleCell(float px, float py, float cx, float cy, float radius, const Rgb& colour)
{
    float d = std::sqrt(Square(px - cx) + Square(py - cy)) / radius;
    float body = Disc(d, 1.0f, 0.15f);
    float rim = Band(d, 0.88f, 0.22f);
    float glow = 0.4f * Falloff(d, 1.0f, 2.4f) * (1.0f - body);
    Rgb c = MixRgb(colour, Rgb{1, 1, 1}, 0.35f * rim + 0.4f * std::exp(-d * d * 4.0f));
    return WithAlpha(c, Clamp01(body * (0.55f + 0.4f * rim) + glow));
}

} // namespace

bool PaintGameLogo(CCanvas& canvas, const PaintContext& context)
{
    const int w = canvas.Width(), h = canvas.Height();
    CMask letters(w, h);
    std::vector<InkBox> boxes;
    // The game draws the logo with its visual centre at 0.595 of the picture's width.
    if (!SetLettering(letters, context.m_FontPath, U"Tarvo", 0.595f, 0.5f, 0.56f * static_cast<float>(h), 6.0f, &boxes) ||
        boxes.size() != 5)
        return false;
    CMask nearGlow = letters.Blurred(5.0f), farGlow = letters.Blurred(18.0f);
    float inkBottom = 1e9f, inkTop = -1e9f;
    for (const InkBox& b : boxes)
        inkBottom = std::min(inkBottom, b.bottom), inkTop = std::max(inkTop, b.top);
    const InkBox o = boxes[4];
    float ocx = (o.left + o.right) * 0.5f, ocy = (o.bottom + o.top) * 0.5f;
    float oRadius = (o.right - o.left) * 0.5f;
    const Dress dress{{0.9f, 0.99f, 1.0f}, {0.36f, 0.76f, 1.0f}, {0.3f, 0.55f, 1.0f}, 0.75f};
    canvas.Paint([&](const Texel& t) {
        float px = t.u * static_cast<float>(w), py = t.v * static_cast<float>(h);
        Rgba c = Dressed(letters, nearGlow, farGlow, dress, t, inkBottom, inkTop);
        // The o holds a nucleus, so that the mark's last letter is a cell.
        float d = std::sqrt(Square(px - ocx) + Square(py - ocy)) / (oRadius * 0.36f);
        c = Over(c, WithAlpha(MixRgb(Rgb{0.45f, 0.85f, 1.0f}, Rgb{1, 1, 1}, std::exp(-d * d * 3.0f)), Clamp01(1.2f * std::exp(-d * d * 1.4f))));
        // Two small companions drifting off the end of the word.
        c = Over(c, LittleCell(px, py, o.right + 0.09f * static_cast<float>(h), o.top + 0.02f * static_cast<float>(h),
                               0.045f * static_cast<float>(h), Rgb{0.6f, 0.35f, 1.0f}));
        c = Over(c, LittleCell(px, py, o.right + 0.2f * static_cast<float>(h), o.top - 0.16f * static_cast<float>(h),
                               0.028f * static_cast<float>(h), Rgb{0.95f, 0.3f, 0.8f}));
        return Scaled(c, FrameFade(t, w, h));
    }, 1);
    return true;
}

bool PaintMakerLogo(CCanvas& canvas, const PaintContext& context)
{
    const int w = canvas.Width(), h = canvas.Height();
    const float fh = static_cast<float>(h);
    CMask letters(w, h);
    std::vector<InkBox> boxes;
    if (!SetLettering(letters, context.m_FontPath, U"Tarvo Team", 0.6f, 0.5f, 0.34f * fh, 4.0f, &boxes) || boxes.empty())
        return false;
    CMask nearGlow = letters.Blurred(4.0f), farGlow = letters.Blurred(14.0f);
    float inkBottom = 1e9f, inkTop = -1e9f, inkLeft = 1e9f;
    for (const InkBox& b : boxes)
        inkBottom = std::min(inkBottom, b.bottom), inkTop = std::max(inkTop, b.top), inkLeft = std::min(inkLeft, b.left);
    const Rgb gold{1.0f, 0.83f, 0.5f}, cream{1.0f, 0.96f, 0.86f}, ember{0.95f, 0.5f, 0.2f};
    const Dress dress{cream, gold, ember, 0.55f};
    // The emblem: three furrows rolling across a round field, left of the name.
    const float ex = inkLeft - 0.42f * fh, ey = fh * 0.5f, er = 0.34f * fh;
    canvas.Paint([&](const Texel& t) {
        float px = t.u * static_cast<float>(w), py = t.v * fh;
        Rgba c = Dressed(letters, nearGlow, farGlow, dress, t, inkBottom, inkTop);
        float dx = (px - ex) / er, dy = (py - ey) / er;
        float d = std::sqrt(dx * dx + dy * dy);
        float texel = 1.0f / er;
        float ring = SmoothStep(0.05f + texel, 0.05f - texel, std::fabs(d - 0.94f));
        float furrows = 0;
        for (int k = 0; k < 3; ++k) {
            float y0 = -0.5f + 0.32f * static_cast<float>(k);
            float curve = y0 + 0.16f * std::sin(dx * 2.6f + static_cast<float>(k) * 0.9f);
            float line = SmoothStep(0.06f + texel, 0.06f - texel, std::fabs(dy - curve));
            furrows = std::max(furrows, line * SmoothStep(0.84f, 0.8f, d));
        }
        float sun = Disc(std::sqrt(Square(dx - 0.3f) + Square(dy - 0.56f)), 0.12f, texel * 2.0f);
        float field = 0.18f * Disc(d, 0.9f, texel * 2.0f);
        float glow = 0.35f * std::exp(-Square((d - 0.94f) / 0.12f));
        Rgba mark = WithAlpha(MixRgb(gold, cream, 0.5f * ring + 0.6f * sun), Clamp01(ring + furrows + sun));
        c = Over(c, Over(WithAlpha(ember, Clamp01(field + glow)), mark));
        return Scaled(c, FrameFade(t, w, h));
    }, 2);
    return true;
}

bool PaintStartEmblem(CCanvas& canvas)
{
    // A neutral mark of our own for the first start-up screen: a family of three cells in a
    // ring, added as light over the dark start.
    canvas.Paint([](const Texel& t) {
        float r = RadiusOf(t);
        float ring = std::exp(-Square((r - 0.8f) / 0.022f)) + 0.35f * std::exp(-Square((r - 0.8f) / 0.09f));
        Rgba c = WithAlpha(Rgb{0.62f, 0.82f, 1.0f}, Clamp01(ring));
        float px = t.x * 100.0f, py = t.y * 100.0f;
        c = Over(c, LittleCell(px, py, -8.0f, -6.0f, 30.0f, Rgb{0.4f, 0.8f, 1.0f}));
        c = Over(c, LittleCell(px, py, 30.0f, 28.0f, 14.0f, Rgb{0.6f, 0.32f, 1.0f}));
        c = Over(c, LittleCell(px, py, 34.0f, -30.0f, 9.0f, Rgb{1.0f, 0.3f, 0.3f}));
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}
