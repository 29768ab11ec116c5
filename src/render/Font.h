#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/WideString.h"
#include "render/Texture.h"

class CBatcher;

// Where a line of text goes relative to its anchor.
enum ETextAlign : int {
    kAlignCenter = 0,
    kAlignLeft = 1, // any code other than centre and right aligns left
    kAlignRight = 2,
};

// One character's picture: a luminance-alpha texture holding the coverage bitmap in its lower
// left corner (texture row 0 is the bitmap's top row).
struct Glyph {
    int width = 0, rows = 0;         // the bitmap, in pixels
    int texWidth = 0, texHeight = 0; // powers of two, at least 2
    int left = 0, top = 0;           // from the pen: left bearing, baseline up to the top row
    float uMax = 0.0f, vMax = 0.0f;  // the used part of the texture
    int advance = 0;                 // horizontal advance in 1/64 pixel
    std::unique_ptr<CTexture> texture;
};

struct GlyphSet {
    static constexpr int kGlyphCount = 256;
    float pixelSize = 0.0f;
    std::array<Glyph, kGlyphCount> glyphs;
};

// Normally false: text positions snap to whole pixels. The main menu's moving labels set it
// while they draw.
extern bool g_TextSubpixel;

// One face at one pixel size: the character codes 0 to 255 rasterised once with FreeType into
// one small texture each, drawn as one textured quad per character into a batcher. Text may
// hold several lines, and a highlight marker: the character after a marker takes the font's
// own colour instead of the batcher's.
class CTTFont {
public:
    // Texts longer than this are drawn (and measured) up to this length.
    static constexpr int kMaxTextLength = 4095;

    CTTFont() = default;
    CTTFont(const CTTFont&) = delete;
    CTTFont& operator=(const CTTFont&) = delete;
    virtual ~CTTFont() = default;

    // Reads "Fonts/" + file name and rasterises it at the pixel size (1 to 256), sheared to the
    // right when slanted. The advance of 'j' is multiplied by jAdvanceFactor (1 for the game's
    // font; the factor exists for faces whose 'j' runs into the next letter). Needs the render
    // device for the glyph textures. A missing file logs "can't load font", a file FreeType
    // cannot use "error loading font file", both with the path; the font is then unloaded and
    // draws nothing.
    bool LoadFont(const wchar_t* fileName, int pixelSize, float lineHeight, bool slanted, int jAdvanceFactor = 1);

    void SetMarker(wchar_t marker) { m_Marker = marker; }
    void SetFontColor(const float rgba[4]);
    void SetFontColor(float r, float g, float b, float a);

    // The width in pixels of one line: every character up to 255 other than the marker counts
    // its whole-pixel advance plus its left bearing. Length -1: up to the terminator.
    int MeasureWidth(const wchar_t* text, int length = -1) const;
    // Lines split at line feeds; line k has its baseline at y - (2k + 0.5) x pixel size. At most
    // maxChars characters are drawn in all (negative: no limit), for type-on effects. In the
    // shadow pass every character is drawn in the batcher's colour, highlights included.
    void DrawString(CBatcher& batcher, int alignment, float x, float y, const wchar_t* text, int maxChars,
                    bool shadowPass = false) const;

    bool IsLoaded() const { return m_Loaded; }
    float GetPixelSize() const { return m_Glyphs.pixelSize; }
    float GetLineHeight() const { return m_LineHeight; }
    wchar_t GetMarker() const { return m_Marker; }
    const float* GetFontColor() const { return m_Color; }
    const Glyph& GetGlyph(int code) const { return m_Glyphs.glyphs[static_cast<size_t>(code)]; }

private:
    void DrawLine(CBatcher& batcher, float penX, float baseline, const wchar_t* text, int length,
                  bool shadowPass) const;
    void DrawGlyph(CBatcher& batcher, const Glyph& glyph, float& penX, float baseline) const;

    bool m_Loaded = false;
    GlyphSet m_Glyphs;
    float m_LineHeight = 0.0f;
    wchar_t m_Marker = 0;
    float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
