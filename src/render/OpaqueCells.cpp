/*
 * Finds which cells of a picture are fully opaque and draws the picture as a grid that can leave
 * those cells out. Build scans the alpha once and stores one flag per cell; AddMultiplyingQuad
 * walks the same grid, with row 0 at v = 0, so each flag matches the texels of the cell it
 * controls.
 */
#include "render/OpaqueCells.h"

#include "render/Batcher.h"
#include "render/Image.h"

#include <algorithm>

void COpaqueCells::Build(const CImage& image)
{
    // Stored before the format check, so a picture of another format also counts as built and is
    // not scanned again by a caller that asks IsBuiltFor.
    m_Image = &image;
    m_Opaque.fill(false);
    if (image.GetFormat() != PF_RGBA8888 || image.GetWidth() < 1 || image.GetHeight() < 1)
        return;
    const int w = image.GetWidth(), h = image.GetHeight();
    const uint8_t* pixels = image.GetPixels();
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // The texels under the cell and one more on each side, which linear filtering and
            // the next mipmap level of a magnified picture reach.
            const int x0 = std::max(0, column * w / kCells - 1), x1 = std::min(w - 1, (column + 1) * w / kCells);
            // Both ends are inclusive: with h = 256, row 3 covers texels 48 to 63 and scans 47 to
            // 64.
            const int y0 = std::max(0, row * h / kCells - 1), y1 = std::min(h - 1, (row + 1) * h / kCells);
            bool opaque = true;
            for (int y = y0; y <= y1 && opaque; ++y)
                for (int x = x0; x <= x1 && opaque; ++x)
                    opaque = pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] == 255;
            m_Opaque[static_cast<size_t>(row * kCells + column)] = opaque;
        }
    }
}

void AddMultiplyingQuad(CBatcher& batcher, const COpaqueCells& cells, bool skipOpaque, float cx, float cy, float hx,
                        float hy, float left, float right, float bottom, float top)
{
    constexpr int n = COpaqueCells::kCells;
    const float step = 1.0f / static_cast<float>(n);
    for (int row = 0; row < n; ++row) {
        const float v0 = static_cast<float>(row) * step, v1 = v0 + step;
        const float y0 = cy - hy + 2.0f * hy * v0, y1 = cy - hy + 2.0f * hy * v1;
        // A cell that merely touches the box's edge is still drawn.
        if (y1 < bottom || y0 > top)
            continue;
        for (int column = 0; column < n; ++column) {
            const float u0 = static_cast<float>(column) * step, u1 = u0 + step;
            const float x0 = cx - hx + 2.0f * hx * u0, x1 = cx - hx + 2.0f * hx * u1;
            // The flags are read only when skipping is asked for.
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
