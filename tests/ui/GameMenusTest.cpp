/*
 * Tests the menu pages and the achievement displays against a live game: row geometry, the
 * commands behind rows, settings shown on rows and sliders, page switching, and the achievements
 * screen and popup. The fixture creates the menus without building them, so tests that look at
 * pages call Build first. Input goes in as clicks, commands or setting changes, and results come
 * back through the controller's text buffer, the settings, the recorded gains and the recorded
 * drawing. Window y runs downward while control y runs upward, hence the 720 minus y in the
 * clicks.
 */
#include "UiTestSupport.h"

#include "console/KeyBindings.h"
#include "console/Settings.h"
#include "progress/Achievements.h"
#include "render/Batcher.h"
#include "sim/World.h"
#include "ui/AchievementPanel.h"
#include "ui/AchievementsScreen.h"
#include "ui/GameAchievements.h"
#include "ui/GameMenus.h"
#include "ui/UiDraw.h"

#include <algorithm>
#include <set>

using namespace tarvo_test;

namespace {

// Gains as the sound system would receive them.
class CGainSound : public CRecordingSound {
public:
    // Gains are appended rather than overwritten, so back() is the latest one and a clear() sets
    // aside those from earlier steps.
    void SetMusicGain(float gain) override { m_Music.push_back(gain); }
    void SetEffectsGain(float gain) override { m_Effects.push_back(gain); }
    std::vector<float> m_Music, m_Effects;
};

class GameMenusTest : public CUiFixture {
protected:
    GameMenusTest() : m_Achievements(*m_Game)
    {
        m_Game->SetSound(&m_GainSound);
        m_Achievements.Register();
        // The menus are handed the achievement database, so registration comes first. Declaring
        // m_Menus after m_Achievements also keeps the database alive for as long as the menus
        // exist.
        m_Menus = std::make_unique<CGameMenus>(*m_Game, m_Achievements.DB());
    }
    ~GameMenusTest() override
    {
        // The menus go before the settings are restored, so no slider is left to follow the
        // restored gains. The game then gets the base fixture's sound back, because m_GainSound is
        // destroyed before the game is.
        m_Menus.reset();
        m_Game->SetSound(&m_Sound);
        for (CConsoleVar* v : {&g_SsEffectsGainVar, &g_SsMusicGainVar, &g_VsyncVar})
            v->SetString(v->GetDefault(), false);
    }
    void Build() { m_Menus->Build(m_Controller); }
    // Every control of every page.
    std::vector<CControlBase*> AllControls() const
    {
        std::vector<CControlBase*> all;
        // Menu modes count from 1 up to and including kPageCount; mode 0 has no page and yields
        // null.
        for (int mode = 1; mode <= CGameMenus::kPageCount; ++mode) {
            const CSmartPtr<CControlPage> page = m_Menus->GetMenuPage(mode);
            for (int i = 0; i < page->GetControlCount(); ++i)
                all.push_back(page->GetControl(i));
        }
        return all;
    }

    CGainSound m_GainSound;
    CGameAchievements m_Achievements;
    std::unique_ptr<CGameMenus> m_Menus;
};

TEST(MenuLayout, RowsAndColumnFollowTheViewSize)
{
    // Worked from the first case: the column is (1280 - 380) / 2 = 450 and the row height 720 / 20
    // = 36. Rows lie one pixel further apart than they are high, so row 3 is at 428 - 3 * 37 =
    // 317. Negative rows lie above row 0: row -1 is at 428 + 37 = 465.
    struct Case {
        int w, h, x, b;
        std::vector<std::pair<int, int>> rows; // k, y
    } cases[] = {
        {1280, 720, 450, 36, {{-1, 465}, {0, 428}, {3, 317}, {7, 169}, {8, 132}}},
        {800, 600, 210, 30, {{-2, 419}, {0, 357}, {11, 16}}},
        {1280, 0, 450, 1, {{0, 0}}}, // a view 0 pixels high counts as 1
    };
    for (const Case& c : cases) {
        const MenuLayout l = MenuLayout::ForView(c.w, c.h);
        EXPECT_EQ(l.m_ColumnX, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(l.m_RowHeight, c.b) << c.w << "x" << c.h;
        for (const auto& [k, y] : c.rows)
            EXPECT_EQ(l.RowY(k), y) << c.w << "x" << c.h << " row " << k;
    }
}

TEST_F(GameMenusTest, EveryPageIsBuiltWithEnglishTextsAndRowsThatQueueTheirCommands)
{
    Build();
    std::set<std::string> commands;
    for (CControlBase* control : AllControls()) {
        for (const CWideString* text : {&control->GetText(), &control->GetTooltip()})
            EXPECT_FALSE(text->Contains(L"<?")) << text->ToUtf8();
        // Controls that are not command regions, such as sliders, fail the cast and add no
        // command.
        if (auto* region = dynamic_cast<CExecRegion*>(control))
            commands.insert(region->GetCommand().ToUtf8());
    }
    // The commands sit in a set, so a count of 1 means that at least one row queues the command,
    // not that exactly one does.
    for (const char* command : {"setMenuMode sounds", "gotoAchievements", "exitApp", "togglePause", "restartLevel",
                                "goToMainMenu 0", "setMenuMode exit", "toggle drawHUD", "cycleLOD", "gotoPauseMenu"})
        EXPECT_EQ(commands.count(command), 1u) << command;

    // The exit page: "Quit" on row 2 at (450, 0.495 H - 2), "Stay" on row 4.
    m_Menus->SetMenuPage(kMenuExit, false);
    CControlSet& set = m_Menus->GetGameMenu();
    set.Update(1.0f);
    // The click lands 366 pixels from the bottom. Row 2 starts at 428 - 2 * 37 = 354 and is 36
    // high, so it is hit 12 pixels above its lower edge; x 640 is the middle of the column.
    ClickAt(set, 640, 720 - 356 - 10);
    EXPECT_EQ(Queued(), "exitApp\n");
}

TEST_F(GameMenusTest, SettingRowsFollowTheirSettingsAtOnce)
{
    Build();
    EXPECT_EQ(m_Menus->GetRow(EMenuRow::kDrawHud)->GetText().ToUtf8(), "Gauges and goals: shown");
    Run(L"toggle drawHUD");
    EXPECT_EQ(m_Menus->GetRow(EMenuRow::kDrawHud)->GetText().ToUtf8(), "Gauges and goals: hidden");
    g_RenderLODVar.SetInt(1); // the game's own callback tells the menus
    // Unlike the toggles run as commands, this change is made directly on the setting, so the test
    // asks for the new row text itself.
    m_Menus->RefreshRow(EMenuRow::kDetail);
    EXPECT_EQ(m_Menus->GetRow(EMenuRow::kDetail)->GetText().ToUtf8(), "Detail: medium");
    Run(L"toggle mouseOnly");
    EXPECT_EQ(m_Menus->GetRow(EMenuRow::kMouseOnly)->GetText().ToUtf8(), "Mouse only: on");
    // A level without a name of its own yields the name for unknown detail.
    EXPECT_EQ(GetDetailLevelName(7), std::wstring(L"Menu_RenderingDetailUnknown"));
}

TEST_F(GameMenusTest, VolumeSlidersSnapToTicksAndWriteTheSettingOnlyWhenMoved)
{
    g_SsEffectsGainVar.SetFloat(0.37f);
    Build();
    // The slider shows the nearest tick, 0.4, while the setting keeps the 0.37 it was given.
    EXPECT_FLOAT_EQ(m_Menus->GetEffectsSlider()->GetValue(), 0.4f);
    EXPECT_FLOAT_EQ(g_SsEffectsGainVar.GetFloat(), 0.37f) << "building changes no setting";

    // Set by command: the slider follows, snaps, and writes the snapped value back once.
    m_GainSound.m_Effects.clear();
    Run(L"ss_EffectsGain 0.37");
    EXPECT_FLOAT_EQ(g_SsEffectsGainVar.GetFloat(), 0.4f);
    // Only the last gain counts here, so the sound may receive 0.37 before the snapped 0.4 is
    // written back.
    EXPECT_FLOAT_EQ(m_GainSound.m_Effects.back(), 0.4f);

    // A click on the music slider at 70 % of its width.
    m_Menus->SetMenuPage(kMenuSounds, false);
    CControlSet& set = m_Menus->GetGameMenu();
    set.Update(1.0f);
    const CControlSlider& music = *m_Menus->GetMusicSlider();
    // The y flips to 4 pixels above the slider's lower edge, which keeps the click inside it.
    ClickAt(set, music.GetX() + 200, 720 - music.GetY() - 4);
    EXPECT_FLOAT_EQ(g_SsMusicGainVar.GetFloat(), 0.7f);
    EXPECT_FLOAT_EQ(m_GainSound.m_Music.back(), 0.7f);
}

TEST_F(GameMenusTest, TheEffectsSliderSoundsAtMostTwiceASecondAndOnlyWithAListener)
{
    Build();
    CControlSlider& effects = *m_Menus->GetEffectsSlider();
    std::vector<int> heard;
    m_World->m_EventCallback = nullptr;
    // Times are in microseconds, and the steps are chosen around the half second limit. The change
    // to 0.3 comes 0.6 s after the one before and sounds; 0.4 follows after 0.2 s and is silent;
    // 0.5 comes 0.6 s after the last sound and is heard again. A silent change must not restart
    // the wait, or the last one, only 0.4 s later, would be silent too.
    m_Clock.Advance(600000);
    effects.SetValue(0.2f); // no listener yet: nothing to call, nothing breaks
    m_World->m_EventCallback = [&](int event, float, float) { heard.push_back(event); };
    m_Clock.Advance(600000);
    effects.SetValue(0.3f);
    m_Clock.Advance(200000);
    effects.SetValue(0.4f);
    m_Clock.Advance(400000);
    effects.SetValue(0.5f);
    EXPECT_EQ(heard, (std::vector<int>{kEventWallHit, kEventWallHit}));
}

TEST_F(GameMenusTest, PagesSwitchWithTheirBindingSetsAndARebuildKeepsThePageOnScreen)
{
    Build();
    m_Menus->SetMenuPage(kMenuVisuals, false);
    EXPECT_TRUE(m_Menus->GetGameMenu().IsActive());
    EXPECT_TRUE(GetActiveBindingSets().Contains(L"visuals"));
    m_Menus->SetMenuPage(kMenuSounds, false);
    EXPECT_FALSE(GetActiveBindingSets().Contains(L"visuals"));
    EXPECT_FALSE(m_Menus->GetMenuPage(kMenuVisuals)->IsShown());
    EXPECT_TRUE(m_Menus->GetMenuPage(kMenuSounds)->IsShown());
    Build(); // a new window
    // The page is fetched anew after the rebuild instead of being kept in a variable across it.
    EXPECT_TRUE(m_Menus->GetMenuPage(kMenuSounds)->IsShown());
    m_Menus->SetMenuPage(42, true); // no page: the menus close
    EXPECT_FALSE(m_Menus->GetGameMenu().IsActive());
    EXPECT_FALSE(m_Menus->GetMenuPage(kMenuSounds)->IsShown());
    EXPECT_FALSE(GetActiveBindingSets().Contains(L"sounds"));
    EXPECT_FALSE(m_Menus->GetMenuPage(0));
}

TEST_F(GameMenusTest, TheAchievementsScreenHidesTheMasterRowsUntilTheGameIsComplete)
{
    SetView(800, 600);
    // At the smallest window: the index 5 panel at 240, the first master panel at 162.
    EXPECT_EQ(AchievementPanelPlace(kAchievementLayout[6], 800, 600).m_Y, 240);
    EXPECT_EQ(AchievementPanelPlace(kAchievementLayout[7], 800, 600).m_Y, 162);
    EXPECT_EQ(AchievementPanelPlace(kAchievementLayout[4], 800, 600).m_Y, 312);
    EXPECT_EQ(AchievementPanelPlace(kAchievementLayout[4], 800, 600).m_X, 0) << "half the view wide, centred";
    EXPECT_EQ(CAchievementsScreen::SeparatorY(800, 600), 231);

    // Drawn hidden, the four master rows show a large question mark for their status; once
    // the game is complete, their own state.
    CAchievementsScreen screen(m_Achievements.DB());
    // Both records are emptied first, so a result covers a single draw. Only glyphs of font 7 are
    // read back, which leaves out question marks in texts of other fonts.
    auto hiddenIcons = [&] {
        m_Renderer.ClearRecord();
        m_Renderer.GetScreenBatcher().Clear();
        screen.Draw(m_Renderer, ControlInputState(), 1.0f);
        const std::wstring marks = PendingText(7);
        return static_cast<int>(std::count(marks.begin(), marks.end(), L'?'));
    };
    EXPECT_EQ(hiddenIcons(), 4);
    EXPECT_EQ(m_Renderer.Count("DrawLine 250 231 550 231"), 1);
    // Position 5 is the achievement whose panel was placed at 240 above, just over the separator;
    // unlocking it completes the game.
    m_Achievements.Unlock(5);
    EXPECT_EQ(hiddenIcons(), 0);
}

TEST_F(GameMenusTest, AnEarnedAchievementSlidesInAndAClickOnItOpensTheScreenOnce)
{
    m_Achievements.Unlock(0);
    // The pointer checks below need the panel at its resting place, so the slide-in gets a full
    // second to run.
    m_Achievements.UpdateNotifications(0.01f);
    m_Achievements.UpdateNotifications(1.0f);
    // The notification: 480 x 60 at (760, 620) on a 1280 x 720 view; the pointer in window
    // coordinates.
    m_Game->OnPointerMove(900, 720 - 650);
    m_Achievements.OnNotificationHover(true);
    EXPECT_TRUE(m_Achievements.DB().IsHovered());
    EXPECT_TRUE(m_Achievements.OnNotificationPress());
    EXPECT_EQ(Queued(), "setMenuMode achievements\n");
    // This point flips to y 620, level with the panel, but x 100 is left of its edge at 760, so
    // the press misses.
    m_Game->OnPointerMove(100, 100);
    EXPECT_FALSE(m_Achievements.OnNotificationPress());
    // Reading the buffer does not empty it: a second queued command would show up as a second
    // line.
    EXPECT_EQ(Queued(), "setMenuMode achievements\n");

    // Drawn as a popup: the achievement's name and its completion text.
    m_Renderer.GetScreenBatcher().Clear();
    m_Achievements.DrawNotification(m_Renderer);
    EXPECT_FALSE(m_Renderer.GetScreenBatcher().GetBatches().empty());
    // While the screen is open, nothing is drawn or clickable.
    m_Renderer.GetScreenBatcher().Clear();
    m_Renderer.ClearRecord();
    Flags().m_MenuMode = kMenuAchievements;
    m_Achievements.DrawNotification(m_Renderer);
    EXPECT_TRUE(m_Renderer.m_Calls.empty());
    // The pointer returns to the panel, so the refused press is due to the open screen and not to
    // a miss.
    m_Game->OnPointerMove(900, 720 - 650);
    EXPECT_FALSE(m_Achievements.OnNotificationPress());

    // A panel of no registered achievement draws nothing.
    Flags().m_MenuMode = kMenuNone;
    for (int position : {-1, 11, 1 << 30})
        DrawAchievementPanel(m_Renderer, m_Achievements.DB(), position, true, false, 0, 0, 1.0f);
    // The record was last cleared before the popup check, so it also shows that nothing was drawn
    // in between.
    EXPECT_TRUE(m_Renderer.m_Calls.empty());
}

} // namespace
