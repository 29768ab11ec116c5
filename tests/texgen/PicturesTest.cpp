// The pictures the build paints into the game folder: well-formed files the game can read,
// edges that filter cleanly, the colours and disc sizes the drawing code relies on, and the
// same bytes from every run of the generator.
#include <cmath>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "Pictures.h"
#include "StoredPicture.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

std::string TexturePath(const std::string& file) { return tarvo_test::GameDir() + "/Textures/" + file; }
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

struct Mean {
    float r = 0, g = 0, b = 0, coverage = 0;
};

// Alpha-weighted mean colour (0..1) of the texels whose distance from the centre, in picture
// units (the edge is 1), lies in [inner, outer).
Mean MeanColour(const StoredPicture& p, float inner, float outer)
{
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = 0; y < p.m_Height; ++y) {
        for (int x = 0; x < p.m_Width; ++x) {
            float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.m_Width) * 2.0f - 1.0f;
            float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.m_Height) * 2.0f - 1.0f;
            float d = std::sqrt(px * px + py * py);
            if (d < inner || d >= outer)
                continue;
            const uint8_t* c = p.At(x, y);
            double alpha = c[3] / 255.0;
            r += alpha * c[0] / 255.0, g += alpha * c[1] / 255.0, b += alpha * c[2] / 255.0, a += alpha;
            ++n;
        }
    }
    if (a <= 0 || n == 0)
        return Mean{};
    return Mean{static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a), static_cast<float>(a / n)};
}

const PictureRow* FindPicture(const std::string& file)
{
    for (const PictureRow& row : GetPictures())
        if (row.m_File == file)
            return &row;
    return nullptr;
}

} // namespace

TEST(Pictures, EveryPictureIsAPowerOfTwoRgbaTgaWithAFullyTransparentBorder)
{
    ASSERT_FALSE(GetPictures().empty());
    for (const PictureRow& row : GetPictures()) {
        SCOPED_TRACE(row.m_File);
        StoredPicture p = ReadStoredPicture(TexturePath(row.m_File));
        ASSERT_TRUE(p.m_Read) << p.m_Problem;
        EXPECT_EQ(p.m_Header[0], 0) << "identification field";
        EXPECT_EQ(p.m_Header[1], 0) << "colour map type";
        EXPECT_EQ(p.m_Header[2], 2) << "uncompressed true colour";
        EXPECT_EQ(p.m_Header[16], 32) << "bits per pixel";
        EXPECT_EQ(p.m_Header[17] & 0x0F, 8) << "alpha bits";
        EXPECT_EQ(p.m_Header[17] & 0x30, 0) << "rows stored from the bottom, left to right";
        EXPECT_EQ(p.m_Width, row.m_Width);
        EXPECT_EQ(p.m_Height, row.m_Height);
        EXPECT_TRUE(IsPowerOfTwo(p.m_Width) && IsPowerOfTwo(p.m_Height)) << p.m_Width << " x " << p.m_Height;

        int opaqueBorder = 0, strongest = 0;
        for (int y = 0; y < p.m_Height; ++y) {
            for (int x = 0; x < p.m_Width; ++x) {
                int alpha = p.At(x, y)[3];
                strongest = std::max(strongest, alpha);
                if ((x == 0 || y == 0 || x == p.m_Width - 1 || y == p.m_Height - 1) && alpha != 0)
                    ++opaqueBorder;
            }
        }
        EXPECT_EQ(opaqueBorder, 0) << "border texels that are not fully transparent";
        EXPECT_GE(strongest, 100) << "a picture with hardly anything in it";
    }
}

TEST(Pictures, TransparentTexelsNextToVisibleOnesCarryTheirColour)
{
    // Filtering mixes a transparent texel's colour into its visible neighbour: a black one
    // would put a dark fringe round every sprite and into every mipmap.
    for (const PictureRow& row : GetPictures()) {
        SCOPED_TRACE(row.m_File);
        StoredPicture p = ReadStoredPicture(TexturePath(row.m_File));
        ASSERT_TRUE(p.m_Read) << p.m_Problem;
        int fringe = 0, dark = 0;
        for (int y = 1; y + 1 < p.m_Height; ++y) {
            for (int x = 1; x + 1 < p.m_Width; ++x) {
                const uint8_t* c = p.At(x, y);
                if (c[3] != 0)
                    continue;
                const uint8_t* around[] = {p.At(x - 1, y), p.At(x + 1, y), p.At(x, y - 1), p.At(x, y + 1)};
                for (const uint8_t* n : around) {
                    if (n[3] < 16 || std::max({n[0], n[1], n[2]}) < 64)
                        continue;
                    ++fringe;
                    if (std::max({c[0], c[1], c[2]}) < 8)
                        ++dark;
                    break;
                }
            }
        }
        EXPECT_EQ(dark, 0) << "of " << fringe << " transparent texels beside bright visible ones, these are black";
    }
}

TEST(Pictures, DiscEdgesSitWhereTheDrawingScaleExpectsThem)
{
    // The game draws a round picture `scale` times the radius of what it shows: the disc must
    // fill the picture out to 1 / scale and stay faint beyond it.
    const char* bodies[] = {"simple_small.tga", "simple_big.tga", "simple_inter.tga", "target_small.tga", "target_big.tga",
                            "target_inter.tga", "player3.tga", "ovarium_base1_small.tga", "ovarium_base1_big.tga",
                            "nemocyte_small1.tga", "biophobe_small1.tga", "button.tga"};
    for (const char* file : bodies) {
        SCOPED_TRACE(file);
        const PictureRow* row = FindPicture(file);
        ASSERT_NE(row, nullptr);
        StoredPicture p = ReadStoredPicture(TexturePath(file));
        ASSERT_TRUE(p.m_Read) << p.m_Problem;
        float edge = 1.0f / row->m_Scale;
        EXPECT_GE(MeanColour(p, 0.0f, 0.8f * edge).coverage, 0.5f) << "inside the disc";
        if (edge + 0.05f < 0.98f) {
            EXPECT_LE(MeanColour(p, edge + 0.04f, 0.98f).coverage, 0.35f) << "outside the disc";
        }
    }
}

TEST(Pictures, ColoursTellKindsAndSizesApart)
{
    // Every layer is drawn tinted white, so the colours the player reads are the pictures'.
    struct Case {
        const char* file;
        float inner, outer; // where to look, in picture units
        bool (*holds)(const Mean&);
        const char* what;
    };
    const Case cases[] = {
        {"simple_small.tga", 0.0f, 0.8f, [](const Mean& m) { return m.b > m.r && m.r > m.g; }, "violet-blue"},
        {"simple_inter.tga", 0.0f, 0.8f, [](const Mean& m) { return m.r > 1.5f * m.g && m.b > 1.5f * m.g; }, "magenta"},
        {"simple_big.tga", 0.0f, 0.8f, [](const Mean& m) { return m.r > 1.5f * m.b && m.r > 1.5f * m.g; }, "red"},
        // Antimatter is drawn with red removed and green and blue at 80 %: it must still show.
        {"simple_big.tga", 0.0f, 0.8f, [](const Mean& m) { return 0.8f * std::max(m.g, m.b) >= 0.2f; }, "green and blue kept for antimatter"},
        {"player3.tga", 0.0f, 0.8f, [](const Mean& m) { return m.b >= m.g && m.g > 1.3f * m.r; }, "cyan"},
        {"target_small.tga", 0.0f, 0.3f, [](const Mean& m) { return m.g > 1.5f * m.r && m.b > 1.5f * m.r; }, "a teal core"},
        {"target_big.tga", 0.7f, 0.88f, [](const Mean& m) { return m.r > 1.5f * m.g && m.r > 1.5f * m.b; }, "a red ring"},
        // Read with its stored channel order kept, the same file gives the blue attractor.
        {"attractor.tga", 0.0f, 0.85f, [](const Mean& m) { return m.r > 2.0f * m.b; }, "red, blue when swapped"},
        {"repulsor_base.tga", 0.0f, 0.85f, [](const Mean& m) { return m.r > 2.0f * m.b; }, "red, blue when swapped"},
        {"ovarium_base1_small.tga", 0.0f, 0.9f, [](const Mean& m) { return m.g > m.r && m.g > m.b; }, "a green creature"},
        {"biophobe_big1.tga", 0.0f, 0.6f, [](const Mean& m) { return m.g > m.r && m.g > m.b; }, "a green creature"},
        {"nemocyte_big1.tga", 0.0f, 0.6f, [](const Mean& m) { return m.g > m.r && m.g > m.b; }, "a green creature"},
        {"ferax_small1.tga", 0.0f, 0.35f, [](const Mean& m) { return m.g > m.r && m.g > m.b; }, "a green creature"},
    };
    for (const Case& c : cases) {
        StoredPicture p = ReadStoredPicture(TexturePath(c.file));
        ASSERT_TRUE(p.m_Read) << c.file << ": " << p.m_Problem;
        Mean m = MeanColour(p, c.inner, c.outer);
        EXPECT_TRUE(c.holds(m)) << c.file << " should read as " << c.what << "; its mean colour is " << m.r << ", " << m.g
                                << ", " << m.b;
    }
}

TEST(Pictures, EveryRunOfTheGeneratorPaintsTheSameBytes)
{
    // The build's pictures against a second, separate run: no time, machine or thread order
    // may reach the files.
    tarvo_test::CTempDir out;
    std::string generator = TARVO_TEXGEN_PATH, font = TARVO_FONT_SOURCE;
    std::vector<char*> argv = {generator.data(), const_cast<char*>(out.Path().c_str()), font.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, generator.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "texgen failed";
    for (const PictureRow& row : GetPictures()) {
        std::string again = tarvo_test::ReadFileBytes(out / row.m_File);
        EXPECT_FALSE(again.empty()) << row.m_File;
        EXPECT_TRUE(again == tarvo_test::ReadFileBytes(TexturePath(row.m_File))) << row.m_File << " differs between runs";
    }
}
