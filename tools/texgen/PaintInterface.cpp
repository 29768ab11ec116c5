// The aiming arrow, the menu button, the two gauges and the wall pieces.
#include <cmath>

#include "Noise.h"
#include "Painters.h"

namespace {

const Rgb kInk{0.8f, 0.93f, 1.0f};
const Rgb kShadow{0.02f, 0.01f, 0.1f};

// A line `width` wide at distance d from its centre, one texel soft.
float Stroke(float d, float width, float texel) { return SmoothStep(width * 0.5f + texel, width * 0.5f - texel * 0.5f, d); }

// Distance from (x, y) to a capsule (a line from x0 to x1 at height y0, rounded by radius).
float CapsuleDistance(float x, float y, float x0, float x1, float y0, float radius)
{
    return SegmentDistance(x, y, x0 + radius, y0, x1 - radius, y0) - radius;
}

} // namespace

bool PaintCrosshairArrow(CCanvas& canvas)
{
    // The game turns it so that +x points from the player to the pointer.
    canvas.Paint([](const Texel& t) {
        float r = RadiusOf(t), a = AngleOf(t);
        float px = t.texel;
        // A ring broken into four arcs, a chevron beyond it pointing away, a dot in the middle.
        float gap = std::fabs(SectorOffset(a, 4, kPi * 0.25f));
        float ringDist = std::fabs(r - 0.42f);
        float arcs = SmoothStep(0.16f, 0.24f, gap);
        float ring = Stroke(ringDist, 0.05f, px) * arcs;
        float chevron = std::min(SegmentDistance(t.x, t.y, 0.58f, 0.24f, 0.84f, 0.0f), SegmentDistance(t.x, t.y, 0.58f, -0.24f, 0.84f, 0.0f));
        float arrow = Stroke(chevron, 0.075f, px);
        float dot = Disc(r, 0.06f, 2.0f * px);
        float ink = Clamp01(ring + arrow + dot);
        // A dark soft outline keeps it readable over bright blobs.
        float near = std::min({ringDist + (1.0f - arcs) * 0.2f, chevron, r - 0.06f});
        float shadow = 0.45f * SmoothStep(0.12f, 0.02f, near);
        Rgba c = Over(WithAlpha(kShadow, shadow), WithAlpha(kInk, 0.95f * ink));
        return Scaled(c, RoundWindow(r, t.texel));
    }, 3);
    return true;
}

bool PaintButton(CCanvas& canvas, float scale)
{
    const float edge = DiscEdge(scale);
    canvas.Paint([&](const Texel& t) {
        float r = RadiusOf(t);
        float rn = r / edge;
        float inside = Disc(rn, 1.0f, 3.0f * t.texel / edge);
        // Glass: light from above left, a brighter rim, a soft glow outside.
        float light = Clamp01(0.5f + 0.35f * (t.y - t.x) / edge);
        Rgba c = WithAlpha(Rgb{0.82f + 0.18f * light, 0.86f + 0.14f * light, 1.0f}, (0.42f + 0.2f * Square(rn) + 0.1f * light) * inside);
        float rim = Band(rn, 0.95f, 0.07f);
        c = Over(c, WithAlpha(Rgb{1, 1, 1}, 0.85f * rim));
        float arcAngle = std::atan2(t.y, t.x) - kPi * 0.75f;
        float highlight = Band(rn, 0.78f, 0.07f) * std::pow(Clamp01(std::cos(AngleDelta(arcAngle, 0.0f))), 3.0f);
        c = Over(c, WithAlpha(Rgb{1, 1, 1}, 0.5f * highlight));
        c = Over(WithAlpha(Rgb{0.85f, 0.9f, 1.0f}, 0.3f * (1.0f - inside) * Falloff(r, edge, 0.975f)), c);
        return Scaled(c, RoundWindow(r, t.texel));
    }, 2);
    return true;
}

bool PaintTimeWarpInerts(CCanvas& canvas)
{
    const float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    canvas.Paint([&](const Texel& t) {
        float px = t.u * w, py = t.v * h;
        float bar = std::exp(-Square((py - h * 0.5f) / (h * 0.14f)));
        float glow = 0.35f * std::exp(-Square((py - h * 0.5f) / (h * 0.3f)));
        float ends = SmoothStep(1.0f, 4.0f, px) * SmoothStep(w - 1.0f, w - 4.0f, px) * SmoothStep(1.0f, 4.0f, py) *
                     SmoothStep(h - 1.0f, h - 4.0f, py);
        Rgb colour = MixRgb(Rgb{0.6f, 0.85f, 1.0f}, Rgb{1, 1, 1}, bar);
        return WithAlpha(colour, Clamp01(bar + glow) * ends);
    }, 2);
    return true;
}

bool PaintTimeWarpShell(CCanvas& canvas)
{
    const float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    canvas.Paint([&](const Texel& t) {
        float px = t.u * w, py = t.v * h;
        float radius = h * 0.3f;
        float d = CapsuleDistance(px, py, 0.07f * w, 0.93f * w, h * 0.5f, radius);
        float frame = Stroke(std::fabs(d), 2.2f, 1.0f);
        float glow = 0.3f * std::exp(-Square(d / 4.0f));
        // Ticks across the middle of the track; the one at normal speed is taller.
        float ticks = 0;
        for (int k = 1; k < 8; ++k) {
            float x = (0.07f + 0.86f * static_cast<float>(k) / 8.0f) * w;
            float half = (k == 4 ? 0.5f : 0.25f) * radius;
            ticks = std::max(ticks, Stroke(SegmentDistance(px, py, x, h * 0.5f - half, x, h * 0.5f + half), 2.0f, 1.0f));
        }
        // Slow on the left (chevrons pointing left), fast on the right.
        float chevrons = 0;
        for (int side = -1; side <= 1; side += 2) {
            for (int k = 0; k < 2; ++k) {
                float tip = (side < 0 ? 0.11f : 0.89f) * w + static_cast<float>(side * k) * 9.0f;
                float back = tip - static_cast<float>(side) * 7.0f;
                float dist = std::min(SegmentDistance(px, py, back, h * 0.5f + 7.0f, tip, h * 0.5f),
                                      SegmentDistance(px, py, back, h * 0.5f - 7.0f, tip, h * 0.5f));
                chevrons = std::max(chevrons, Stroke(dist, 2.4f, 1.0f));
            }
        }
        Rgb colour{0.62f, 0.84f, 1.0f};
        return WithAlpha(MixRgb(colour, Rgb{1, 1, 1}, 0.4f * frame), Clamp01(frame + glow + 0.8f * ticks + chevrons));
    }, 3);
    return true;
}

bool PaintSizeGoalInerts(CCanvas& canvas)
{
    const float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    canvas.Paint([&](const Texel& t) {
        float px = t.u * w, py = t.v * h;
        // Even along its length, so that any stretch of it makes the same bar.
        float bar = SmoothStep(h * 0.5f - 5.5f, h * 0.5f - 3.5f, py) * SmoothStep(h * 0.5f + 5.5f, h * 0.5f + 3.5f, py);
        float sheen = 0.25f * std::exp(-Square((py - h * 0.5f - 1.5f) / 1.5f));
        float ends = SmoothStep(0.5f, 1.5f, px) * SmoothStep(w - 0.5f, w - 1.5f, px);
        return WithAlpha(Rgb{1, 1, 1}, Clamp01(bar * 0.85f + sheen) * ends);
    }, 3);
    return true;
}

bool PaintSizeGoalShell(CCanvas& canvas)
{
    const float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    canvas.Paint([&](const Texel& t) {
        float px = t.u * w, py = t.v * h;
        // The track runs from 0.131 to 0.869 of the width; the frame holds it.
        float d = CapsuleDistance(px, py, 0.115f * w, 0.885f * w, h * 0.5f, 8.0f);
        float frame = Stroke(std::fabs(d), 1.8f, 1.0f);
        float glow = 0.25f * std::exp(-Square(d / 3.0f));
        // A small cell at the start, a big one at the end.
        float small = std::fabs(std::sqrt(Square(px - 0.07f * w) + Square(py - h * 0.5f)) - 4.0f);
        float big = std::fabs(std::sqrt(Square(px - 0.94f * w) + Square(py - h * 0.5f)) - 10.5f);
        float cells = std::max(Stroke(small, 2.0f, 1.0f) + 0.35f * Disc(small, 4.0f, 1.0f), Stroke(big, 2.2f, 1.0f));
        float bigFill = 0.3f * Disc(std::sqrt(Square(px - 0.94f * w) + Square(py - h * 0.5f)), 10.0f, 1.5f);
        Rgb colour{0.68f, 0.86f, 1.0f};
        return WithAlpha(MixRgb(colour, Rgb{1, 1, 1}, 0.3f * frame), Clamp01(frame + glow + cells + bigFill));
    }, 3);
    return true;
}

bool PaintWallPiece(CCanvas& canvas, EWallPiece piece)
{
    // u runs across the wall: the game puts its surface at u = 0.98 and its back at u = 0.02;
    // v runs along it. Pieces join end to end, so nothing changes along v but the end cap's fade.
    const Rgb line = piece == EWallPiece::kAbsorbing ? Rgb{1.0f, 0.86f, 0.55f} : Rgb{0.86f, 0.95f, 1.0f};
    const Rgb glow = piece == EWallPiece::kAbsorbing ? Rgb{1.0f, 0.4f, 0.1f} : Rgb{0.45f, 0.7f, 1.0f};
    canvas.Paint([&](const Texel& t) {
        float u = t.u;
        float edgeLine = std::exp(-Square((u - 0.87f) / 0.035f));
        float body = 0.5f * Square(SmoothStep(0.04f, 0.87f, u)) * SmoothStep(0.97f, 0.87f, u);
        float grain = 0.9f + 0.1f * Fbm(u * 12.0f, 0.0f, 0.5f, 1001, 2);
        float fade = 1.0f;
        if (piece == EWallPiece::kCorner)
            fade = Square(SmoothStep(0.72f, 0.03f, t.v));
        Rgb colour = MixRgb(glow, line, edgeLine);
        return WithAlpha(colour, Clamp01((edgeLine + body * grain) * fade));
    }, 2);
    return true;
}
