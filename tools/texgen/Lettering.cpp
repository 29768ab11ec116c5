/*
 * Draws a line of text into a mask in two passes. The first loads each glyph, copies its bitmap
 * and records where the pen stood; the second, knowing the extent of the ink, shifts everything so
 * that it is centred and merges it into the mask. FreeType's metrics come in 64ths of a pixel,
 * hence the divisions by 64.
 */
#include "Lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct PlacedGlyph {
    std::vector<float> coverage;
    int width, rows, left, top; // top: rows above the baseline
    float penX;
};

// The library and face, released on every path.
struct FontHandle {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first, because closing the library also destroys the faces still open in it.
    ~FontHandle()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

} // namespace

bool SetLettering(CMask& mask, const std::string& fontPath, const std::u32string& text, float u, float v,
                  float height, float tracking, std::vector<InkBox>* boxes)
{
    FontHandle font;
    if (FT_Init_FreeType(&font.library) != 0 || FT_New_Face(font.library, fontPath.c_str(), 0, &font.face) != 0) {
        std::fprintf(stderr, "texgen: cannot read the font %s\n", fontPath.c_str());
        return false;
    }
    // Size the face so that a capital is `height` texels tall.
    FT_Set_Pixel_Sizes(font.face, 0, 100);
    // Measures an H at a trial size of 100 and scales from it: if it is 72 tall, a wanted height
    // of 36 gives size 50. The 70 stands in when the font's H cannot be loaded.
    float capital = 70.0f;
    if (FT_Load_Char(font.face, 'H', FT_LOAD_DEFAULT) == 0)
        capital = static_cast<float>(font.face->glyph->metrics.height) / 64.0f;
    auto pixels = static_cast<FT_UInt>(std::max(1.0f, std::round(100.0f * height / capital)));
    FT_Set_Pixel_Sizes(font.face, 0, pixels);

    std::vector<PlacedGlyph> glyphs;
    float pen = 0;
    FT_UInt previous = 0;
    for (char32_t c : text) {
        FT_UInt index = FT_Get_Char_Index(font.face, static_cast<FT_ULong>(c));
        // Index 0 means no previous glyph or a character the font lacks, and neither is kerned.
        if (previous && index && FT_HAS_KERNING(font.face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(font.face, previous, index, FT_KERNING_DEFAULT, &kern) == 0)
                pen += static_cast<float>(kern.x) / 64.0f;
        }
        // A glyph that fails to load is left out and does not move the pen.
        if (FT_Load_Glyph(font.face, index, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot slot = font.face->glyph;
        PlacedGlyph g{{}, static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows),
                      slot->bitmap_left, slot->bitmap_top, pen};
        // The coverage is copied because the face has one glyph slot, which the next load
        // overwrites.
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width) + static_cast<size_t>(col)] =
                    static_cast<float>(slot->bitmap.buffer[row * slot->bitmap.pitch + col]) / 255.0f;
        glyphs.push_back(std::move(g));
        // Tracking also follows the last letter, but does not shift the line, as centring looks
        // only at ink.
        pen += static_cast<float>(slot->advance.x) / 64.0f + tracking;
        previous = index;
    }
    if (glyphs.empty())
        return true;
    // Centre the ink, not the advance box.
    float inkLeft = 1e9f, inkRight = -1e9f;
    for (const PlacedGlyph& g : glyphs) {
        inkLeft = std::min(inkLeft, g.penX + static_cast<float>(g.left));
        inkRight = std::max(inkRight, g.penX + static_cast<float>(g.left + g.width));
    }
    float originX = u * static_cast<float>(mask.Width()) - (inkLeft + inkRight) * 0.5f;
    // Puts the middle of a capital at v: in a mask 128 high, v = 0.5 and height 40 give a baseline
    // at 44 and tops at 84.
    float baseline = v * static_cast<float>(mask.Height()) - height * 0.5f;
    for (const PlacedGlyph& g : glyphs) {
        // Each glyph is rounded to whole texels from its own pen position, so rounding errors do
        // not add up along the line.
        int x0 = static_cast<int>(std::lround(originX + g.penX)) + g.left;
        // Boxes are appended, one per loaded glyph, even for a space, whose box has no width.
        int y0 = static_cast<int>(std::lround(baseline)) + g.top; // mask row above the glyph's top
        if (boxes)
            boxes->push_back({static_cast<float>(x0), static_cast<float>(y0 - g.rows), static_cast<float>(x0 + g.width),
                              static_cast<float>(y0)});
        for (int row = 0; row < g.rows; ++row) {
            // Bitmap rows run downward and mask rows upward, so row 0 lands just below y0.
            int y = y0 - row - 1;
            if (y < 0 || y >= mask.Height())
                continue;
            for (int col = 0; col < g.width; ++col) {
                int x = x0 + col;
                if (x < 0 || x >= mask.Width())
                    continue;
                float c = g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width) + static_cast<size_t>(col)];
                // The larger value wins, so overlapping letters do not add up beyond full
                // coverage.
                mask.At(x, y) = std::max(mask.At(x, y), c);
            }
        }
    }
    return true;
}
