#pragma once
#include <array>
#include <cstddef>

class CBatcher;
class CImage;

// A grid over a picture that tells which cells are wholly opaque, sampled as the device
// filters it. Where the picture multiplies what is already drawn by its alpha (the vignettes),
// such a cell changes nothing, and drawing it would only cost fill rate.
class COpaqueCells {
public:
    static constexpr int kCells = 16;

    // From the picture's alpha (RGBA pixels; any other format has no opaque cell). A cell counts
    // as opaque when every texel that filtering it can reach is fully opaque.
    void Build(const CImage& image);
    bool IsBuiltFor(const CImage* image) const { return m_Image == image; }
    bool IsOpaque(int column, int row) const { return m_Opaque[static_cast<std::size_t>(row * kCells + column)]; }

private:
    const CImage* m_Image = nullptr;
    std::array<bool, kCells * kCells> m_Opaque{};
};

// Adds the picture's quad centred on (cx, cy) with the half sizes (hx, hy) to the batcher's
// current group as a grid of cells, leaving out those wholly outside the box [left, right] x
// [bottom, top] and, when `skipOpaque`, the opaque cells (only exact while the picture is drawn
// magnified, from its full-size level). Where it still draws, it draws what the whole quad would.
void AddMultiplyingQuad(CBatcher& batcher, const COpaqueCells& cells, bool skipOpaque, float cx, float cy, float hx,
                        float hy, float left, float right, float bottom, float top);
