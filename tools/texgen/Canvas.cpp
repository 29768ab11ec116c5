/*
 * Paints pictures by calling a colour function at points inside each texel, then converts them to
 * 8-bit straight colour. Painting and averaging stay premultiplied; only Finish divides by alpha.
 * Finish works on a copy of the pixels: it builds a pyramid of ever smaller averages, then walks
 * back from the smallest to the full size, carrying a fill colour into the texels that have none
 * of their own. The canvas is left as it was, so painting can go on afterwards.
 */
#include "Canvas.h"

#include <cmath>

CCanvas::CCanvas(int width, int height)
    : m_Width(width), m_Height(height),
      m_Pixels(static_cast<size_t>(width) * static_cast<size_t>(height))
{
}

Rgba CCanvas::Sample(const PixelFunction& colour, int x, int y, int samples) const
{
    float w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    Rgba sum;
    for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
            // Points sit at the centres of a sub-grid: two samples fall at 0.25 and 0.75 of the
            // texel, one at its middle.
            float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / static_cast<float>(samples);
            float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / static_cast<float>(samples);
            Texel t{fx / w, fy / h, fx / w * 2.0f - 1.0f, fy / h * 2.0f - 1.0f, 2.0f / w};
            Rgba c = colour(t);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            sum.a += c.a;
        }
    }
    // A plain average is right because the colours are premultiplied: a transparent sample adds no
    // colour, only lowers the coverage.
    return Scaled(sum, 1.0f / static_cast<float>(samples * samples));
}

void CCanvas::Paint(const PixelFunction& colour, int samples)
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            At(x, y) = Sample(colour, x, y, samples);
}

// The samples are averaged before compositing, so the layer meets the texel below as one colour
// with one coverage.
void CCanvas::PaintOver(const PixelFunction& colour, int samples)
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            At(x, y) = Over(At(x, y), Sample(colour, x, y, samples));
}

namespace {

// One level of the push-pull pyramid: premultiplied colours with their coverage.
struct Level {
    int w, h;
    std::vector<Rgba> px;
    Rgba& At(int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

Level Halve(Level& fine)
{
    // A side that has reached 1 stays there while the other goes on shrinking.
    Level coarse{std::max(1, fine.w / 2), std::max(1, fine.h / 2), {}};
    coarse.px.resize(static_cast<size_t>(coarse.w) * static_cast<size_t>(coarse.h));
    for (int y = 0; y < coarse.h; ++y) {
        for (int x = 0; x < coarse.w; ++x) {
            Rgba s;
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters when a side is 1: the same texel is then counted twice,
                    // which leaves the average unchanged.
                    int fx = std::min(fine.w - 1, x * 2 + dx), fy = std::min(fine.h - 1, y * 2 + dy);
                    const Rgba& c = fine.At(fx, fy);
                    s.r += c.r, s.g += c.g, s.b += c.b, s.a += c.a;
                    ++n;
                }
            }
            coarse.At(x, y) = Scaled(s, 1.0f / static_cast<float>(n));
        }
    }
    return coarse;
}

} // namespace

std::vector<uint8_t> CCanvas::Finish() const
{
    // The texels that will be stored as fully transparent, with the outer ring forced so.
    Level base{m_Width, m_Height, m_Pixels};
    // An alpha below half a step of 255 (about 0.002) rounds to 0 and counts as transparent. The
    // same test decides at the end which texels keep their own colour, so the division by alpha
    // there never meets a zero.
    auto transparent = [&](int x, int y) {
        if (x == 0 || y == 0 || x == m_Width - 1 || y == m_Height - 1)
            return true;
        return std::lround(Clamp01(At(x, y).a) * 255.0f) == 0;
    };
    // Cleared here so that colour hidden in the ring or in faint texels does not leak into the
    // fill.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            if (transparent(x, y))
                base.At(x, y) = Rgba{};

    // Push: average the visible colour down to one texel. Pull: every transparent texel takes
    // the colour of the smallest coarser texel that saw some coverage.
    std::vector<Level> pyramid{base};
    // A 256x64 picture goes through 128x32 down to 4x1, 2x1 and 1x1, nine levels in all.
    while (pyramid.back().w > 1 || pyramid.back().h > 1)
        pyramid.push_back(Halve(pyramid.back()));
    // Starts as the average visible colour of the coarsest texel, or black when nothing is
    // visible.
    std::vector<Rgb> fill(static_cast<size_t>(1));
    {
        const Rgba& c = pyramid.back().px[0];
        fill[0] = c.a > 0 ? Rgb{c.r / c.a, c.g / c.a, c.b / c.a} : Rgb{};
    }
    // On entry to each round `fill` holds the colours of level + 1, on leaving those of `level`. A
    // 1x1 picture skips the loop and keeps the seed.
    for (size_t level = pyramid.size() - 1; level-- > 0;) {
        Level& fine = pyramid[level];
        const Level& coarse = pyramid[level + 1];
        std::vector<Rgb> next(fine.px.size());
        for (int y = 0; y < fine.h; ++y) {
            for (int x = 0; x < fine.w; ++x) {
                // Bilinear pull from the coarser fill, so that the bleed is smooth.
                float cx = (static_cast<float>(x) + 0.5f) * static_cast<float>(coarse.w) / static_cast<float>(fine.w) - 0.5f;
                float cy = (static_cast<float>(y) + 0.5f) * static_cast<float>(coarse.h) / static_cast<float>(fine.h) - 0.5f;
                // Texel centres are matched between levels: from 8 texels to 4, x = 3 lands at
                // 1.25, a quarter of the way from 1 to 2. At x = 0 it lands at -0.25, and the
                // clamps then take texel 0 alone.
                int x0 = std::clamp(static_cast<int>(std::floor(cx)), 0, coarse.w - 1);
                int y0 = std::clamp(static_cast<int>(std::floor(cy)), 0, coarse.h - 1);
                int x1 = std::min(x0 + 1, coarse.w - 1), y1 = std::min(y0 + 1, coarse.h - 1);
                float tx = Clamp01(cx - static_cast<float>(x0)), ty = Clamp01(cy - static_cast<float>(y0));
                auto at = [&](int px, int py) { return fill[static_cast<size_t>(py) * static_cast<size_t>(coarse.w) + static_cast<size_t>(px)]; };
                Rgb pulled = MixRgb(MixRgb(at(x0, y0), at(x1, y0), tx), MixRgb(at(x0, y1), at(x1, y1), tx), ty);
                const Rgba& c = fine.At(x, y);
                // Where this level has coverage of its own, its colour wins in proportion.
                Rgb own = c.a > 0 ? Rgb{c.r / c.a, c.g / c.a, c.b / c.a} : pulled;
                // A coverage of 0.25 is enough for full weight, which is what one opaque texel
                // among four gives; 0.1 gives 40% own colour.
                next[static_cast<size_t>(y) * static_cast<size_t>(fine.w) + static_cast<size_t>(x)] =
                    MixRgb(pulled, own, Clamp01(c.a * 4.0f));
            }
        }
        fill.swap(next);
    }

    std::vector<uint8_t> out(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x);
            Rgb c = fill[i];
            float a = 0;
            // Visible texels take their exact colour from the canvas, not the blended fill; the
            // rest keep the fill with alpha 0.
            if (!transparent(x, y)) {
                const Rgba& p = At(x, y);
                a = Clamp01(p.a);
                c = Rgb{p.r / p.a, p.g / p.a, p.b / p.a};
            }
            out[i * 4 + 0] = byte(c.r);
            out[i * 4 + 1] = byte(c.g);
            out[i * 4 + 2] = byte(c.b);
            out[i * 4 + 3] = byte(a);
        }
    }
    return out;
}
