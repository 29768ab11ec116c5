// Achievement icons: a round badge with a symbol, pale blue for completing a branch, gold for
// mastering one. The game adds them as light over a dark panel; the grey set is the same
// badge without colour, for achievements not yet earned.
#include <cmath>

#include "Lettering.h"
#include "Noise.h"
#include "Painters.h"

namespace {

const Rgb kFrameBlue{0.55f, 0.78f, 1.0f};
const Rgb kGold{1.0f, 0.8f, 0.32f};
const Rgb kCyan{0.4f, 0.8f, 1.0f};
const Rgb kViolet{0.6f, 0.32f, 1.0f};
const Rgb kRed{1.0f, 0.22f, 0.2f};
const Rgb kGreen{0.3f, 0.85f, 0.3f};
const Rgb kWhite{1, 1, 1};

// A lit cell of radius `radius` centred at (cx, cy), in picture units.
Rgba Blob(const Texel& t, float cx, float cy, float radius, const Rgb& colour)
{
    float d = std::sqrt(Square(t.x - cx) + Square(t.y - cy)) / radius;
    float body = Disc(d, 1.0f, 2.0f * t.texel / radius);
    // The factor (1 - body) keeps the glow out of the body, so the two alphas do not pile up at
    // the rim.
    float glow = 0.35f * Falloff(d, 1.0f, 1.8f) * (1.0f - body);
    Rgb c = MixRgb(colour, kWhite, 0.55f * std::exp(-d * d * 3.0f) + 0.3f * Band(d, 0.85f, 0.25f));
    return WithAlpha(c, Clamp01(body * 0.9f + glow));
}

// A four-rayed star.
float Star(const Texel& t, float cx, float cy, float size)
{
    float dx = std::fabs(t.x - cx) / size, dy = std::fabs(t.y - cy) / size;
    float shape = dx * dy * 6.0f + dx + dy; // a pinched diamond
    return SmoothStep(1.0f + t.texel / size, 1.0f - t.texel / size, shape);
}

float LineTo(const Texel& t, float ax, float ay, float bx, float by, float width)
{
    // The larger edge comes first, so coverage falls as the distance from the segment grows.
    // `width` is the full width, hence the halves.
    return SmoothStep(width * 0.5f + t.texel, width * 0.5f - t.texel * 0.5f, SegmentDistance(t.x, t.y, ax, ay, bx, by));
}

// Builds the symbol from the bottom layer up: in Over the second argument lies on top. The
// Complete and Master forms of a branch share one symbol; the difference between them comes from
// Badge.
Rgba Symbol(const Texel& t, EAchievementIcon icon)
{
    float r = RadiusOf(t), a = AngleOf(t);
    Rgba c;
    switch (icon) {
    case EAchievementIcon::kAmbientComplete:
    case EAchievementIcon::kAmbientMaster: {
        c = WithAlpha(kFrameBlue, 0.5f * Band(r, 0.6f, 0.04f));
        c = Over(c, Blob(t, 0.2f, 0.18f, 0.2f, kRed));
        c = Over(c, Blob(t, -0.25f, 0.22f, 0.1f, kViolet));
        c = Over(c, Blob(t, -0.05f, -0.3f, 0.12f, kViolet));
        c = Over(c, Blob(t, 0.3f, -0.2f, 0.07f, kViolet));
        c = Over(c, Blob(t, -0.28f, -0.08f, 0.13f, kCyan));
        break;
    }
    case EAchievementIcon::kForceComplete:
    case EAchievementIcon::kForceMaster: {
        // The floor of 0.02 keeps the logarithm below finite at the very centre.
        float rn = std::max(r / 0.34f, 0.02f);
        // The whole-number factor 3 on the angle gives three arms and makes the pattern meet
        // itself after a full turn. The arms fade out between half and the whole of the 0.34
        // radius.
        float arms = std::pow(0.5f + 0.5f * std::cos(3.0f * a + 5.0f * std::log(rn)), 3.0f) * SmoothStep(1.0f, 0.5f, rn);
        c = WithAlpha(MixRgb(kRed, Rgb{1.0f, 0.8f, 0.5f}, std::exp(-rn * rn * 4.0f)), Clamp01(arms + std::exp(-rn * rn * 8.0f)));
        // An orbit, tilted, with a cell on it.
        float ox = t.x * 0.87f + t.y * 0.5f, oy = -t.x * 0.5f + t.y * 0.87f;
        // Equals 1 on an ellipse with half axes 0.62 and 0.36. The line drawn from it is therefore
        // thicker at the long ends, about 0.031 against 0.018 at the sides.
        float orbit = std::sqrt(Square(ox / 0.62f) + Square(oy / 0.36f));
        c = Over(c, WithAlpha(kFrameBlue, 0.6f * SmoothStep(0.05f, 0.0f, std::fabs(orbit - 1.0f))));
        // 0.87 and 0.5 are the rounded cosine and sine of 30 degrees, the same tilt as above. The
        // cell sits at the end of the long axis, where `orbit` is about 1.007, so it must move if
        // the tilt or the axis changes.
        c = Over(c, Blob(t, 0.62f * 0.87f, 0.62f * 0.5f, 0.1f, kCyan));
        break;
    }
    case EAchievementIcon::kSmartComplete:
    case EAchievementIcon::kSmartMaster: {
        const int spikes = 11;
        float local = std::fabs(SectorOffset(a, spikes));
        // Runs from 0 at the spike's foot to 1 at its tip. At r = 0.48 it is 0.5, which leaves a
        // half width of 0.1 radians plus the soft margin.
        float len = Clamp01((r - 0.36f) / 0.24f);
        float spike = SmoothStep(0.2f * (1.0f - len) + 0.03f, 0.2f * (1.0f - len), local) * SmoothStep(0.34f, 0.38f, r) * (r < 0.6f ? 1.0f : 0.0f);
        c = WithAlpha(MixRgb(kGreen, kWhite, 0.3f * (1.0f - len)), spike * 0.9f);
        // Painted after the spikes: they start near r = 0.34, and this disc of radius 0.4 covers
        // their feet.
        c = Over(c, WithAlpha(MixRgb(Rgb{0.1f, 0.5f, 0.2f}, kGreen, r / 0.4f), 0.9f * Disc(r, 0.4f, 2.0f * t.texel)));
        float eye = std::sqrt(Square(t.x - 0.1f) + Square(t.y - 0.08f));
        c = Over(c, WithAlpha(Rgb{1.0f, 0.98f, 0.85f}, Disc(eye, 0.14f, 2.0f * t.texel)));
        c = Over(c, WithAlpha(Rgb{0.05f, 0.05f, 0.1f}, Disc(std::sqrt(Square(t.x - 0.14f) + Square(t.y - 0.08f)), 0.07f, 2.0f * t.texel)));
        break;
    }
    case EAchievementIcon::kVoyager: {
        // A trail that curves in from the lower left, brightening towards the travelling cell.
        float best = 1e9f, along = 0;
        for (int k = 0; k < 24; ++k) {
            float s0 = static_cast<float>(k) / 24.0f, s1 = static_cast<float>(k + 1) / 24.0f;
            auto at = [](float s, float& x, float& y) {
                // The curve ends at (0.3, 0.3) when s = 1, which is where the cell is drawn below.
                // Change both together.
                x = -0.62f + 0.92f * s;
                y = -0.5f + 0.8f * s + 0.25f * std::sin(s * kPi);
            };
            float ax, ay, bx, by;
            at(s0, ax, ay);
            at(s1, bx, by);
            float d = SegmentDistance(t.x, t.y, ax, ay, bx, by);
            if (d < best)
                best = d, along = s0;
        }
        // `along` drives both width and brightness: the trail is 0.03 wide at its tail and about
        // 0.107 near the cell, while its strength climbs from 0.3 to about 0.97.
        float trail = SmoothStep(0.03f + 0.08f * along + t.texel, 0.0f, best) * (0.3f + 0.7f * along);
        c = WithAlpha(MixRgb(kFrameBlue, kWhite, along), Clamp01(trail * 1.6f));
        // The stars stand at x = -0.45, -0.1 and 0.25; the odd one drops to y = -0.07 while the
        // others stay at 0.35.
        for (int k = 0; k < 3; ++k)
            c = Over(c, WithAlpha(kWhite, 0.7f * Star(t, -0.45f + 0.35f * static_cast<float>(k), 0.35f - 0.42f * static_cast<float>(k % 2), 0.07f)));
        c = Over(c, Blob(t, 0.3f, 0.3f, 0.15f, kCyan));
        break;
    }
    case EAchievementIcon::kSun: {
        // Twelve rays; the fourth power narrows them and leaves the gaps between them dark.
        float rays = std::pow(0.5f + 0.5f * std::cos(a * 12.0f), 4.0f) * Falloff(r, 0.3f, 0.66f);
        float disc = Disc(r, 0.32f, 2.0f * t.texel);
        float corona = Falloff(r, 0.3f, 0.7f) * 0.6f;
        Rgb colour = MixRgb(Rgb{1.0f, 0.45f, 0.1f}, Rgb{1.0f, 0.95f, 0.6f}, Clamp01(1.0f - r / 0.32f) + 0.3f * disc);
        c = WithAlpha(colour, Clamp01(disc + corona + rays));
        // A planet falling in.
        c = Over(c, Blob(t, -0.48f, 0.34f, 0.07f, kCyan));
        // The streak leads from the planet towards the sun and stops about 0.36 from the centre,
        // just short of the disc at 0.32.
        c = Over(c, WithAlpha(kCyan, 0.5f * LineTo(t, -0.48f, 0.34f, -0.3f, 0.2f, 0.05f)));
        break;
    }
    case EAchievementIcon::kLearn1:
    case EAchievementIcon::kLearn2:
    case EAchievementIcon::kLearn3: {
        int stars = icon == EAchievementIcon::kLearn1 ? 1 : icon == EAchievementIcon::kLearn2 ? 2 : 3;
        c = Blob(t, 0.0f, -0.12f, 0.3f, kCyan);
        for (int k = 0; k < stars; ++k) {
            // Centres the row on zero. Three stars give -1, 0, 1, so x = -0.3, 0, 0.3 with the
            // outer two 0.05 lower; two give -0.5 and 0.5; one gives 0.
            float spread = static_cast<float>(k) - static_cast<float>(stars - 1) * 0.5f;
            float sx = 0.3f * spread, sy = 0.42f - 0.05f * std::fabs(spread);
            c = Over(c, WithAlpha(Rgb{1.0f, 0.95f, 0.7f}, Star(t, sx, sy, 0.12f)));
        }
        break;
    }
    }
    return c;
}

// The third learning step and the sun also count as mastery and get the gold frame, although they
// have no Complete counterpart.
bool IsMaster(EAchievementIcon icon)
{
    return icon == EAchievementIcon::kAmbientMaster || icon == EAchievementIcon::kForceMaster || icon == EAchievementIcon::kSmartMaster ||
           icon == EAchievementIcon::kLearn3 || icon == EAchievementIcon::kSun;
}

Rgba Badge(const Texel& t, bool master)
{
    float r = RadiusOf(t), a = AngleOf(t);
    Rgb frame = master ? kGold : kFrameBlue;
    float ring = Band(r, 0.86f, 0.07f);
    float glow = 0.3f * std::exp(-Square((r - 0.86f) / 0.1f));
    Rgba c = WithAlpha(MixRgb(frame, kWhite, 0.3f * ring), Clamp01(ring + glow));
    if (master) {
        // Small studs round the gold ring.
        float local = SectorOffset(a, 8);
        // The point is turned into its own eighth of the circle, so one distance to (0.86, 0)
        // draws all eight studs on the middle of the ring.
        float stud = Disc(std::sqrt(Square(r * std::cos(local) - 0.86f) + Square(r * std::sin(local))), 0.05f, 2.0f * t.texel);
        c = Over(c, WithAlpha(Rgb{1.0f, 0.96f, 0.8f}, stud));
    }
    // A faint fill goes beneath the ring, so it is the first argument here.
    c = Over(WithAlpha(frame, 0.1f * Disc(r, 0.82f, 0.05f)), c);
    return c;
}

// The unearned look: the same light, drained of colour and dimmed.
Rgba Greyed(const Rgba& c)
{
    if (c.a <= 0)
        return c;
    // The channels are stored multiplied by alpha, so they are divided by it for the brightness
    // and WithAlpha multiplies it back in; the early return avoids dividing by zero. For (0.2,
    // 0.4, 0.5) at alpha 0.5 the brightness is 0.71. The three unequal factors below leave a
    // slight blue cast.
    float lum = (0.3f * c.r + 0.55f * c.g + 0.15f * c.b) / c.a;
    return WithAlpha(Rgb{lum * 0.62f, lum * 0.64f, lum * 0.7f}, c.a);
}

} // namespace

bool PaintAchievementIcon(CCanvas& canvas, EAchievementIcon icon, bool grey)
{
    bool master = IsMaster(icon);
    canvas.Paint([&](const Texel& t) {
        // Badge and symbol are joined before greying, so both lose their colour in one step, and
        // the round window comes last to trim the finished picture.
        Rgba c = Over(Badge(t, master), Symbol(t, icon));
        if (grey)
            c = Greyed(c);
        return Scaled(c, RoundWindow(RadiusOf(t), t.texel));
    }, 3);
    return true;
}

bool PaintUnknownAchievement(CCanvas& canvas, const PaintContext& context)
{
    // The mask has the canvas's size and is sampled by u and v, not by the centred x and y. If the
    // lettering fails, the function returns before painting, and the canvas is left as it was.
    CMask mark(canvas.Width(), canvas.Height());
    if (!SetLettering(mark, context.m_FontPath, U"?", 0.5f, 0.5f, 0.5f * static_cast<float>(canvas.Height())))
        return false;
    canvas.Paint([&](const Texel& t) {
        Rgba c = Over(Badge(t, false), WithAlpha(kWhite, mark.Sample(t.u, t.v)));
        return Scaled(Greyed(c), RoundWindow(RadiusOf(t), t.texel));
    }, 1);
    return true;
}
