/*
 * Loads a real TrueType face into CTTFont and checks its glyph textures, the layout of drawn text
 * and the handling of bad font files. The fixture copies the face into a temporary install folder
 * and loads it with a fake render device in place. DrawString then fills a CBatcher, and Quads
 * reads the result back as one entry per glyph. A quad carries no character code, so the helpers
 * recognise a letter by its texture pointer. The last tests feed hand-made bitmaps to
 * MakeGlyphPixels and need neither a face nor a device.
 */
#include "fakes/FakeRenderDevice.h"
#include "render/Batcher.h"
#include "render/Font.h"
#include "render/GlyphRaster.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tarvo_test::CScopedFakeDevice;
using tarvo_test::CScopedLogCapture;
using tarvo_test::CTempHome;

// A free face installed on the test machine, used by the tests only.
const char* const kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One glyph quad as the batcher holds it.
struct PlacedGlyph {
    // Not owned; it stays valid while the font that made the glyph keeps it, and is compared by
    // address.
    const CTexture* texture;
    float left, top;
    uint32_t color;
};

// Every quad of the batcher, group by group. Each glyph has its own group, made at its first
// use, so a text of distinct characters reads back in its own order.
std::vector<PlacedGlyph> Quads(const CBatcher& batcher)
{
    std::vector<PlacedGlyph> out;
    // A quad takes six vertices, and the bound i + 5 < count leaves out an incomplete group at the
    // end.
    for (const RenderBatch* batch : batcher.GetBatches())
        for (int i = 0; i + 5 < batch->count; i += 6) {
            // The first of the six vertices is taken as the quad's left and top corner, so the
            // position checks depend on the order in which the batcher receives the corners.
            const BatchVertex& a = batch->vertices[i];
            out.push_back({batch->texture, a.x, a.y, a.color});
        }
    return out;
}

class Font : public ::testing::Test {
protected:
    Font()
    {
        // LoadFont is given a bare file name and looks in the Fonts folder, so the face has to be
        // there before SetUp runs.
        std::filesystem::create_directories(m_Home.InstallDir() + "Fonts");
        std::filesystem::copy_file(kTestFont, m_Home.InstallDir() + "Fonts/DejaVuSans.ttf");
    }
    // Loading happens here and not in the constructor because ASSERT_TRUE returns from the
    // function on failure, which a constructor does not allow.
    void SetUp() override { ASSERT_TRUE(m_Font.LoadFont(L"DejaVuSans.ttf", 12, 0.58f, false)); }

    const CTexture* TextureOf(wchar_t c) const { return m_Font.GetGlyph(c).texture.get(); }
    // The characters of the drawn quads.
    std::wstring DrawnText() const
    {
        // Tries the 256 codes for each quad and appends the one whose texture matches. The result
        // follows group order, so a repeated letter would join its first group: "aba" would read
        // back as "aab". Test strings therefore use distinct letters.
        std::wstring text;
        for (const PlacedGlyph& q : Quads(m_Batcher))
            for (int c = 0; c < 256; ++c)
                if (q.texture == TextureOf(static_cast<wchar_t>(c)))
                    text += static_cast<wchar_t>(c);
        return text;
    }
    // The pen position where the first quad's glyph started.
    float FirstPen() const
    {
        // A quad's left edge is the pen plus the glyph's left bearing, so taking the bearing off
        // gives the pen back.
        const std::vector<PlacedGlyph> quads = Quads(m_Batcher);
        for (int c = 0; c < 256; ++c)
            if (!quads.empty() && quads[0].texture == TextureOf(static_cast<wchar_t>(c)))
                return quads[0].left - static_cast<float>(m_Font.GetGlyph(c).left);
        // NAN equals nothing, itself included, so a comparison with it fails if no glyph was
        // drawn.
        return NAN;
    }

    CTempHome m_Home;
    // Declared before the font, so the font is destroyed first, while the device is still in
    // place.
    CScopedFakeDevice m_Device;
    CTTFont m_Font;
    CBatcher m_Batcher;
};

TEST_F(Font, EveryCharacterCodeBecomesALuminanceAlphaTexture)
{
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = m_Font.GetGlyph(c);
        ASSERT_NE(g.texture, nullptr) << c;
        ASSERT_TRUE(g.texture->HasImage()) << c;
        EXPECT_EQ(g.texture->GetImage()->GetFormat(), PF_LA88);
        EXPECT_EQ(g.texture->GetImage()->GetWidth(), g.texWidth);
        EXPECT_FALSE(g.texture->IsMipmapped());
        EXPECT_GE(g.texWidth, std::max(2, g.width));
        // A power of two shares no bit with the number below it: 16 & 15 is 0, but 12 & 11 is 8.
        EXPECT_EQ(g.texWidth & (g.texWidth - 1), 0) << "a power of two";
    }
    const Glyph& a = m_Font.GetGlyph('A');
    EXPECT_GT(a.width, 4);
    EXPECT_GT(a.rows, 4);
    // The bitmap fills just the left part of its texture, so the right texture coordinate is a
    // fraction: 9 pixels in a texture of 16 would give 0.5625.
    EXPECT_FLOAT_EQ(a.uMax, static_cast<float>(a.width) / static_cast<float>(a.texWidth));
    EXPECT_GT(a.advance, 0);
    // A space is blank: no bitmap, the smallest texture, fully transparent.
    const Glyph& space = m_Font.GetGlyph(' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.texWidth, 2);
    const CImage& blank = *space.texture->GetImage();
    // A pixel is two bytes, luminance and then alpha, so the odd indices are the alphas.
    for (size_t i = 1; i < blank.GetByteSize(); i += 2)
        EXPECT_EQ(blank.GetPixels()[i], 0);
    // The top row of the 'T' is covered: texture row 0 is the bitmap's top row.
    const CImage& t = *m_Font.GetGlyph('T').texture->GetImage();
    // This index is the alpha of the middle pixel in row 0, where the bar of the 'T' runs.
    EXPECT_GT(t.GetPixels()[2 * (m_Font.GetGlyph('T').width / 2) + 1], 128);
}

TEST_F(Font, LinesStepDownTwicePixelSizeFromTheAnchor)
{
    m_Batcher.SetColor(1, 1, 1, 1);
    m_Font.DrawString(m_Batcher, kAlignLeft, 10.0f, 100.0f, L"a\nb\nc", -1);
    const std::vector<PlacedGlyph> quads = Quads(m_Batcher);
    ASSERT_EQ(quads.size(), 3u);
    // The first baseline is 6 below the anchor of 100; each further line is 2 * 12 = 24 lower,
    // giving 70 and 46.
    const float baselines[3] = {94.0f, 70.0f, 46.0f};
    const wchar_t letters[3] = {L'a', L'b', L'c'};
    // A glyph's top is its height above the baseline, so subtracting it from the quad's top leaves
    // the baseline, whatever the letter's shape.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(quads[static_cast<size_t>(i)].top - static_cast<float>(m_Font.GetGlyph(letters[i]).top),
                  baselines[i]);
}

TEST_F(Font, TheCharacterBudgetCutsLinesAndStopsAfterIt)
{
    struct Case {
        int max;
        // The line break costs nothing: a budget of 5 on "ab\ncdefg" draws "abcde", and 3 reaches
        // the first letter of the second line. A budget of -1 means no limit, while 0 draws
        // nothing.
        const wchar_t* drawn;
    } cases[] = {{5, L"abcde"}, {-1, L"abcdefg"}, {2, L"ab"}, {0, L""}, {3, L"abc"}, {100, L"abcdefg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        // Quads of the previous case would otherwise be read back along with the new ones.
        m_Batcher.Free();
        m_Font.DrawString(m_Batcher, kAlignLeft, 0, 100, L"ab\ncdefg", c.max);
        EXPECT_EQ(DrawnText(), c.drawn);
    }
}

TEST_F(Font, TheMarkerHighlightsTheNextCharacterAndIsNeitherDrawnNorMeasured)
{
    m_Font.SetMarker(L'&');
    m_Font.SetFontColor(1, 0, 0, 1);
    EXPECT_EQ(m_Font.MeasureWidth(L"a&bc"), m_Font.MeasureWidth(L"abc"));
    for (bool shadow : {false, true}) {
        SCOPED_TRACE(shadow);
        m_Batcher.Free();
        // Unmarked letters take the batcher's current colour; the font colour set above is for the
        // marked letter.
        m_Batcher.SetColor(0, 1, 0, 1);
        m_Font.DrawString(m_Batcher, kAlignLeft, 0, 100, L"a&bc", -1, shadow);
        EXPECT_EQ(DrawnText(), L"abc");
        const std::vector<PlacedGlyph> quads = Quads(m_Batcher);
        ASSERT_EQ(quads.size(), 3u);
        const uint32_t green = PackColor(0, 1, 0, 1), red = PackColor(1, 0, 0, 1);
        EXPECT_EQ(quads[0].color, green);
        // A shadow keeps one colour throughout, so the marker is swallowed without turning its
        // letter red.
        EXPECT_EQ(quads[1].color, shadow ? green : red);
        EXPECT_EQ(quads[2].color, green);
        EXPECT_EQ(m_Batcher.GetPackedColor(), green); // put back
    }
}

TEST_F(Font, AlignmentPlacesTheLineAndSnapsItToWholePixels)
{
    const float width = static_cast<float>(m_Font.MeasureWidth(L"Tarvo"));
    // With a width of 0 the alignments would all start at the same place and the cases would prove
    // little.
    ASSERT_GT(width, 0.0f);
    struct Case {
        int alignment;
        bool subpixel;
        // The anchor of 400.5 makes the snapping visible. Were the width 30, centred text would
        // start at 385.5 and be cut to 385, or keep 385.5 in subpixel mode, and right-aligned text
        // would start at 370.
        float start;
    } cases[] = {
        {kAlignCenter, false, std::trunc(400.5f - width / 2)},
        {kAlignCenter, true, 400.5f - width / 2},
        {kAlignRight, false, std::trunc(400.5f - width)},
        {kAlignLeft, false, 400.0f},
        {7, false, 400.0f}, // any other code aligns left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        g_TextSubpixel = c.subpixel;
        m_Batcher.Free();
        m_Font.DrawString(m_Batcher, c.alignment, 400.5f, 100.0f, L"Tarvo", -1);
        EXPECT_EQ(FirstPen(), c.start);
        // The flag is global, so it is put back for the tests that follow. The check above does
        // not return on failure, so this line is still reached.
        g_TextSubpixel = false;
    }
}

TEST_F(Font, CharactersBeyondTheGlyphsAreSkippedWithoutMovingThePen)
{
    m_Font.DrawString(m_Batcher, kAlignLeft, 0, 100, L"x\u0100\u4e2dy", -1);
    const std::vector<PlacedGlyph> skipped = Quads(m_Batcher);
    // A second batcher keeps the two drawings apart, so that their quads can be compared.
    CBatcher plain;
    m_Font.DrawString(plain, kAlignLeft, 0, 100, L"xy", -1);
    const std::vector<PlacedGlyph> expected = Quads(plain);
    ASSERT_EQ(skipped.size(), 2u);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(skipped[1].left, expected[1].left);
    EXPECT_EQ(m_Font.MeasureWidth(L"x\u0100y"), m_Font.MeasureWidth(L"xy"));
    // The pen moves by the left bearing plus the whole-pixel advance, as MeasureWidth counts.
    const Glyph& x = m_Font.GetGlyph('x');
    // Advances are in 64ths of a pixel and the division drops the remainder: 458 / 64 would move
    // the pen by 7. The text starts at 0, so the pen at 'y' is the whole step made by 'x'.
    EXPECT_EQ(expected[1].left - static_cast<float>(m_Font.GetGlyph('y').left),
              static_cast<float>(x.left + x.advance / 64));
}

TEST_F(Font, TheAdvanceOfJIsTheFacesOwnUnlessTheFontAsksForMore)
{
    CTTFont wide;
    // The last argument multiplies the advance of 'j'; 'i' is compared below to show that other
    // letters keep theirs.
    ASSERT_TRUE(wide.LoadFont(L"DejaVuSans.ttf", 12, 0.58f, false, 3));
    EXPECT_EQ(wide.GetGlyph('j').advance, 3 * m_Font.GetGlyph('j').advance);
    EXPECT_EQ(wide.GetGlyph('i').advance, m_Font.GetGlyph('i').advance);
    // The game's face keeps the rasteriser's advance: j and i are close in width in it.
    EXPECT_LT(m_Font.GetGlyph('j').advance, 2 * m_Font.GetGlyph('i').advance);
}

TEST_F(Font, ASlantedFaceLeansToTheRight)
{
    CTTFont slanted;
    ASSERT_TRUE(slanted.LoadFont(L"DejaVuSans.ttf", 12, 0.58f, true));
    // The slant shifts the upper rows sideways, so a tall thin letter gets a wider bitmap with the
    // same number of rows.
    EXPECT_GT(slanted.GetGlyph('l').width, m_Font.GetGlyph('l').width + 1);
    EXPECT_EQ(slanted.GetGlyph('l').rows, m_Font.GetGlyph('l').rows);
}

TEST_F(Font, AFontThatCannotLoadStaysUnloadedAndLeavesNoTextures)
{
    tarvo_test::WriteFileBytes(m_Home.InstallDir() + "Fonts/Garbage.ttf", std::string(4000, '\x5a'));
    const std::string real = tarvo_test::ReadFileBytes(kTestFont);
    // The first third keeps the start of a real font file while the data after it is gone, so this
    // fails differently from garbage.
    tarvo_test::WriteFileBytes(m_Home.InstallDir() + "Fonts/Truncated.ttf", real.substr(0, real.size() / 3));
    tarvo_test::WriteFileBytes(m_Home.InstallDir() + "Fonts/Empty.ttf", "");
    struct Case {
        const wchar_t* file;
        int pixelSize;
        const wchar_t* message;
    } cases[] = {
        {L"Missing.ttf", 12, L"can't load font Fonts/Missing.ttf"},
        {L"", 12, L"can't load font Fonts/"},
        {L"Garbage.ttf", 12, L"error loading font file"},
        {L"Truncated.ttf", 12, L"error loading font file"},
        {L"Empty.ttf", 12, L"error loading font file"},
        {L"DejaVuSans.ttf", 0, L"pixel size 0"},
        {L"DejaVuSans.ttf", 100000, L"pixel size 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.file));
        // Counted before the font exists and compared while it is still alive, so a failed font
        // may not hold on to even one texture.
        const size_t registered = GetTextureRegistry().size();
        CScopedLogCapture log;
        CTTFont font;
        EXPECT_FALSE(font.LoadFont(c.file, c.pixelSize, 0.58f, false));
        EXPECT_FALSE(font.IsLoaded());
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(GetTextureRegistry().size(), registered);
        CBatcher batcher;
        // An unloaded font may still be used: drawing adds no batch and measuring gives 0.
        font.DrawString(batcher, kAlignLeft, 0, 0, L"abc", -1);
        EXPECT_EQ(font.MeasureWidth(L"abc"), 0);
        EXPECT_TRUE(batcher.GetBatches().empty());
    }
    // Loading again over a loaded font that then fails leaves it unloaded, its textures gone.
    const size_t before = GetTextureRegistry().size();
    CScopedLogCapture log;
    EXPECT_FALSE(m_Font.LoadFont(L"Garbage.ttf", 12, 0.58f, false));
    // The loaded font held one texture for each of its 256 codes. A failed reload does not bring
    // the old face back.
    EXPECT_EQ(GetTextureRegistry().size(), before - 256);
}

// Stands outside the fixture, which would install a device. The face itself is in place, so the
// missing device is what stops the load.
TEST(FontDevice, WithoutARenderDeviceAFontDoesNotLoad)
{
    CTempHome home;
    std::filesystem::create_directories(home.InstallDir() + "Fonts");
    std::filesystem::copy_file(kTestFont, home.InstallDir() + "Fonts/DejaVuSans.ttf");
    CScopedLogCapture log;
    CTTFont font;
    EXPECT_FALSE(font.LoadFont(L"DejaVuSans.ttf", 12, 0.58f, false));
    EXPECT_TRUE(log.Contains(L"no render device"));
}

// Glyph bitmaps as rasterisers hand them over: padded rows, rows stored bottom-up, one bit a
// pixel, no buffer at all. With a negative pitch the buffer starts at the bottom row.
TEST(GlyphPixels, CopiesOnlyTheBitmapsRowsWhateverItsPitch)
{
    // 3 x 2 coverage: top row 10 20 30, bottom row 40 50 60. 0xEE marks padding never read.
    const uint8_t padded[] = {10, 20, 30, 0xEE, 40, 50, 60, 0xEE};
    const uint8_t tight[] = {10, 20, 30, 40, 50, 60};
    const uint8_t bottomUp[] = {40, 50, 60, 0xEE, 10, 20, 30, 0xEE};
    // Pixels are read from the highest bit down: 0xA0 is 1010 0000, so its first three pixels are
    // on, off, on. A set bit becomes full coverage, 255.
    const uint8_t mono[] = {0xA0, 0xEE, 0x40, 0xEE}; // 1 0 1 / 0 1 0
    struct Case {
        const char* what;
        // The values are the buffer, width, rows, pitch in bytes and pixel mode. A pitch of 2
        // cannot hold a row of 3 grey pixels, and a width of 6 does not fit a texture of 4.
        GlyphBitmap bitmap;
        std::vector<uint8_t> alphas; // the 4 x 2 texture's alpha, row by row (the rest is 0)
    } cases[] = {
        {"tight", {tight, 3, 2, 3, kGlyphGray8}, {10, 20, 30, 0, 40, 50, 60, 0}},
        {"padded", {padded, 3, 2, 4, kGlyphGray8}, {10, 20, 30, 0, 40, 50, 60, 0}},
        {"bottom-up", {bottomUp, 3, 2, -4, kGlyphGray8}, {10, 20, 30, 0, 40, 50, 60, 0}},
        {"one bit", {mono, 3, 2, 2, kGlyphMono1}, {255, 0, 255, 0, 0, 255, 0, 0}},
        {"no buffer", {nullptr, 3, 2, 3, kGlyphGray8}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"pitch too small", {tight, 3, 2, 2, kGlyphGray8}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"unknown mode", {tight, 3, 2, 3, kGlyphOther}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"larger than the texture", {tight, 6, 1, 6, kGlyphGray8}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = MakeGlyphPixels(c.bitmap, 4, 2);
        // 4 * 2 pixels of two bytes make 16. A rejected bitmap still yields the full size, and the
        // loop below indexes all of it.
        ASSERT_EQ(pixels.size(), 16u);
        for (size_t i = 0; i < 8; ++i) {
            // Luminance is 255 even where nothing is covered; the shape is in the alpha alone.
            EXPECT_EQ(pixels[2 * i], 255) << i;
            EXPECT_EQ(pixels[2 * i + 1], c.alphas[i]) << i;
        }
    }
}

TEST(GlyphPixels, TextureSidesArePowersOfTwoOfAtLeastTwo)
{
    // Each pair is a bitmap side and the texture side expected for it: 17 rounds up to 32, 64
    // stays as it is, and 0 still gets 2.
    const int sizes[][2] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {17, 32}, {64, 64}};
    for (const auto& s : sizes)
        EXPECT_EQ(GlyphTextureSide(s[0]), s[1]) << s[0];
}

} // namespace
