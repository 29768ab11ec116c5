/*
 * Loads a face into a set of glyph textures and draws text from them, one quad per character.
 * LoadFont fills the set through RasterizeGlyphs; until that has succeeded, measuring gives 0 and
 * drawing does nothing. DrawString cuts the text into lines, places each by its MeasureWidth and
 * hands it to DrawLine, which picks the colour per character while DrawGlyph moves the pen.
 * MeasureWidth and DrawGlyph must advance by the same amounts, or centred and right-aligned lines
 * drift.
 */
#include "render/Font.h"

#include "core/File.h"
#include "core/Log.h"
#include "render/Batcher.h"
#include "render/GlyphRaster.h"
#include "render/RenderDevice.h"

#include <cmath>
#include <cwchar>

bool g_TextSubpixel = false;

namespace {

constexpr int kMaxPixelSize = 256;
constexpr int kGlyphCapacity = 48;

// The text's length, bounded: a text without its terminator within the bound is cut there.
int BoundedLength(const wchar_t* text, int length)
{
    if (!text)
        return 0;
    // A negative length, or one above the limit, falls through to the limit itself, so at most
    // 4095 characters are read.
    if (length >= 0 && length <= CTTFont::kMaxTextLength)
        return static_cast<int>(wcsnlen(text, static_cast<size_t>(length)));
    return static_cast<int>(wcsnlen(text, CTTFont::kMaxTextLength));
}

// Drawable codes index the glyph array directly, so both ends are tested: wchar_t is signed on
// some platforms.
bool IsDrawable(wchar_t c) { return c >= 0 && c < GlyphSet::kGlyphCount; }

} // namespace

bool CTTFont::LoadFont(const wchar_t* fileName, int pixelSize, float lineHeight, bool slanted, int jAdvanceFactor)
{
    // The old glyphs go before anything can fail, so a failed reload leaves the font unloaded
    // instead of showing the previous face.
    m_Loaded = false;
    m_Glyphs = GlyphSet{};
    const CWideString path = CWideString(L"Fonts/") + (fileName ? fileName : L"");
    uint8_t* data = nullptr;
    const int size = (fileName && fileName[0]) ? LoadFile(path.CStr(), &data) : -1;
    if (size < 0) {
        LogError(L"can't load font %ls", path.CStr());
        return false;
    }
    std::vector<uint8_t> bytes(data, data + size);
    delete[] data;

    IRenderDevice* device = GetRenderDevice();
    CWideString error;
    if (pixelSize < 1 || pixelSize > kMaxPixelSize)
        error.Format(L"pixel size %d is outside 1..%d", pixelSize, kMaxPixelSize);
    else if (!device)
        error = L"no render device for the glyph textures";
    // Rasterising fills a local set, because a failure leaves it half done; m_Glyphs takes it over
    // only when complete.
    GlyphSet glyphs;
    if (error.IsEmpty() && RasterizeGlyphs(bytes, pixelSize, slanted, jAdvanceFactor, *device, glyphs, error)) {
        m_Glyphs = std::move(glyphs);
        m_LineHeight = lineHeight;
        m_Loaded = true;
        return true;
    }
    LogWarning(L"error loading font file %ls: %ls", path.CStr(), error.CStr());
    return false;
}

void CTTFont::SetFontColor(const float rgba[4]) { SetFontColor(rgba[0], rgba[1], rgba[2], rgba[3]); }

void CTTFont::SetFontColor(float r, float g, float b, float a)
{
    m_Color[0] = r;
    m_Color[1] = g;
    m_Color[2] = b;
    m_Color[3] = a;
}

int CTTFont::MeasureWidth(const wchar_t* text, int length) const
{
    if (!m_Loaded || !text)
        return 0;
    const int n = BoundedLength(text, length);
    int width = 0;
    for (int i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c == m_Marker || !IsDrawable(c))
            continue;
        const Glyph& glyph = GetGlyph(c);
        // The division drops each advance's fraction separately: advance 650 with left 1 counts 10
        // + 1 = 11 pixels, just as DrawGlyph moves the pen.
        width += glyph.advance / 64 + glyph.left;
    }
    return width;
}

void CTTFont::DrawString(CBatcher& batcher, int alignment, float x, float y, const wchar_t* text, int maxChars,
                         bool shadowPass) const
{
    if (!m_Loaded || !text || !text[0])
        return;
    const int total = BoundedLength(text, -1);
    const bool limited = maxChars >= 0;
    int budget = maxChars;
    int start = 0;
    for (int line = 0; start <= total; ++line) {
        const wchar_t* end = wmemchr(text + start, L'\n', static_cast<size_t>(total - start));
        const int length = end ? static_cast<int>(end - text) - start : total - start;
        // The whole line is measured even when the budget cuts it, so text being typed on keeps
        // its place instead of sliding as it grows.
        const int width = MeasureWidth(text + start, length);
        float penX = x;
        if (alignment == kAlignCenter)
            penX = x - 0.5f * static_cast<float>(width);
        else if (alignment == kAlignRight)
            penX = x - static_cast<float>(width);
        float baseline = y - (2.0f * static_cast<float>(line) + 0.5f) * m_Glyphs.pixelSize;
        if (!g_TextSubpixel) {
            penX = std::trunc(penX);
            baseline = std::trunc(baseline);
        }
        const int drawn = limited && budget < length ? budget : length;
        DrawLine(batcher, penX, baseline, text + start, drawn, shadowPass);
        if (limited) {
            // The full length is charged, markers included but line feeds not. With maxChars 3,
            // the lines AB and CDE draw 2, leave 1, draw C, and then 1 - 3 = -2 ends the text.
            budget -= length;
            if (budget < 0)
                return;
        }
        if (!end)
            return;
        start += length + 1;
    }
}

void CTTFont::DrawLine(CBatcher& batcher, float penX, float baseline, const wchar_t* text, int length,
                       bool shadowPass) const
{
    const uint32_t color = batcher.GetPackedColor();
    bool highlight = false;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        // A marker draws nothing and takes no width; it arms the highlight for the next character,
        // and an undrawable one there uses it up.
        if (m_Marker != 0 && c == m_Marker) {
            highlight = true;
            continue;
        }
        if (!IsDrawable(c)) {
            highlight = false;
            continue;
        }
        if (highlight && !shadowPass) {
            batcher.SetColorV(m_Color);
            DrawGlyph(batcher, GetGlyph(c), penX, baseline);
            batcher.SetPackedColor(color);
        } else {
            DrawGlyph(batcher, GetGlyph(c), penX, baseline);
        }
        highlight = false;
    }
}

void CTTFont::DrawGlyph(CBatcher& batcher, const Glyph& glyph, float& penX, float baseline) const
{
    batcher.SetState(glyph.texture.get(), kAlphaBlend, kGlyphCapacity);
    penX += static_cast<float>(glyph.left);
    const float top = baseline + static_cast<float>(glyph.top);
    const float bottom = top - static_cast<float>(glyph.rows);
    const float right = penX + static_cast<float>(glyph.width);
    // Corners run top left, bottom left, bottom right, top right, with y upward; v is 0 at the top
    // because texture row 0 is the bitmap's top row.
    const float xs[4] = {penX, penX, right, right};
    const float ys[4] = {top, bottom, bottom, top};
    const float us[4] = {0.0f, 0.0f, glyph.uMax, glyph.uMax};
    const float vs[4] = {0.0f, glyph.vMax, glyph.vMax, 0.0f};
    batcher.AddQuadUV(xs, ys, us, vs);
    penX += static_cast<float>(glyph.advance / 64);
}
