// The creatures' clouds and the bursts on screen: two scenes drawn by the runner's drawing mode
// under Xvfb, once with the particles and once with "drawParticles 0", frame for frame the same.
#include "HeadlessSupport.h"

#include "render/TargaIO.h"
#include "support/TestSupport.h"

#include <string>

using namespace tarvo_test;

namespace {

// A biophobe in its sparks, seen as the player shoots at it (the puff, the player's haze); then
// feraxes in their haze closing in on the player, the shot blob being absorbed.
const char kScene[] = "changeLevel smart1 2\n"
                      "@until waiting 3000\n"
                      "@continue\n"
                      "@until control 3000\n"
                      "@aim 100 100\n"
                      "fireMass 1\n"
                      "@frames 1\n"
                      "fireMass 0\n"
                      "@frames 40\n"
                      "@print\n"
                      "@screenshot biophobe\n"
                      "changeLevel mainMenu\n"
                      "@frames 2\n"
                      "changeLevel smart4 10\n"
                      "@until control 3000\n"
                      "zoom -12\n"
                      "@pointer 640 200\n"
                      "fireMass 1\n"
                      "@frames 1\n"
                      "fireMass 0\n"
                      "@frames 160\n"
                      "@print\n"
                      "@screenshot ferax\n";

// Pixels of a picture that pass a test of their red, green and blue.
template <class Test>
int CountPixels(const CImage& picture, Test test)
{
    int n = 0;
    const uint8_t* p = picture.GetPixels();
    for (size_t i = 0; i + 2 < picture.GetByteSize(); i += 3)
        n += test(p[i], p[i + 1], p[i + 2]);
    return n;
}

int CountDifferentPixels(const CImage& a, const CImage& b)
{
    int n = 0;
    for (size_t i = 0; i + 2 < a.GetByteSize() && i + 2 < b.GetByteSize(); i += 3)
        n += a.GetPixels()[i] != b.GetPixels()[i] || a.GetPixels()[i + 1] != b.GetPixels()[i + 1] ||
             a.GetPixels()[i + 2] != b.GetPixels()[i + 2];
    return n;
}

CSmartPtr<CImage> ReadShot(const CTempDir& home, const std::string& name)
{
    const std::string bytes = ReadFileBytes(home.Path() + "/.Tarvo/Screenshots/" + name + ".tga");
    return DecodeTarga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, L"screenshot");
}

bool IsBright(uint8_t r, uint8_t g, uint8_t b) { return r >= 200 && g >= 200 && b >= 200; }
// The ferax's haze: green over the indigo.
bool IsGreen(uint8_t r, uint8_t g, uint8_t b) { return g >= 30 && g >= r + 10 && g >= b; }

TEST(ParticleScene, TheCloudsAndBurstsShowAndTheRunIsTheSameWithoutThem)
{
    TARVO_REQUIRE_DISPLAY();
    CTempDir withHome, withoutHome;
    const HeadlessResult with = RunHeadless(withHome.Path(), kScene, false, {"--render"});
    const HeadlessResult without =
        RunHeadless(withoutHome.Path(), std::string("drawParticles 0\n") + kScene, false, {"--render"});
    ASSERT_EQ(with.m_Status, 0) << with.m_Out;
    ASSERT_EQ(without.m_Status, 0) << without.m_Out;
    ASSERT_EQ(with.States().size(), 2u) << with.m_Out;
    // Drawing the particles (which drops the sparks that leave the screen) changes nothing.
    EXPECT_EQ(with.States(), without.States());

    struct Shot {
        const char* name;
        bool (*feature)(uint8_t, uint8_t, uint8_t);
        int least; // pixels of the feature that the particles add at least
        const char* what;
    } shots[] = {
        {"biophobe", IsBright, 20, "the biophobe's sparks and the puff of the shot"},
        {"ferax", IsGreen, 40, "the ferax's haze"},
        {"ferax", IsBright, 4, "the spark of an absorption"},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.what);
        CSmartPtr<CImage> a = ReadShot(withHome, shot.name);
        CSmartPtr<CImage> b = ReadShot(withoutHome, shot.name);
        ASSERT_FALSE(a.IsNull());
        ASSERT_FALSE(b.IsNull());
        const int added = CountPixels(*a, shot.feature) - CountPixels(*b, shot.feature);
        std::printf("%s: %d pixels added, %d differ\n", shot.what, added, CountDifferentPixels(*a, *b));
        EXPECT_GE(added, shot.least);
        EXPECT_GT(CountDifferentPixels(*a, *b), 500);
    }
}

} // namespace
