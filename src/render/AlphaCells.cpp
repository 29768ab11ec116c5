/*
 * Sorts the cells of a picture into opaque, transparent and mixed by its alpha, then uses that to
 * submit less area to the batcher. Build must run before the grid is of use: until then it has
 * zero cells and both cell-drawing functions add nothing. AddSprite chooses between the cell path
 * and a plain rotated square; AddMultiplyingQuad leaves out cells by box and, on request, by
 * opacity. Texture and blend state must already be selected in the batcher, as nothing here sets
 * them.
 */
#include "render/AlphaCells.h"

#include "render/Batcher.h"
#include "render/Image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

} // namespace

void CAlphaCells::Build(const CImage& image, int cells)
{
    // The image is remembered even when its format is rejected below, so IsBuiltFor still matches
    // and each cell counts as mixed.
    m_Image = &image;
    m_Cells = std::max(1, cells);
    m_Opaque.assign(static_cast<std::size_t>(m_Cells * m_Cells), false);
    m_Empty.assign(static_cast<std::size_t>(m_Cells * m_Cells), false);
    if (image.GetFormat() != PF_RGBA8888 || image.GetWidth() < 1 || image.GetHeight() < 1)
        return;
    const int w = image.GetWidth(), h = image.GetHeight();
    const uint8_t* pixels = image.GetPixels();
    for (int row = 0; row < m_Cells; ++row) {
        for (int column = 0; column < m_Cells; ++column) {
            // The texels under the cell and one more on each side, which linear filtering of
            // the magnified picture reaches.
            const int x0 = std::max(0, column * w / m_Cells - 1), x1 = std::min(w - 1, (column + 1) * w / m_Cells);
            // With h = 64 and 4 rows, row 1 covers texels 16 to 31 and the scan runs from 15 to
            // 32.
            const int y0 = std::max(0, row * h / m_Cells - 1), y1 = std::min(h - 1, (row + 1) * h / m_Cells);
            bool opaque = true, empty = true;
            for (int y = y0; y <= y1 && (opaque || empty); ++y)
                for (int x = x0; x <= x1; ++x) {
                    const uint8_t a = pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                              static_cast<std::size_t>(x)) * 4 + 3];
                    opaque = opaque && a == 255;
                    empty = empty && a == 0;
                }
            m_Opaque[Index(column, row)] = opaque;
            m_Empty[Index(column, row)] = empty;
        }
    }
}

void AddMultiplyingQuad(CBatcher& batcher, const CAlphaCells& cells, bool skipOpaque, float cx, float cy, float hx,
                        float hy, float left, float right, float bottom, float top)
{
    const int n = cells.Cells();
    if (n <= 0)
        return;
    const float step = 1.0f / static_cast<float>(n);
    for (int row = 0; row < n; ++row) {
        const float v0 = static_cast<float>(row) * step, v1 = v0 + step;
        // For cy = 0, hy = 2 and n = 4, row 1 has v from 0.25 to 0.5 and y from -1 to 0.
        const float y0 = cy - hy + 2.0f * hy * v0, y1 = cy - hy + 2.0f * hy * v1;
        if (y1 < bottom || y0 > top)
            continue;
        for (int column = 0; column < n; ++column) {
            const float u0 = static_cast<float>(column) * step, u1 = u0 + step;
            const float x0 = cx - hx + 2.0f * hx * u0, x1 = cx - hx + 2.0f * hx * u1;
            if (x1 < left || x0 > right || (skipOpaque && cells.IsOpaque(column, row)))
                continue;
            const float xs[4] = {x0, x1, x1, x0};
            const float ys[4] = {y0, y0, y1, y1};
            const float us[4] = {u0, u1, u1, u0};
            const float vs[4] = {v0, v0, v1, v1};
            batcher.AddQuadUV(xs, ys, us, vs);
        }
    }
}

void AddSpriteCells(CBatcher& batcher, const CAlphaCells& cells, float cx, float cy, float half, float degrees)
{
    const int n = cells.Cells();
    if (n <= 0)
        return;
    const float angle = degrees * kDegreesToRadians;
    const float s = std::sin(angle), c = std::cos(angle);
    // The point of the sprite at texture coordinates (u, v).
    const auto place = [&](float u, float v, float& x, float& y) {
        // Texture coordinates 0 to 1 become offsets from -half to half, which are then turned
        // about the centre.
        const float lx = (2.0f * u - 1.0f) * half, ly = (2.0f * v - 1.0f) * half;
        x = cx + lx * c - ly * s;
        y = cy + lx * s + ly * c;
    };
    const float step = 1.0f / static_cast<float>(n);
    for (int row = 0; row < n; ++row) {
        // The last row ends at exactly 1, so rounding in the step can't pull the edge inside the
        // sprite's square.
        const float v0 = static_cast<float>(row) * step, v1 = row + 1 == n ? 1.0f : v0 + step;
        for (int column = 0; column < n;) {
            if (cells.IsEmpty(column, row)) {
                ++column;
                continue;
            }
            // Neighbouring non-empty cells share one quad: with n = 4 and only cells 1 and 2
            // filled, end stops at 3 and the quad spans u from 0.25 to 0.75.
            int end = column;
            while (end < n && !cells.IsEmpty(end, row))
                ++end;
            const float u0 = static_cast<float>(column) * step, u1 = end == n ? 1.0f : static_cast<float>(end) * step;
            float xs[4], ys[4];
            place(u0, v0, xs[0], ys[0]);
            place(u1, v0, xs[1], ys[1]);
            place(u1, v1, xs[2], ys[2]);
            place(u0, v1, xs[3], ys[3]);
            const float us[4] = {u0, u1, u1, u0};
            const float vs[4] = {v0, v0, v1, v1};
            batcher.AddQuadUV(xs, ys, us, vs);
            column = end;
        }
    }
}

void AddSprite(CBatcher& batcher, const CAlphaCells* cells, int pictureWidth, float pixelsPerUnit, float cx, float cy,
               float half, float degrees)
{
    // Width on screen: half = 2 at 40 pixels per unit gives 160, which splits a 128-wide picture
    // but not a 256-wide one.
    const float side = 2.0f * half * pixelsPerUnit;
    if (cells && side >= kSplitSpritePixels && side >= static_cast<float>(pictureWidth))
        AddSpriteCells(batcher, *cells, cx, cy, half, degrees);
    else
        batcher.AddRotatedSquare(cx, cy, half, degrees);
}
