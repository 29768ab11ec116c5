/*
 * Tests the main menu's zone map: where zone and level buttons lie, which state the player's
 * progress gives them, what a click queues and what the banner says. Progress goes into m_Stats
 * before Build, which lays out the buttons from it; Hover and Click then act as the mouse, and
 * Update moves time on in steps of 0.05 s. Zone homes are view positions counted from the bottom
 * left, while level homes are offsets from their zone.
 */
#include "UiTestSupport.h"

#include "console/Settings.h"
#include "progress/GameStats.h"
#include "ui/MainMenu.h"
#include "ui/UiDraw.h"

#include <cmath>

using namespace tarvo_test;

namespace {

class MainMenuTest : public CUiFixture {
protected:
    MainMenuTest() : m_Menu(new CMainMenu)
    {
        // With noise on, a button could drift away from the pointer, which Hover places only once.
        // The setting is global, so the destructor switches it on again for later tests.
        g_MenuNoiseEnabledVar.SetString(L"0"); // buttons rest at their homes
    }
    ~MainMenuTest() override { g_MenuNoiseEnabledVar.SetString(L"1"); }

    void Build()
    {
        m_Menu->Build(m_Controller, m_Stats);
        m_Menu->Activate();
        // One step runs before a test looks at anything, so time based checks start 0.05 s in.
        m_Menu->Update(0.05f);
    }
    // Rests the pointer on a button's centre (window coordinates) for a while.
    void Hover(const CMenuButtonBase& button, float seconds = 0.5f)
    {
        // The flip uses the fixture's default height of 720, so Hover and Click fit only views of
        // that height. The intro's centre at y 302.4 is cut to 302 and sent as 418.
        m_Menu->OnMouseMove(static_cast<int>(button.m_Centre[0]), 720 - static_cast<int>(button.m_Centre[1]));
        for (float t = 0.0f; t < seconds; t += 0.05f)
            m_Menu->Update(0.05f);
    }
    void Click()
    {
        // The click goes where the last Hover left the pointer. The menu keeps that position with
        // y upward, so it is flipped back for the window.
        const ControlInputState& in = m_Menu->GetInput();
        m_Menu->OnMouseButton(0, true, in.m_PointerX, 720 - in.m_PointerY);
        m_Menu->OnMouseButton(0, false, in.m_PointerX, 720 - in.m_PointerY);
    }
    void CompleteFinalZones()
    {
        for (int zone : {4, 5, 6, 12, 13, 14, 20})
            m_Stats.m_Zones[zone].m_Completed = 1;
        // A failed ASSERT leaves only this helper; the calling test would still run on.
        ASSERT_TRUE(m_Stats.AreFinalZonesCompleted());
    }

    CSmartPtr<CMainMenu> m_Menu;
};

TEST_F(MainMenuTest, TheMapIsLaidOutFromTheViewsShorterSide)
{
    // Worked numbers: the intro lies at 0.5 W and 0.42 H, and its size is 0.12 U cut to whole
    // pixels. At 1920 x 1080 that is 960, 453.6 and 129 (from 129.6). At 800 x 800, U is 600, so
    // the size is 72 while y still follows the full height: 336.
    struct Case {
        int w, h;
        float introX, introY;
        int size;
        int font;
    } cases[] = {
        {1920, 1080, 960.0f, 453.6f, 129, 7},  // U = 1080: font 7
        {2560, 1080, 1280.0f, 453.6f, 129, 7}, // wider than 16:9: the map stays centred
        {1280, 720, 640.0f, 302.4f, 86, 6},
        {800, 800, 400.0f, 336.0f, 72, 6}, // taller than 4:3: U = 0.75 W
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SetView(c.w, c.h);
        // Homes, sizes and fonts are settled by Build alone, so no activation or update is needed.
        // Buttons are looked up again after each rebuild.
        m_Menu->Build(m_Controller, m_Stats);
        const CZoneButton* intro = m_Menu->FindZoneButton(1);
        ASSERT_NE(intro, nullptr);
        EXPECT_NEAR(intro->m_Home[0], c.introX, 0.01f);
        EXPECT_NEAR(intro->m_Home[1], c.introY, 0.01f);
        EXPECT_EQ(intro->GetWidth(), c.size);
        EXPECT_EQ(intro->GetFont(), &UiFont(c.font));
        const CZoneButton* options = m_Menu->FindZoneButton(0);
        ASSERT_NE(options, nullptr);
        EXPECT_NEAR(options->m_Home[0], 0.913f * static_cast<float>(c.w), 0.01f);
    }
}

TEST_F(MainMenuTest, AFreshPlayerSeesTheIntroOpenAndEverythingElseLocked)
{
    Build();
    ASSERT_EQ(m_Menu->GetZoneButtons().size(), 15u) << "no endless zones before the final zones";
    for (const auto& zone : m_Menu->GetZoneButtons()) {
        const int expected = zone->m_ZoneIndex == 0 ? MBS_OPTIONS : zone->m_ZoneIndex == 1 ? MBS_OPEN : MBS_LOCKED;
        EXPECT_EQ(zone->m_State, expected) << zone->m_ZoneIndex;
    }
    for (const auto& level : m_Menu->GetLevelButtons()) {
        // Levels of zones that are not open keep the initial state instead of being marked locked.
        // In the intro only level 1 is open.
        const int expected = level->m_ZoneIndex != 1 ? MBS_INITIAL : level->m_LevelNumber == 1 ? MBS_OPEN : MBS_LOCKED;
        EXPECT_EQ(level->m_State, expected) << level->m_ZoneIndex << " " << level->m_LevelNumber;
    }
}

TEST_F(MainMenuTest, ClickingAnOpenZoneQueuesItsCommandAndALockedOneNothing)
{
    Build();
    Hover(*m_Menu->FindZoneButton(10));
    Click();
    EXPECT_EQ(Queued(), "");
    Hover(*m_Menu->FindZoneButton(1));
    Click();
    // The three spaces after the name are part of the command; a level command adds one more space
    // and the number.
    EXPECT_EQ(Queued(), "changeLevel intro   \n");
    // The banner names the zone and says it is open.
    Hover(*m_Menu->FindZoneButton(1));
    m_Menu->Draw(m_Renderer);
    const MenuBanner& banner = m_Menu->FindZoneButton(1)->m_Banner;
    EXPECT_EQ(banner.m_Line1Text.ToUtf8(), "Open: click to play");
    EXPECT_EQ(banner.m_Line2Text.ToUtf8(), "- First Steps -");
}

TEST_F(MainMenuTest, ALevelButtonOfAnOpenedZoneRunsOnlyItsOwnCommandAndNamesItsLevel)
{
    Build();
    CZoneButton& intro = *m_Menu->FindZoneButton(1);
    ASSERT_EQ(intro.m_Levels.size(), 2u);
    Hover(intro);
    EXPECT_FLOAT_EQ(intro.m_HoverScale, 1.15f);
    CLevelButton& first = *intro.m_Levels[0];
    EXPECT_FLOAT_EQ(first.Visibility(), 1.0f);
    // The zone is hovered first because its levels have to be fully visible before one is used.
    // The two overlap: the zone reaches 43 pixels left of its centre, and the level, 28 wide and
    // centred 44.8 to the left, ends 30.8 from it. A click must still run just one command.
    Hover(first, 0.3f);
    m_Menu->Draw(m_Renderer);
    m_Menu->Draw(m_Renderer); // the zone shows the number its level set in the frame before
    EXPECT_EQ(intro.m_Banner.m_Line2Text.ToUtf8(), "- First Steps 1 -");
    Click();
    EXPECT_EQ(Queued(), "changeLevel intro    1\n");
}

TEST_F(MainMenuTest, LevelsOfAZoneLieOnTheirTablesOffsets)
{
    Build();
    const float u = 720.0f;
    // Intro: two levels, spread 1.0, at (-+0.035 Wl, -0.045 Hl).
    const CZoneButton& intro = *m_Menu->FindZoneButton(1);
    // Across, offsets scale with the width: 0.035 * 1280 = 44.8. Upward they scale with the
    // height: -0.045 * 720 = -32.4, below the zone.
    EXPECT_NEAR(intro.m_Levels[0]->m_Home[0], -0.035f * 1280.0f, 0.01f);
    EXPECT_NEAR(intro.m_Levels[1]->m_Home[0], 0.035f * 1280.0f, 0.01f);
    EXPECT_NEAR(intro.m_Levels[1]->m_Home[1], -0.045f * u, 0.01f);
    EXPECT_EQ(intro.m_Levels[0]->GetWidth(), static_cast<int>(0.04f * u));
    // Four levels of tier 2 (zone 3), spread 0.85.
    const CZoneButton& tour = *m_Menu->FindZoneButton(3);
    ASSERT_EQ(tour.m_Levels.size(), 4u);
    // The spread shrinks both offsets: 0.012 * 0.85 * 1280 = 13.06 and -0.055 * 0.85 * 720 =
    // -33.66.
    EXPECT_NEAR(tour.m_Levels[2]->m_Home[0], 0.012f * 0.85f * 1280.0f, 0.01f);
    EXPECT_NEAR(tour.m_Levels[2]->m_Home[1], -0.055f * 0.85f * u, 0.01f);
}

TEST_F(MainMenuTest, EndlessZonesShowTheirLatestLevelsOnAnArcBelowThem)
{
    CompleteFinalZones();
    // The call is made for its effect, not its result: asking for level 5 is enough to make the
    // zone show five levels.
    m_Stats.GetLevelStats(7, 5); // five levels reached
    m_Stats.GetLevelStats(21, 5000);
    Build();
    // Seven endless zones join the 15 buttons of a fresh player.
    EXPECT_EQ(m_Menu->GetZoneButtons().size(), 22u);
    const CZoneButton& five = *m_Menu->FindZoneButton(7);
    ASSERT_EQ(five.m_Levels.size(), 5u);
    // An arc of 2 pi 5 / 12, centred straight below: the middle level is right under the zone.
    const float spread = 0.7f, r = 0.06f * spread * 720.0f;
    EXPECT_NEAR(five.m_Levels[2]->m_Home[0], 0.0f, 0.01f);
    EXPECT_NEAR(five.m_Levels[2]->m_Home[1], -r, 0.01f);
    // Half the arc is 75 degrees, so the first level sits at -90 - 75 = -165 degrees. With r =
    // 0.06 * 0.7 * 720 = 30.24 its x is about -29.2, to the left of the zone.
    const float theta = -6.28318f * 5.0f / 12.0f / 2.0f - 1.570795f;
    EXPECT_NEAR(five.m_Levels[0]->m_Home[0], r * std::cos(theta), 0.01f);
    EXPECT_EQ(five.m_Levels[4]->GetCommand().ToUtf8(), "changeLevel ambient4a 5");

    // Thousands of levels: the latest twelve are shown, numbered as they are.
    const CZoneButton& many = *m_Menu->FindZoneButton(21);
    ASSERT_EQ(static_cast<int>(many.m_Levels.size()), kMaxShownLevelButtons);
    // With twelve shown, the first is 5000 - 12 + 1 = 4989.
    EXPECT_EQ(many.m_Levels.front()->m_LevelNumber, 5000 - kMaxShownLevelButtons + 1);
    EXPECT_EQ(many.m_Levels.back()->GetCommand().ToUtf8(), "changeLevel smart4 5000");
}

TEST_F(MainMenuTest, ButtonsStayTenPixelsInsideTheView)
{
    g_MenuNoiseEnabledVar.SetString(L"1");
    g_MenuNoiseGainVar.SetString(L"100000"); // pushed far out by the noise
    Build();
    for (int i = 0; i < 20; ++i)
        m_Menu->Update(0.05f);
    // No update follows, so the buttons keep the positions the strong noise gave them while the
    // global gain is already back at its default.
    g_MenuNoiseGainVar.SetString(g_MenuNoiseGainVar.GetDefault());
    for (const auto& zone : m_Menu->GetZoneButtons()) {
        if (zone->m_ZoneIndex == 0)
            continue;
        EXPECT_GE(zone->GetX(), 10) << zone->m_ZoneIndex;
        EXPECT_GE(zone->GetY(), 10) << zone->m_ZoneIndex;
        // The margin is taken off the 1280 x 720 view: 1280 - 10 = 1270 and 720 - 10 = 710. The
        // options button, index 0, is left out of the check.
        EXPECT_LE(zone->GetRight(), 1270) << zone->m_ZoneIndex;
        EXPECT_LE(zone->GetTop(), 710) << zone->m_ZoneIndex;
    }
}

TEST_F(MainMenuTest, NewlyUnlockedZonesAnimateAndTheBannerSaysSo)
{
    m_Stats.RecordLevelWin(1, 1, true);
    m_Stats.RecordLevelWin(1, 2, true); // completes the intro: zone 2 opens
    ASSERT_TRUE(m_Stats.m_Zones[2].m_NewlyUnlocked);
    Build();
    const CZoneButton& next = *m_Menu->FindZoneButton(2);
    EXPECT_EQ(next.m_State, MBS_OPEN);
    EXPECT_EQ(m_Menu->FindZoneButton(1)->m_State, MBS_MASTERED);
    EXPECT_TRUE(m_Menu->IsAnimatingNewLevels());
    // With the step inside Build, 99 steps or 4.95 s have passed after this loop. The four steps
    // further down bring it to 5.15 s, past the end, so neither check depends on rounding at
    // exactly 5 s.
    for (int i = 0; i < 98; ++i) // 4.9 s of the 5
        m_Menu->Update(0.05f);
    EXPECT_TRUE(m_Menu->IsAnimatingNewLevels());
    EXPECT_GT(next.m_UnlockTimer, 0.0f);
    for (int i = 0; i < 4; ++i)
        m_Menu->Update(0.05f);
    EXPECT_FALSE(m_Menu->IsAnimatingNewLevels());
}

} // namespace
