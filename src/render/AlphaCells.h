#pragma once
#include <cstddef>
#include <vector>

class CBatcher;
class CImage;

// A grid over a picture that tells which cells are wholly opaque and which wholly transparent,
// as the device filters the picture at its full size. Drawing can leave out the cells that
// would change nothing: the transparent cells of a sprite (blended, they add nothing), and the
// opaque cells of a picture that multiplies what is drawn by its alpha (the vignettes). That
// saves fill rate only; the pixels are the same.
class CAlphaCells {
public:
    // From the picture's alpha (RGBA pixels; any other format has neither kind of cell), in a
    // grid of cells x cells. A cell counts as opaque (transparent) when every texel that
    // filtering it can reach is fully opaque (transparent).
    void Build(const CImage& image, int cells);
    bool IsBuiltFor(const CImage* image) const { return m_Image == image; }
    int Cells() const { return m_Cells; }
    bool IsOpaque(int column, int row) const { return m_Opaque[Index(column, row)]; }
    bool IsEmpty(int column, int row) const { return m_Empty[Index(column, row)]; }

private:
    std::size_t Index(int column, int row) const { return static_cast<std::size_t>(row * m_Cells + column); }

    const CImage* m_Image = nullptr;
    int m_Cells = 0;
    std::vector<bool> m_Opaque;
    std::vector<bool> m_Empty;
};

// Adds the picture's quad centred on (cx, cy) with the half sizes (hx, hy) to the batcher's
// current group as a grid of cells, leaving out those wholly outside the box [left, right] x
// [bottom, top] and, when `skipOpaque`, the opaque cells (only exact while the picture is drawn
// magnified, from its full-size level). Where it still draws, it draws what the whole quad would.
void AddMultiplyingQuad(CBatcher& batcher, const CAlphaCells& cells, bool skipOpaque, float cx, float cy, float hx,
                        float hy, float left, float right, float bottom, float top);

// Adds the square sprite centred on (cx, cy), of half size `half`, turned counter-clockwise by
// `degrees`, as its runs of cells that are not transparent, row by row: the square that
// AddRotatedSquare adds, less its empty parts. Only exact while the sprite is drawn magnified.
void AddSpriteCells(CBatcher& batcher, const CAlphaCells& cells, float cx, float cy, float half, float degrees);

// A sprite into the batcher's current group: in its non-empty cells when it is drawn at least
// `kSplitSpritePixels` and its picture's width across (where its empty parts are worth the
// extra corners, and it is magnified), otherwise as one square. `pixelsPerUnit` is the zoom.
inline constexpr float kSplitSpritePixels = 128.0f;
void AddSprite(CBatcher& batcher, const CAlphaCells* cells, int pictureWidth, float pixelsPerUnit, float cx, float cy,
               float half, float degrees);
