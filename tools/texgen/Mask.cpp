/*
 * Reads a coverage mask between its texels and blurs it into a new mask of the same size. Both
 * treat everything beyond the edge as zero, so shapes fade out there.
 */
#include "Mask.h"

#include <algorithm>
#include <cmath>

CMask::CMask(int width, int height)
    : m_Width(width), m_Height(height), m_Values(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f)
{
}

float CMask::Sample(float u, float v) const
{
    // Texel centres lie at half steps: u = 0.5 in a mask 4 wide gives 1.5, midway between texels 1
    // and 2.
    float fx = u * static_cast<float>(m_Width) - 0.5f, fy = v * static_cast<float>(m_Height) - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    float tx = fx - x0f, ty = fy - y0f;
    auto at = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= m_Width || y >= m_Height) ? 0.0f : At(x, y);
    };
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

CMask CMask::Blurred(float sigma) const
{
    // Three deviations each way hold nearly all the weight: sigma 2 gives radius 6 and 13 weights.
    // Sigma must be above zero, as it is divided by below.
    int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
    std::vector<float> kernel(static_cast<size_t>(radius) * 2 + 1);
    float total = 0;
    for (int i = -radius; i <= radius; ++i) {
        float w = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
        kernel[static_cast<size_t>(i + radius)] = w;
        total += w;
    }
    for (float& w : kernel)
        w /= total;
    // A Gaussian splits into a horizontal and a vertical pass, so each texel costs two short sums
    // instead of a whole square.
    CMask across(m_Width, m_Height), out(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            float s = 0;
            for (int i = -radius; i <= radius; ++i) {
                int sx = x + i;
                if (sx >= 0 && sx < m_Width)
                    s += At(sx, y) * kernel[static_cast<size_t>(i + radius)];
            }
            across.At(x, y) = s;
        }
    }
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            float s = 0;
            for (int i = -radius; i <= radius; ++i) {
                int sy = y + i;
                if (sy >= 0 && sy < m_Height)
                    s += across.At(x, sy) * kernel[static_cast<size_t>(i + radius)];
            }
            out.At(x, y) = s;
        }
    }
    return out;
}
