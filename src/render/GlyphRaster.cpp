/*
 * Turns a font file's bytes into 256 glyph textures with FreeType. RasterizeGlyphs opens the
 * library and the face, sets size and slant, then has MakeGlyph load, render and upload one code
 * after another through the face's single glyph slot. MakeGlyphPixels converts the pixels without
 * FreeType, from the GlyphBitmap that DescribeBitmap fills. That description only borrows the
 * rendered glyph's memory, so the glyph must live until its pixels are copied. The first failure
 * stops the run with its reason in the error string.
 */
#include "render/GlyphRaster.h"

#include "render/Font.h"
#include "render/RenderDevice.h"

#include <cstdlib>
#include <memory>
#include <type_traits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

namespace {

// Larger bitmaps than this are drawn blank: no face at the sizes the game uses comes near.
constexpr int kMaxGlyphSide = 4096;
// The slant: x += 0.3 y, in 16.16 fixed point.
constexpr FT_Fixed kSlantShear = 0x4CCC;
constexpr int kDpi = 96;
constexpr int kCharacterJ = 'j';

// Every FreeType object is released on every path out.
struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct GlyphDeleter {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;
using GlyphHandle = std::unique_ptr<std::remove_pointer_t<FT_Glyph>, GlyphDeleter>;

// The glyph of the face's current slot as a bitmap glyph, or null.
GlyphHandle RenderSlot(FT_Face face, CWideString& error)
{
    // FT_Get_Glyph copies the glyph out of the slot, so the result is owned here and must be freed
    // apart from the face.
    FT_Glyph raw = nullptr;
    if (FT_Get_Glyph(face->glyph, &raw) != 0) {
        error = L"FT_Get_Glyph failed";
        return GlyphHandle();
    }
    GlyphHandle glyph(raw);
    if (glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        // On success the outline glyph is destroyed and replaced; on failure it is left as is.
        FT_Glyph converted = glyph.release();
        const FT_Error failed = FT_Glyph_To_Bitmap(&converted, FT_RENDER_MODE_NORMAL, nullptr, 1);
        // The handle gave up its pointer before the call because the conversion frees the outline
        // itself; taking back whichever glyph is left avoids both a leak and a double free.
        glyph.reset(converted);
        if (failed != 0) {
            error = L"FT_Glyph_To_Bitmap failed";
            return GlyphHandle();
        }
    }
    return glyph;
}

GlyphBitmap DescribeBitmap(const FT_Bitmap& bitmap)
{
    GlyphBitmap out;
    out.buffer = bitmap.buffer;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.pitch = bitmap.pitch;
    out.mode = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY   ? kGlyphGray8
               : bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? kGlyphMono1
                                                         : kGlyphOther;
    return out;
}

bool MakeGlyph(FT_Face face, int code, int jAdvanceFactor, IRenderDevice& device, Glyph& glyph, CWideString& error)
{
    // A code the face lacks gets index 0, the face's missing-glyph picture, so it is not an error
    // by itself.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(code)), FT_LOAD_FORCE_AUTOHINT) != 0) {
        error = L"FT_Load_Glyph failed";
        return false;
    }
    GlyphHandle rendered = RenderSlot(face, error);
    if (!rendered)
        return false;
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(rendered.get());
    GlyphBitmap bitmap = DescribeBitmap(bitmapGlyph->bitmap);
    // Clearing the description before the sizes are stored turns an oversized glyph into a quad of
    // no area over a 2 x 2 texture; its bearing and advance still move the pen.
    if (bitmap.width > kMaxGlyphSide || bitmap.rows > kMaxGlyphSide)
        bitmap = GlyphBitmap{};

    glyph.width = bitmap.width;
    glyph.rows = bitmap.rows;
    glyph.texWidth = GlyphTextureSide(bitmap.width);
    glyph.texHeight = GlyphTextureSide(bitmap.rows);
    glyph.left = bitmapGlyph->left;
    glyph.top = bitmapGlyph->top;
    // A 10 x 13 bitmap sits in a 16 x 16 texture, so uMax is 10/16 = 0.625 and vMax is 13/16 =
    // 0.8125.
    glyph.uMax = static_cast<float>(glyph.width) / static_cast<float>(glyph.texWidth);
    glyph.vMax = static_cast<float>(glyph.rows) / static_cast<float>(glyph.texHeight);
    // Read from the slot, where it is in 1/64 pixel; the advance stored in an FT_Glyph is in 16.16
    // units instead.
    glyph.advance = static_cast<int>(face->glyph->advance.x);
    if (code == kCharacterJ)
        glyph.advance *= jAdvanceFactor;

    glyph.texture = device.CreateTexture();
    if (!glyph.texture || !glyph.texture->CreateFromPixels(MakeGlyphPixels(bitmap, glyph.texWidth, glyph.texHeight),
                                                           glyph.texWidth, glyph.texHeight)) {
        error = L"the render device gave no glyph texture";
        return false;
    }
    return true;
}

} // namespace

int GlyphTextureSide(int size)
{
    int side = 2;
    // The second test stops the doubling at 2^30, before an int would overflow. Size 5 goes 2, 4,
    // 8; zero or less gives 2.
    while (side < size && side < (1 << 30))
        side *= 2;
    return side;
}

std::vector<uint8_t> MakeGlyphPixels(const GlyphBitmap& bitmap, int texWidth, int texHeight)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(texWidth) * static_cast<size_t>(texHeight) * 2);
    for (size_t i = 0; i < pixels.size(); i += 2)
        pixels[i] = 255; // luminance everywhere, coverage in alpha
    const int width = bitmap.width, rows = bitmap.rows;
    if (!bitmap.buffer || width <= 0 || rows <= 0 || width > texWidth || rows > texHeight)
        return pixels;
    const int stride = std::abs(bitmap.pitch);
    // A mono row fills whole bytes: 10 pixels need (10 + 7) / 8 = 2. A stride below this would
    // make the loop read past the row.
    const int rowBytes = bitmap.mode == kGlyphMono1 ? (width + 7) / 8 : width;
    if (bitmap.mode == kGlyphOther || stride < rowBytes)
        return pixels;
    for (int r = 0; r < rows; ++r) {
        // Row r from the top; a negative pitch stores the bottom row first.
        const int stored = bitmap.pitch >= 0 ? r : rows - 1 - r;
        const uint8_t* src = bitmap.buffer + static_cast<size_t>(stored) * static_cast<size_t>(stride);
        uint8_t* dst = &pixels[static_cast<size_t>(r) * static_cast<size_t>(texWidth) * 2];
        for (int x = 0; x < width; ++x) {
            // Pixel 10 of a mono row is in byte 1 under the mask 0x80 >> 2 = 0x20; a set bit
            // becomes full coverage.
            const uint8_t coverage = bitmap.mode == kGlyphMono1 ? ((src[x / 8] & (0x80 >> (x % 8))) ? 255 : 0) : src[x];
            dst[2 * x + 1] = coverage;
        }
    }
    return pixels;
}

bool RasterizeGlyphs(const std::vector<uint8_t>& fontBytes, int pixelSize, bool slanted, int jAdvanceFactor,
                     IRenderDevice& device, GlyphSet& glyphs, CWideString& error)
{
    glyphs.pixelSize = static_cast<float>(pixelSize);
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = L"FT_Init_FreeType failed";
        return false;
    }
    LibraryHandle library(rawLibrary);
    FT_Face rawFace = nullptr;
    // FT_New_Memory_Face does not copy the bytes, so fontBytes must stay alive and unchanged until
    // the face is released.
    if (fontBytes.empty() ||
        FT_New_Memory_Face(library.get(), fontBytes.data(), static_cast<FT_Long>(fontBytes.size()), 0, &rawFace) != 0) {
        error = L"FT_New_Face failed (there is probably a problem with your font file)";
        return false;
    }
    // Declared after the library so that it is destroyed first: FT_Done_FreeType frees faces still
    // open, and releasing one after that would free it twice.
    FaceHandle face(rawFace);
    // FreeType takes the size in 1/64 point, and at 96 dpi a point is 4/3 pixel: size 24 becomes
    // 1536 units and an em of 32 pixels.
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(pixelSize) * 64;
    if (FT_Set_Char_Size(face.get(), size, size, kDpi, kDpi) != 0) {
        error = L"FT_Set_Char_Size failed";
        return false;
    }
    if (slanted) {
        // A point 10 pixels above the baseline moves 3 to the right; horizontal advances have no y
        // part, so the slant leaves them alone.
        FT_Matrix shear{0x10000, kSlantShear, 0, 0x10000};
        FT_Set_Transform(face.get(), &shear, nullptr);
    }
    for (int code = 0; code < GlyphSet::kGlyphCount; ++code)
        if (!MakeGlyph(face.get(), code, jAdvanceFactor, device, glyphs.glyphs[static_cast<size_t>(code)], error))
            return false;
    return true;
}
