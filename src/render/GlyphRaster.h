#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/WideString.h"

struct GlyphSet;
class IRenderDevice;

// A rendered glyph's coverage as the rasteriser hands it over. The pitch is the byte offset
// from one row to the row below; it may exceed the bytes a row needs, and it is negative for a
// bitmap stored bottom row first. A blank glyph (a space) has no buffer.
enum EGlyphPixelMode : int {
    kGlyphGray8 = 0, // one coverage byte a pixel
    kGlyphMono1 = 1, // one bit a pixel, most significant bit first
    kGlyphOther = 2, // anything else: drawn blank
};

struct GlyphBitmap {
    const uint8_t* buffer = nullptr;
    int width = 0;
    int rows = 0;
    int pitch = 0;
    EGlyphPixelMode mode = kGlyphGray8;
};

// The smallest power of two, at least 2, not below the size.
int GlyphTextureSide(int size);

// The glyph's texture: texWidth x texHeight luminance-alpha pixels, luminance 255, alpha the
// coverage inside the bitmap and 0 outside; row 0 is the bitmap's top row. Reads only the
// bytes of the bitmap's rows (never more than |pitch| a row); a bitmap larger than the texture,
// or whose pitch is too small for its width, gives a blank texture.
std::vector<uint8_t> MakeGlyphPixels(const GlyphBitmap& bitmap, int texWidth, int texHeight);

// Rasterises character codes 0 to 255 of a font file's bytes into the glyph set, with textures
// from the device. False with the reason in `error` (the set is then left partly filled; the
// caller drops it).
bool RasterizeGlyphs(const std::vector<uint8_t>& fontBytes, int pixelSize, bool slanted, int jAdvanceFactor,
                     IRenderDevice& device, GlyphSet& glyphs, CWideString& error);
