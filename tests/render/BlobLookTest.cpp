// How each kind of blob looks at each size relative to the player: the lists, their opacity and
// size, the eye, the dot under the blob.
#include "render/BlobLook.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One expected list entry; the defaults stand for a list drawn at full opacity and full size.
struct Chosen {
    ELayerList list;
    float alpha = 1.0f;
    float size = 1.0f;
};

std::string Describe(const BlobLook& look)
{
    std::string out;
    char part[64];
    for (int i = 0; i < look.m_ListCount; ++i) {
        std::snprintf(part, sizeof part, "%s%d@%.3f/%.3f", i ? " " : "", look.m_Lists[i].m_List,
                      static_cast<double>(look.m_Lists[i].m_AlphaFactor), static_cast<double>(look.m_Lists[i].m_SizeFactor));
        out += part;
    }
    return out;
}

// Builds a real look through Add and describes that, so expected and actual values pass through
// the same formatting. No entries give an empty string.
std::string DescribeLists(const std::vector<Chosen>& lists)
{
    BlobLook look;
    for (const Chosen& c : lists)
        look.Add(c.list, c.alpha, c.size);
    return Describe(look);
}

// Owns a blob for one test case. Resetting it at both ends gives a known start and frees the
// brain, so tests need not clean up.
class CTestBlob {
public:
    CTestBlob() { m_Blob.Reset(5); }
    ~CTestBlob() { m_Blob.Reset(5); } // a brain held is deleted
    CBlob& Get() { return m_Blob; }
    // The flag and the pointer are set together, as a blob with a brain needs both. The blob takes
    // over the new brain. Call this once per blob, because a second call would overwrite the
    // pointer.
    void GiveBrain(int32_t type)
    {
        m_Blob.m_HasBrain = true;
        m_Blob.m_Brain = new CBlobBrain(type);
    }

private:
    CBlob m_Blob;
};

// Relative size picks the look: the smaller one up to 0.85, a blend of two between there and 1,
// the bigger one above 1. In the band the smaller look of a plain blob drops from full opacity
// through 0.8 at 0.925 to 0.3 at 1, so it is still visible when the other is complete.
TEST(BlobLook, ListsFollowTheKindAndTheSizeRelativeToThePlayer)
{
    using Setup = std::function<void(CTestBlob&)>;
    const Setup plain = [](CTestBlob&) {};
    // The type is captured by value because the setup runs later, when this call's parameter is
    // gone.
    const auto brain = [](int32_t type) { return Setup([type](CTestBlob& b) { b.GiveBrain(type); }); };
    struct Case {
        const char* what;
        Setup setup;
        bool player;
        // The blob's size divided by the player's, so 1 means equal.
        float rel;
        // Radius in pixels, which decides the sparkles: none at 12, half opacity at 18.5, full at
        // 30.
        float screenRadius;
        // Order counts, since the lists are compared as one string. A creature of unknown type
        // expects none at all.
        std::vector<Chosen> expected;
        // False for plain blobs and antimatter, and for the player at a relative size other than
        // 1, the preview case, which also loses its sparkles.
        bool rich;
    } cases[] = {
        // A plain blob crossing the band below the player's size: the smaller look fades into
        // the intermediate one, which grows to full size at the player's size.
        {"plain, smaller", plain, false, 0.5f, 12.0f, {{kListPlainSmaller}}, false},
        {"plain, band start", plain, false, 0.85f, 12.0f, {{kListPlainSmaller}}, false},
        {"plain, band middle", plain, false, 0.925f, 12.0f, {{kListPlainSmaller, 0.8f}, {kListPlainInter, 0.505625f, 0.5f}}, false},
        {"plain, the player's size", plain, false, 1.0f, 12.0f, {{kListPlainSmaller, 0.3f}, {kListPlainInter, 1.0f, 1.0f}}, false},
        {"plain, bigger", plain, false, 1.01f, 12.0f, {{kListPlainBigger}}, false},
        {"antimatter, smaller", [](CTestBlob& b) { b.Get().m_IsAntimatter = true; }, false, 0.5f, 12.0f, {{kListPlainBigger}}, false},
        {"plain with sparkles", plain, false, 0.5f, 30.0f, {{kListPlainSmaller}, {kListSparkle}}, false},
        {"plain, sparkles half in", plain, false, 0.5f, 18.5f, {{kListPlainSmaller}, {kListSparkle, 0.5f}}, false},
        {"plain, feeding", [](CTestBlob& b) { b.Get().m_GrowthGlow = 1.0f; }, false, 0.5f, 12.0f,
         {{kListPlainSmaller}, {kListFeedingGlow}, {kListFeedingSparkles, 0.25f}}, false},
        {"antimatter, feeding", [](CTestBlob& b) { b.Get().m_IsAntimatter = true; b.Get().m_GrowthGlow = 1.0f; }, false, 2.0f,
         12.0f, {{kListPlainBigger}, {kListFeedingGlow, 0.5f}, {kListFeedingSparkles, 0.125f}}, false},
        {"repulsor, smaller", [](CTestBlob& b) { b.Get().m_IsRepulsor = true; }, false, 0.5f, 12.0f,
         {{kListRepulsorSmaller}, {kListRepulsorSparkle}}, true},
        {"repulsor, band", [](CTestBlob& b) { b.Get().m_IsRepulsor = true; }, false, 0.925f, 12.0f,
         {{kListRepulsorSmaller, 0.8f}, {kListRepulsorBigger, 0.5f, 0.5f}, {kListRepulsorSparkle}}, true},
        {"target, bigger, large on screen", [](CTestBlob& b) { b.Get().m_IsTarget = true; }, false, 3.0f, 30.0f,
         {{kListTargetBigger}, {kListSparkle}}, true},
        {"a creature's prey looks like a target", [](CTestBlob& b) { b.Get().m_ClaimedBy = 2; }, false, 0.5f, 12.0f,
         {{kListTargetSmaller}}, true},
        {"attractor, band", [](CTestBlob& b) { b.Get().m_IsAttractor = true; }, false, 0.925f, 12.0f,
         {{kListAttractorSmaller, 0.8f}, {kListAttractorBigger, 0.5f, 0.5f}}, true},
        {"carrier, bigger", [](CTestBlob& b) { b.Get().m_IsCarrier = true; }, false, 2.0f, 12.0f, {{kListAttractorBigger}}, true},
        {"biophobe, band", brain(kBrainBiophobe), false, 0.925f, 12.0f,
         {{kListBiophobeSmaller, 0.8f}, {kListBiophobeInter, 0.5f, 0.5f}}, true},
        {"ovarium, smaller", brain(kBrainOvarium), false, 0.5f, 12.0f, {{kListOvariumSmaller}}, true},
        {"ovarium, bigger", brain(kBrainOvarium), false, 2.0f, 12.0f, {{kListOvariumBigger}}, true},
        {"nemocyte, bigger", brain(kBrainNemocyte), false, 2.0f, 12.0f, {{kListNemocyteBigger}}, true},
        {"ferax, smaller", brain(kBrainFerax), false, 0.5f, 12.0f, {{kListFeraxSmaller}, {kListSparkle}}, true},
        {"ferax, band", brain(kBrainFerax), false, 0.925f, 12.0f,
         {{kListFeraxSmaller, 0.8f}, {kListFeraxInter, 0.5f, 0.5f}, {kListSparkle}}, true},
        {"a creature of no known kind", brain(9), false, 0.5f, 12.0f, {}, true},
        {"the player", plain, true, 1.0f, 30.0f, {{kListPlayer}, {kListSparkle}}, true},
        {"the player in a preview", plain, true, 0.5f, 30.0f, {{kListPlayer}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new blob for each case, so that flags and brains from one setup cannot reach the next.
        CTestBlob blob;
        c.setup(blob);
        // Default settings have the sparkles and the feeding glow switched on.
        const BlobLook look = ChooseBlobLook(blob.Get(), c.player, c.rel, c.screenRadius, BlobLookSettings());
        EXPECT_EQ(Describe(look), DescribeLists(c.expected));
        EXPECT_EQ(look.m_Rich, c.rich);
    }
}

// The nemocyte changes its eye with relative size, the ferax has an eye drawn additively, and the
// ovarium has none.
TEST(BlobLook, CreaturesWithEyesLookAtTheirTarget)
{
    CTestBlob nemocyte, ferax, ovarium;
    nemocyte.GiveBrain(kBrainNemocyte);
    // The brain's spin must reach the look as an extra angle; an uncommon value shows that it was
    // really passed on.
    nemocyte.Get().m_Brain->m_SpinAngle = 33.0f;
    ferax.GiveBrain(kBrainFerax);
    ovarium.GiveBrain(kBrainOvarium);
    const BlobLookSettings settings;
    const BlobLook big = ChooseBlobLook(nemocyte.Get(), false, 2.0f, 12.0f, settings);
    EXPECT_EQ(big.m_Eye, kTexNemocyteSmallEye); // a narrow pupil on a dangerous one
    EXPECT_FALSE(big.m_EyeAdditive);
    EXPECT_EQ(big.m_ExtraAngle, 33.0f);
    EXPECT_EQ(ChooseBlobLook(nemocyte.Get(), false, 0.5f, 12.0f, settings).m_Eye, kTexNemocyteBigEye);
    EXPECT_TRUE(ChooseBlobLook(ferax.Get(), false, 0.5f, 12.0f, settings).m_EyeAdditive);
    // -1 means that no eye is drawn.
    EXPECT_EQ(ChooseBlobLook(ovarium.Get(), false, 0.5f, 12.0f, settings).m_Eye, -1);
}

TEST(BlobLook, SettingsSwitchSparklesAndTheFeedingGlowOff)
{
    CTestBlob blob;
    // Full glow here and a radius of 40 pixels below would bring in sparkles, glow and feeding
    // sparkles, so a single remaining list shows that both switches work.
    blob.Get().m_GrowthGlow = 1.0f;
    BlobLookSettings settings;
    settings.m_DrawSparkles = false;
    settings.m_DrawFeedingGlow = false;
    EXPECT_EQ(Describe(ChooseBlobLook(blob.Get(), false, 0.5f, 40.0f, settings)), DescribeLists({{kListPlainSmaller}}));
    // At 10 pixels no sparkle shows even when they are on.
    EXPECT_EQ(Describe(ChooseBlobLook(blob.Get(), false, 0.5f, 10.0f, BlobLookSettings())),
              DescribeLists({{kListPlainSmaller}, {kListFeedingGlow}, {kListFeedingSparkles, 0.25f}}));
}

// The player's radius on screen is not passed in; it follows from the blob's radius divided by its
// relative size, here 2.4 / 0.4 = 6 pixels.
TEST(BlobLook, SpecksFadeAsThePlayerShrinksOnScreen)
{
    CTestBlob blob;
    // The player 6 pixels in radius: a blob of 0.4 its size is drawn at 0.8^1.
    EXPECT_NEAR(ChooseBlobLook(blob.Get(), false, 0.4f, 2.4f, BlobLookSettings()).m_Fade, 0.8f, 1e-6f);
    // The player 12 pixels or more: no fading; and never below 0.2.
    EXPECT_EQ(ChooseBlobLook(blob.Get(), false, 0.4f, 4.8f, BlobLookSettings()).m_Fade, 1.0f);
    // The player would be 0.001 / 0.01 = 0.1 pixels in radius, far down the curve, so the lower
    // limit decides.
    EXPECT_EQ(ChooseBlobLook(blob.Get(), false, 0.01f, 0.001f, BlobLookSettings()).m_Fade, 0.2f);
    // Only plain blobs fade.
    blob.Get().m_IsTarget = true;
    // The same numbers gave a plain blob 0.8.
    EXPECT_EQ(ChooseBlobLook(blob.Get(), false, 0.4f, 2.4f, BlobLookSettings()).m_Fade, 1.0f);
}

// A plain blob gets a dot when it is tiny on screen, at 1 pixel but not at 3, while the rich kinds
// keep theirs even at 50. The last row has the player at 1.2 / 0.1 = 12 pixels, where the look
// itself does not fade, so its opacity of 0.6 comes from the small relative size.
TEST(BlobLook, TheDotShowsSmallBlobsInTheColourOfTheirKind)
{
    using Setup = std::function<void(CTestBlob&)>;
    struct Case {
        const char* what;
        Setup setup;
        bool player;
        float rel;
        float screenRadius;
        bool drawn;
        // Left at zero and not compared when no dot is expected.
        float rgba[4];
    } cases[] = {
        // A speck: with the player 2 pixels in radius it fades to 0.9^5.
        {"plain, smaller", [](CTestBlob&) {}, false, 0.5f, 1.0f, true, {0.6f, 0.3f, 1.0f, 0.59049f}},
        {"plain, bigger", [](CTestBlob&) {}, false, 2.0f, 1.0f, true, {1.0f, 0.0f, 0.1f, 1.0f}},
        {"plain, large on screen: no dot", [](CTestBlob&) {}, false, 0.5f, 3.0f, false, {}},
        {"antimatter", [](CTestBlob& b) { b.Get().m_IsAntimatter = true; }, false, 2.0f, 1.0f, true, {0.0f, 0.14f, 0.14f, 1.0f}},
        {"target", [](CTestBlob& b) { b.Get().m_IsTarget = true; }, false, 2.0f, 5.0f, true, {0.24f, 0.37f, 0.64f, 1.0f}},
        {"creature", [](CTestBlob& b) { b.GiveBrain(kBrainOvarium); }, false, 2.0f, 5.0f, true, {0.2f, 0.6f, 0.1f, 1.0f}},
        {"attractor, smaller, large on screen", [](CTestBlob& b) { b.Get().m_IsAttractor = true; }, false, 0.5f, 50.0f, true,
         {0.0f, 0.24f, 0.75f, 1.0f}},
        {"attractor, bigger", [](CTestBlob& b) { b.Get().m_IsAttractor = true; }, false, 2.0f, 5.0f, true, {1.0f, 0.0f, 0.1f, 1.0f}},
        // Rich blobs with no colour of their own glow cyan, as the player does, unless bigger.
        {"repulsor, smaller", [](CTestBlob& b) { b.Get().m_IsRepulsor = true; }, false, 0.5f, 50.0f, true, {0.4f, 0.8f, 1.0f, 0.4f}},
        {"repulsor, bigger", [](CTestBlob& b) { b.Get().m_IsRepulsor = true; }, false, 2.0f, 50.0f, true, {1.0f, 0.0f, 0.1f, 1.0f}},
        {"prey", [](CTestBlob& b) { b.Get().m_ClaimedBy = 3; }, false, 0.5f, 5.0f, true, {0.4f, 0.8f, 1.0f, 0.4f}},
        {"the player", [](CTestBlob&) {}, true, 1.0f, 5.0f, true, {0.4f, 0.8f, 1.0f, 0.4f}},
        // A tiny plain blob's dot fades with it.
        {"plain, a tenth of the player", [](CTestBlob&) {}, false, 0.1f, 1.2f, true, {0.6f, 0.3f, 1.0f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestBlob blob;
        // Set before the setup runs, so that a case could still change it.
        blob.Get().m_Radius = 10.0f;
        c.setup(blob);
        // The look comes first because the dot is chosen from it as well: the faded opacity of
        // 0.59049 in the first row is the look's fade.
        BlobLook look = ChooseBlobLook(blob.Get(), c.player, c.rel, c.screenRadius, BlobLookSettings());
        const BlobDot dot = ChooseBlobDot(blob.Get(), c.player, c.rel, c.screenRadius, 0.5f, 1.3f, 1.0f, look);
        // Stops the test on a mismatch, since colours mean nothing if the dot's presence is wrong.
        ASSERT_EQ(dot.m_Draw, c.drawn);
        if (!c.drawn)
            continue;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(dot.m_Color[i], c.rgba[i], 1e-5f) << i;
    }
}

// The half size is the larger of the blob's own extent and a minimum in pixels, which is divided
// by the zoom to get world units.
TEST(BlobLook, TheDotIsNeverSmallerThanItsPixelsAndCoversGravityBodies)
{
    CTestBlob blob;
    blob.Get().m_Radius = 1.0f;
    BlobLook look = ChooseBlobLook(blob.Get(), false, 0.5f, 0.5f, BlobLookSettings());
    // 2 pixels at zoom 0.5 for a plain blob, 10 for a rich one, times the disc's scale.
    EXPECT_FLOAT_EQ(ChooseBlobDot(blob.Get(), false, 0.5f, 0.5f, 0.5f, 1.3f, 1.0f, look).m_HalfSize, 1.3f * 2.0f / 0.5f);
    blob.Get().m_IsAttractor = true;
    blob.Get().m_Radius = 100.0f;
    // The look is chosen again after each change of kind, because the dot must be given the look
    // that belongs to the blob as it now is.
    look = ChooseBlobLook(blob.Get(), false, 0.5f, 50.0f, BlobLookSettings());
    // The minimum for a rich blob, 10 / 0.5 = 20 units, is below the radius of 100, so the body
    // decides. An attractor's dot reaches 1.15 times the radius: 149.5 with the disc's scale.
    EXPECT_FLOAT_EQ(ChooseBlobDot(blob.Get(), false, 0.5f, 50.0f, 0.5f, 1.3f, 1.0f, look).m_HalfSize, 1.3f * 100.0f * 1.15f);
    // Cleared so that the blob is a repulsor and nothing else in the last check.
    blob.Get().m_IsAttractor = false;
    blob.Get().m_IsRepulsor = true;
    look = ChooseBlobLook(blob.Get(), false, 0.5f, 50.0f, BlobLookSettings());
    // A repulsor's dot reaches further, 1.5 times the radius, which gives 195.
    EXPECT_FLOAT_EQ(ChooseBlobDot(blob.Get(), false, 0.5f, 50.0f, 0.5f, 1.3f, 1.0f, look).m_HalfSize, 1.3f * 100.0f * 1.5f);
}

} // namespace
