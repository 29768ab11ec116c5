#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "Colour.h"

// Where a texel sits in its picture. u, v run from 0 to 1 across the picture (v upward, the
// bottom row first, as the game's textures are stored); x, y from -1 to 1 across it. `texel`
// is the width of one texel in x units, for edges that are one texel soft.
struct Texel {
    float u, v, x, y, texel;
};

using PixelFunction = std::function<Rgba(const Texel&)>;

// A picture being painted: premultiplied float colours, the bottom row first.
class CCanvas {
public:
    CCanvas(int width, int height);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Rgba& At(int x, int y) { return m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)]; }
    const Rgba& At(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)]; }

    // Sets every texel to the function's colour, averaged over samples x samples points.
    void Paint(const PixelFunction& colour, int samples = 1);
    // Composites the function's colour over what is there.
    void PaintOver(const PixelFunction& colour, int samples = 1);

    // The finished picture as 8-bit straight RGBA, the bottom row first: the outer ring of texels
    // fully transparent, and every transparent texel given the colour of the visible ones
    // around it, so that filtering and mipmaps darken no edge.
    std::vector<uint8_t> Finish() const;

private:
    Rgba Sample(const PixelFunction& colour, int x, int y, int samples) const;

    int m_Width, m_Height;
    std::vector<Rgba> m_Pixels;
};
