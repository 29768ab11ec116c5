// What the heads-up display shows: the two gauges' numbers, the goal line and the messages at
// the end of a level.
#include "console/Localization.h"
#include "core/Math.h"
#include "render/HudLayout.h"
#include "sim/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Hud, TheTimeWarpGaugeFollowsTheDilationWithinItsLimits)
{
    struct Case {
        // Above 1 the value is 0.5 + 0.5 * (dilation - 1) / (maxDilation - 1): 3 of 5 gives 0.75.
        // Below 1 the same is done downwards with the reciprocal: 0.5 is a slowdown of 2, (2 - 1)
        // / (3.5 - 1) = 0.4, so 0.5 - 0.2 = 0.3.
        float dilation, maxSlowdown, maxDilation;
        bool shown;
        // The centre is 0.103 + 0.794 * value, so 0.75 gives 0.6985. Low and high lie 0.05 to
        // either side but stay within 0.103 and 0.897, which is why the marker is cut off at both
        // extremes.
        float low, centre, high, value;
    } cases[] = {
        {1.0f, 3.5f, 5.0f, false, 0.5f, 0.5f, 0.5f, 0.5f},
        {1.0005f, 3.5f, 5.0f, false, 0.5f, 0.5f, 0.5f, 0.5f},
        {5.0f, 3.5f, 5.0f, true, 0.847f, 0.897f, 0.897f, 1.0f},  // the fastest
        {3.0f, 3.5f, 5.0f, true, 0.6485f, 0.6985f, 0.7485f, 0.75f},
        {1.0f / 3.5f, 3.5f, 5.0f, true, 0.103f, 0.103f, 0.153f, 0.0f}, // the slowest
        {0.5f, 3.5f, 5.0f, true, 0.2912f, 0.3412f, 0.3912f, 0.3f},
        // Limits that leave no room count as reached, never as 0/0.
        {2.0f, 3.5f, 1.0f, true, 0.847f, 0.897f, 0.897f, 1.0f},
        {0.5f, 1.0f, 5.0f, true, 0.103f, 0.103f, 0.153f, 0.0f},
        {0.0f, 3.5f, 5.0f, true, 0.103f, 0.103f, 0.153f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dilation);
        const TimeWarpGauge g = ComputeTimeWarpGauge(c.dilation, c.maxSlowdown, c.maxDilation);
        ASSERT_EQ(g.m_Show, c.shown);
        // At or very near normal speed the gauge is hidden, and its positions are then left
        // unchecked.
        if (!c.shown)
            continue;
        EXPECT_NEAR(g.m_Low, c.low, 1e-4f);
        EXPECT_NEAR(g.m_Centre, c.centre, 1e-4f);
        EXPECT_NEAR(g.m_High, c.high, 1e-4f);
        EXPECT_NEAR(g.m_Value, c.value, 1e-4f);
    }
}

TEST(Hud, TheSizeGoalShowsFourthRootsOfSharesAndNothingWithoutMass)
{
    // The arguments are the total, the player's mass now, the mass before and the goal. The player
    // has 10 / 160 = 1/16, whose fourth root is 0.5, so small shares remain visible on the gauge.
    const SizeGoalPositions p = ComputeSizeGoal(160.0f, 10.0f, 2.5f, 80.0f);
    ASSERT_TRUE(p.m_Show);
    EXPECT_FLOAT_EQ(p.m_Player, 0.5f);
    EXPECT_FLOAT_EQ(p.m_Before, std::pow(2.5f / 160.0f, 0.25f));
    EXPECT_FLOAT_EQ(p.m_Goal, std::pow(0.5f, 0.25f));
    // A total of zero, below zero or not a number gives no usable share, so the gauge is not
    // shown.
    for (float total : {0.0f, -1.0f, std::nanf("")})
        EXPECT_FALSE(ComputeSizeGoal(total, 10.0f, 10.0f, 10.0f).m_Show) << total;
    // Shares beyond the whole or below nothing stay on the gauge.
    const SizeGoalPositions q = ComputeSizeGoal(10.0f, 20.0f, -5.0f, std::nanf(""));
    // 20 of 10 is twice the whole and is held at 1; the negative share and the one that is not a
    // number both end at 0.
    EXPECT_EQ(q.m_Player, 1.0f);
    EXPECT_EQ(q.m_Before, 0.0f);
    EXPECT_EQ(q.m_Goal, 0.0f);
}

TEST(Hud, TheSoundtrackIsCreditedForSixteenSecondsThenFadesUnlessTheHudShows)
{
    struct Case {
        // Full strength is 0.6. At 18 seconds the credit is halfway from 16 to 20, so 0.3 is left.
        // With the HUD fully shown it stays at 0.6 however long the track has played. Forced
        // hiding removes the timed credit, but a HUD at 0.5 still brings it to 0.3.
        float hud, played;
        bool forcedHidden;
        float alpha;
    } cases[] = {
        {0.0f, 5.0f, false, 0.6f},  {0.0f, 18.0f, false, 0.3f}, {0.0f, 20.0f, false, 0.0f},
        {0.0f, 40.0f, false, 0.0f}, {1.0f, 40.0f, false, 0.6f}, {0.0f, 5.0f, true, 0.0f},
        {0.5f, 5.0f, true, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SoundtrackCreditAlpha(c.hud, c.played, c.forcedHidden), c.alpha, 1e-6f)
            << c.hud << " " << c.played << " " << c.forcedHidden;
}

class HudTexts : public ::testing::Test {
protected:
    HudTexts()
    {
        SetLocalizedText(L"Test_Goal", L"Absorb the marked motes");
        m_World->m_Zone = 3;
    }
    // The text table is shared by the whole program, so it is emptied for the tests that follow.
    ~HudTexts() override { ClearLocalizedTexts(); }

    // Reduces the messages to their keys in order, as UTF-8 so that a failed comparison prints
    // readably. Colours are left out and are checked separately.
    std::vector<std::string> Keys(float hud = 1.0f, bool drawHud = true, bool drawOrbit = false) const
    {
        std::vector<std::string> keys;
        for (const HudText& t : EndOfLevelTexts(*m_World, hud, drawHud, drawOrbit))
            keys.push_back(CWideString(t.m_Key).ToUtf8());
        return keys;
    }
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
};

TEST_F(HudTexts, TheGoalLineCountsTheGoalObjects)
{
    // The level's name doubles as the key of its goal text.
    m_World->m_LevelName = L"Test_Goal";
    // No goal objects have been set yet, so no counter is added.
    EXPECT_EQ(GoalLineText(*m_World), CWideString(L"Absorb the marked motes"));
    m_World->m_GoalObjectsAtStart = 12;
    m_World->m_GoalObjectsLeft = 5;
    // The first number is what has been absorbed, 12 - 5 = 7, not what is left.
    EXPECT_EQ(GoalLineText(*m_World), CWideString(L"Absorb the marked motes [7 / 12]"));
    // A goal text holding a format's percent signs is shown as it is.
    SetLocalizedText(L"Test_Goal", L"Grow %s%d%%");
    EXPECT_EQ(GoalLineText(*m_World), CWideString(L"Grow %s%d%% [7 / 12]"));
    m_World->m_LevelName = CWideString();
    // Without a level name the whole line is empty, even though the goal counts are still set.
    EXPECT_TRUE(GoalLineText(*m_World).IsEmpty());
}

TEST_F(HudTexts, TheEndOfALevelSaysHowItWentAndWhatToPress)
{
    using Setup = std::function<void(CDavodavuva&)>;
    struct Case {
        const char* what;
        // Changes a fresh world into the situation under test; what it leaves alone keeps its
        // default or the zone set in the loop.
        Setup setup;
        std::vector<std::string> keys;
    } cases[] = {
        {"in play", [](CDavodavuva&) {}, {}},
        {"hopeless", [](CDavodavuva& w) { w.m_HopelessTime = 0.5f; }, {"DoesntLookGoodE", "PressGToGiveUpAndTryAgain"}},
        {"hopeless, by touch", [](CDavodavuva& w) { w.m_HopelessTime = 2.0f; w.m_MultiTouch = true; },
         {"DoesntLookGoodE", "GiveUpAndTryAgainTouch"}},
        {"a level won", [](CDavodavuva& w) { w.m_Won = w.m_Finished = true; }, {"LevelComplete", "PressSpaceToProceedE"}},
        {"a level won by majority, with a tip",
         [](CDavodavuva& w) { w.m_Won = w.m_Finished = w.m_WonByMajority = true; w.m_WinTip = L"Tip_X"; },
         {"GoodEnoughExclaimation", "LevelComplete", "Tip_X", "PressSpaceToProceedE"}},
        {"the ring reached", [](CDavodavuva& w) { w.m_Won = w.m_Finished = true; w.m_GoalFlags = kGoalExit; },
         {"GreatExclaimation", "PressSpaceToProceedE"}},
        {"a zone finished that opens new ones",
         [](CDavodavuva& w) {
             // Finishing a zone replaces the message for a finished level, and the milestone adds
             // the line about new levels. With a next zone set, the prompt speaks of going on to
             // it.
             w.m_Won = w.m_Finished = w.m_LastLevelOfZone = w.m_ZonePairMilestone = true;
             w.m_NextZone = 4;
         },
         {"ZoneComplete", "NewLevelsUnlocked", "PressSpaceToContinueToTheNextZoneE"}},
        {"the last zone finished, by touch",
         [](CDavodavuva& w) { w.m_Won = w.m_Finished = w.m_LastLevelOfZone = w.m_MultiTouch = true; },
         {"ZoneComplete", "DoubleTouchToContinueE"}},
        {"lost", [](CDavodavuva& w) { w.m_PlayerDead = w.m_Finished = true; },
         {"RandomLevelTip", "LifeformTerminated", "PressSpaceToRetryE"}},
        {"lost with a tip", [](CDavodavuva& w) { w.m_PlayerDead = w.m_Finished = true; w.m_DeathTip = L"Tip_Y"; },
         {"RandomLevelTip", "LifeformTerminated", "Tip_Y", "PressSpaceToRetryE"}},
        {"lost in the introduction, by touch",
         [](CDavodavuva& w) { w.m_PlayerDead = w.m_Finished = w.m_MultiTouch = true; w.m_Zone = 1; },
         {"LifeformTerminated", "DoubleTouchToRetryE"}},
        {"lost where the orbits tell the tip",
         [](CDavodavuva& w) { w.m_PlayerDead = w.m_Finished = w.m_HideDeathTipWithOrbits = true; w.m_DeathTip = L"Tip_Y"; },
         {"RandomLevelTip", "LifeformTerminated", "PressSpaceToRetryE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps the flags of one ending out of the next. The zone is set
        // again because the fixture's value went with the old world; zone 1 would drop the random
        // tip.
        m_World = std::make_unique<CDavodavuva>();
        m_World->m_Zone = 3;
        c.setup(*m_World);
        // Orbits are on in every case, so a death tip disappears just where the world asks for
        // that: "lost with a tip" keeps its Tip_Y, while the last case loses it.
        EXPECT_EQ(Keys(1.0f, true, true), c.keys);
    }
}

TEST_F(HudTexts, TheMessagesFadeWithTheHudOrTheWorldsOwnFade)
{
    m_World->m_Won = m_World->m_Finished = true;
    EXPECT_TRUE(Keys(0.0f).empty()) << "a hidden HUD hides the win";
    // The world's own fade shows the messages even with the HUD at 0 and switched off.
    m_World->m_EndFadeAlpha = 0.5f;
    const std::vector<HudText> texts = EndOfLevelTexts(*m_World, 0.0f, false, false);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[0].m_Color[3], 0.5f);
    // The second text, the prompt, has 0.6 of the first one's strength: 0.6 * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(texts[1].m_Color[3], 0.3f);
    // Hopeless fades in over its first second.
    m_World = std::make_unique<CDavodavuva>();
    m_World->m_HopelessTime = 0.01f;
    // At 0.01 seconds the message is still so faint that it is left out altogether.
    EXPECT_TRUE(Keys().empty());
    m_World->m_HopelessTime = 0.5f;
    // Half a second into the fade gives 0.5, and the HUD's own 0.5 halves that to 0.25.
    EXPECT_FLOAT_EQ(EndOfLevelTexts(*m_World, 0.5f, true, false)[0].m_Color[3], 0.25f);
}

} // namespace
