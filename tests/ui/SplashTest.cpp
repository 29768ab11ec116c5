#include "app/Splash.h"

#include "UiTestSupport.h"
#include "console/KeyBindings.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "render/Batcher.h"
#include "render/Resources.h"

#include <gtest/gtest.h>

using namespace tarvo_test;

namespace {

// Runs the splash at 100 frames a second until it finishes; the seconds it took.
float RunToTheEnd(CSplashScreen& splash, float skipAt = -1.0f)
{
    float t = 0.0f;
    while (!splash.IsFinished() && t < 60.0f) {
        if (skipAt >= 0.0f && t >= skipAt - 1e-4f && t < skipAt + 0.005f)
            splash.Skip();
        splash.Advance(0.01f);
        t += 0.01f;
    }
    return t;
}

void AdvanceFor(CSplashScreen& splash, float seconds)
{
    for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i)
        splash.Advance(0.01f);
}

TEST(Splash, WithoutInputItLastsSixteenSecondsInItsBindingSet)
{
    CSplashScreen splash;
    EXPECT_TRUE(GetActiveBindingSets().Contains(L"splash"));
    EXPECT_FLOAT_EQ(splash.GetWorldLevel(), 0.0f);
    AdvanceFor(splash, 1.0f);
    EXPECT_NEAR(splash.GetWorldLevel(), 0.5f, 1e-3f); // the world fades in over two seconds
    EXPECT_NEAR(splash.GetLevel(), 0.25f, 1e-3f);     // half way in, squared
    AdvanceFor(splash, 4.0f);
    EXPECT_EQ(splash.GetPhase(), 1);
    EXPECT_FLOAT_EQ(splash.GetWorldLevel(), 1.0f);
    CSplashScreen whole;
    EXPECT_NEAR(RunToTheEnd(whole), 16.0f, 0.02f);
}

TEST(Splash, AKeyJumpsIntoTheFadeOutAtTheLevelReached)
{
    struct Case {
        float pressAt;
        int phase;
        float time; // m_Time right after the press is applied
    } cases[] = {
        {3.0f, 0, 1.0f}, // holding: the remaining second of fade-out, from full visibility
        {1.0f, 0, 0.5f}, // fading in at half: half a second of fade-out
    };
    for (const Case& c : cases) {
        CSplashScreen splash;
        AdvanceFor(splash, c.pressAt);
        splash.Skip();
        splash.Advance(0.0f);
        EXPECT_EQ(splash.GetPhase(), c.phase) << c.pressAt;
        EXPECT_NEAR(splash.GetTime(), c.time, 0.011f) << c.pressAt;
        EXPECT_FALSE(splash.IsSkipPending());
    }
}

TEST(Splash, AKeyDuringAFadeOutCarriesOverAndOneInTheFinalFadeDoesNothing)
{
    CSplashScreen splash;
    AdvanceFor(splash, 4.5f); // phase 0 fading out
    splash.Skip();
    splash.Advance(0.01f);
    EXPECT_TRUE(splash.IsSkipPending());
    while (splash.GetPhase() == 0)
        splash.Advance(0.01f);
    // Phase 1 started and jumped at once to its fade-out, from level 0: it ends next frame.
    EXPECT_EQ(splash.GetPhase(), 1);
    EXPECT_LT(splash.GetTime(), 0.01f);
    EXPECT_FALSE(splash.IsSkipPending());
    splash.Advance(0.01f);
    EXPECT_EQ(splash.GetPhase(), 2);
    EXPECT_TRUE(splash.IsInFinalFade());

    const float before = splash.GetTime();
    splash.Skip();
    splash.Advance(0.01f);
    EXPECT_NEAR(splash.GetTime(), before - 0.01f, 1e-4f);
}

TEST(Splash, TheMarksLieCentredTheMakersAsWideAsTheViewIsHigh)
{
    LoadStoreOnce();
    CRecordingRenderer renderer;
    CScopedFakeDevice device(1920, 1080, &renderer);
    CSplashScreen splash;
    auto quadOf = [&](ETexture id) {
        renderer.GetWorldBatcher().Clear();
        splash.Draw(renderer);
        const CBatcher& batcher = renderer.GetWorldBatcher();
        for (const auto* list : {&batcher.GetBatches(), &batcher.GetAdditiveBatches()})
            for (const RenderBatch* batch : *list)
                if (batch->texture == GetResources().GetTexture(id) && batch->count == 6)
                    return std::vector<float>{batch->vertices[0].x, batch->vertices[0].y, batch->vertices[2].x,
                                              batch->vertices[2].y};
        return std::vector<float>{};
    };
    AdvanceFor(splash, 3.0f); // the emblem, 256 pixels square in the middle
    EXPECT_EQ(quadOf(kTexStartEmblem), (std::vector<float>{832, 412, 1088, 668}));
    AdvanceFor(splash, 2.0f + 3.0f + 2.0f); // the mark, holding: 1080 x 270 at (420, 405)
    ASSERT_EQ(splash.GetPhase(), 1);
    EXPECT_EQ(quadOf(kTexMakerMark), (std::vector<float>{420, 405, 1500, 675}));
}

} // namespace
