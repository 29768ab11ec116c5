/*
 * Runs console command lines against a live game and checks what they change in the world, the
 * view, the flags and the statistics. The fixture enters level 1 of ambient2, which is zone 3, and
 * the tests then set up a state, call Run and compare. Some commands act at once, while others
 * only queue a further line in the controller, where Queued() shows it until ExecuteBuffer runs
 * it. Time between commands comes from m_Clock, moved by hand. g_MouseOnlyVar outlives a single
 * command, so the tests that switch it on switch it off again.
 */
#include "GameTestSupport.h"

#include "console/KeyBindings.h"

#include <chrono>
#include <cmath>

using namespace tarvo_test;

namespace {

// In a level with time control, the player in control and no introduction cards.
class GameCommands : public CGameFixture {
protected:
    GameCommands()
    {
        FinishStartup();
        Enter(L"ambient2", 1);
        // A card can stand the world still, as FireMass shows, so the level's own script is
        // emptied. The frame after it lets the game take up the empty script before a test begins.
        m_Game->TutorialScript()->Clear();
        Frame();
    }
    // The dilation the world is heading for, returned by reference so that tests can set it as
    // well as read it; m_TimeDilation is the current one.
    float& T() { return m_World->m_TargetTimeDilation; }
    CWideString Queued() const { return m_Controller->GetText(); }
};

TEST_F(GameCommands, TimeCommandTransitions)
{
    // The limits come from the world, so the table follows its settings. Thirty steps pass both:
    // 0.9^30 is about 0.04, below L, and its inverse is about 23.6, above H.
    const float L = 1.0f / m_World->m_MaxSlowdown; // 0.2857143
    const float H = m_World->m_MaxTimeDilation;     // 5
    struct Case {
        const wchar_t* line;
        float before, after;
    } cases[] = {
        // One step faster from normal is 1/0.9, as a float 1.1111112: the snap interval is
        // open, so it stays; one step slower is 0.9, which stays too.
        {L"timeDilation 1", 1.0f, 1.0f / 0.9f},
        {L"timeDilation -1", 1.0f, 0.9f},
        {L"timeDilation 2", 1.0f, 1.0f / 0.9f / 0.9f},
        {L"timeDilation 1", 0.95f, 1.0f},       // 1.0555556 snaps to 1
        {L"timeDilation -30", 1.0f, L},
        {L"timeDilation 30", 1.0f, H},
        {L"timeDilation 99999999999", 1.0f, H}, // enormous counts end at the limit at once
        {L"timeDilation -2147483648", 1.0f, L},
        {L"timeDilation", 2.0f, 2.0f},          // needs an argument
        {L"timeDilation fast", 2.0f, 2.0f},     // not a number: 0 steps, nothing to snap
        // timeWarp on: slow when normal, normal when slow or fast.
        {L"timeWarp", 1.0f, L},
        {L"timeWarp 1", 1.0f, L},
        {L"timeWarp 1", 2.0f, 1.0f},
        {L"timeWarp 1", L, 1.0f},
        // timeWarp off: slow or fastest back to normal, otherwise fastest.
        {L"timeWarp 0", 0.5f, 1.0f},
        {L"timeWarp 0", H, 1.0f},
        {L"timeWarp 0", 1.0f, H},
        {L"timeWarp 0", 2.0f, H},
        {L"timeWarpDirection 1", 0.5f, 1.0f},
        {L"timeWarpDirection 1", 1.0f, H},
        {L"timeWarpDirection 0", 1.0f, L},
        {L"timeWarpDirection 0", 2.0f, 1.0f},
        {L"timeWarpDirection", 2.0f, 2.0f},     // exactly one argument
        {L"timeWarpDirection 1 1", 2.0f, 2.0f},
        {L"smoothTimeDilation 2", 1.0f, 2.0f},
        {L"smoothTimeDilation 100", 1.0f, H},
        {L"smoothTimeDilation -1", 1.0f, L},
        {L"smoothTimeDilation 0", 1.1f, 1.0f},
        {L"smoothTimeDilation 0", 1.2f, 1.2f},
        {L"smoothTimeDilation 0", 0.86f, 1.0f},
        {L"smoothTimeDilation nan", 1.5f, 1.5f}, // not a finite factor: ignored
        {L"smoothTimeDilation inf", 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CWideString(c.line).ToUtf8());
        // Both values are set for each row, because a row may move the current dilation too and
        // would pass it on to the next.
        T() = c.before;
        m_World->m_TimeDilation = 1.0f;
        Run(c.line);
        // Tolerates the last few bits, which repeated division by 0.9 may round differently. The
        // two commands snap over different ranges: timeDilation leaves 0.9 alone, while
        // smoothTimeDilation 0 pulls even 0.86 to 1.
        EXPECT_FLOAT_EQ(T(), c.after);
    }
    // smoothTimeDilation moves the world's dilation at once.
    T() = 1.0f;
    Run(L"smoothTimeDilation 3");
    EXPECT_FLOAT_EQ(m_World->m_TimeDilation, 3.0f);
}

// Each setup takes away one condition and leaves the others standing, so each must block the
// commands by itself.
TEST_F(GameCommands, TimeCommandsNeedTimeControl)
{
    struct Setup {
        const char* what;
        void (*apply)(CDavodavuva&, GameFlags&);
    } setups[] = {
        {"time control off", [](CDavodavuva& w, GameFlags&) { w.m_TimeControlAllowed = false; }},
        {"not in control", [](CDavodavuva&, GameFlags& f) { f.m_PlayerInControl = false; }},
        {"the main menu's world", [](CDavodavuva& w, GameFlags&) { w.m_Zone = 0; }},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.what);
        s.apply(*m_World, Flags());
        for (const wchar_t* line : {L"timeDilation 1", L"timeWarp", L"timeWarpDirection 1", L"smoothTimeDilation 2",
                                    L"timeRamp 1"}) {
            // Set again before each line, so a change made by one command cannot hide behind
            // another's.
            T() = 1.0f;
            Run(line);
            EXPECT_FLOAT_EQ(T(), 1.0f);
        }
        // A ramp may leave the target alone at first, so its direction is checked as well.
        EXPECT_EQ(m_Game->m_TimeRamp.m_Direction, 0);
        // Puts back whichever condition the setup broke; 3 is the zone the fixture entered.
        // Without this the next setup would test two conditions at once.
        m_World->m_TimeControlAllowed = true;
        m_World->m_Zone = 3;
        Flags().m_PlayerInControl = true;
    }
}

// Two on calls 200 * 1000 clock units apart count as a double click, and two 400 * 1000 apart do
// not. The off call between the first pair neither counts as a click nor breaks the pair.
TEST_F(GameCommands, ADoubleClickOfTimeWarpAlsoMovesTheTextOn)
{
    g_MouseOnlyVar.SetInt(1, false);
    Run(L"timeWarp 1");
    m_Clock.Advance(200 * 1000);
    Run(L"timeWarp 0"); // an off call is not a click
    EXPECT_FALSE(Queued().Contains(L"advanceScriptText"));
    Run(L"timeWarp 1");
    EXPECT_TRUE(Queued().Contains(L"advanceScriptText"));
    // Empties the queue, so that the next check cannot find the line left by the double click.
    m_Controller->ExecuteBuffer();
    m_Clock.Advance(400 * 1000);
    Run(L"timeWarp 1");
    EXPECT_FALSE(Queued().Contains(L"advanceScriptText"));
    // The clock has not moved since the last on call, so the timing fits a double click and only
    // the switched-off variable prevents it.
    g_MouseOnlyVar.SetInt(0, false);
    Run(L"timeWarp 1");
    EXPECT_FALSE(Queued().Contains(L"advanceScriptText"));
}

TEST_F(GameCommands, ZoomCommandsAreBounded)
{
    CGameView& view = m_Game->View();
    // Real time, not m_Clock: a loop over two billion steps would show only here.
    const auto started = std::chrono::steady_clock::now();
    Run(L"zoom 2000000000");
    EXPECT_FLOAT_EQ(view.m_TargetZoom, view.m_MaxZoom);
    Run(L"zoom -2000000000");
    EXPECT_FLOAT_EQ(view.m_TargetZoom, view.m_MinZoom);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)); // no endless loop

    Run(L"zoom 3");
    const float target = view.m_TargetZoom;
    // The view stood at its minimum, and each step in divides by 0.95, so three steps give about
    // 1.166 times m_MinZoom.
    EXPECT_FLOAT_EQ(target, view.m_MinZoom / (0.95f * 0.95f * 0.95f));
    CScopedLogCapture log;
    for (const wchar_t* bad : {L"zoomRatio 0", L"zoomRatio -2", L"zoomRatio nan", L"zoomRatio inf", L"zoomRatio x"}) {
        Run(bad);
        EXPECT_FLOAT_EQ(view.m_TargetZoom, target);
        // The factors collect the zooming done so far, so one zero or NaN let through would spoil
        // every later product.
        EXPECT_TRUE(std::isfinite(m_World->m_ZoomInFactor));
        EXPECT_GT(m_World->m_ZoomOutFactor, 0.0f);
    }
    EXPECT_TRUE(log.Contains(L"is not a zoom ratio"));
    Run(L"zoomRatio 1.25");
    EXPECT_FLOAT_EQ(view.m_TargetZoom, target * 1.25f);
}

// The card looks at the zooming out collected in m_ZoomOutFactor, not at a single command.
// Thirteen steps leave 0.513, which is not enough; the fourteenth brings it to about 0.488, which
// is.
TEST_F(GameCommands, ZoomingOutFarEnoughFulfilsTheCardThatAsksForIt)
{
    auto* card = new ScriptElement;
    card->m_WaitForZoomOut = true;
    card->m_HoldTime = 100.0f;
    m_Game->TutorialScript()->AddElement(card);
    m_World->m_ZoomOutFactor = 1.0f;
    Run(L"zoom -13"); // 0.95^13 = 0.513
    EXPECT_FALSE(card->m_ZoomedOut);
    Run(L"zoom -1");
    EXPECT_TRUE(card->m_ZoomedOut);
    card->m_ZoomedOut = false;
    // Starts the collecting afresh, so that the ratio of 0.4 has to fulfil the card by itself.
    m_World->m_ZoomOutFactor = 1.0f;
    Run(L"zoomRatio 0.4");
    EXPECT_TRUE(card->m_ZoomedOut);
}

TEST_F(GameCommands, ZoomNeedsZoomingToBeAllowed)
{
    CGameView& view = m_Game->View();
    view.SetTargetZoom(1.0f);
    // Each pass switches off exactly one of the three conditions and switches the other two on, so
    // no pass depends on the one before.
    for (int setup = 0; setup < 3; ++setup) {
        m_World->m_ZoomAllowed = setup != 0;
        Flags().m_ZoomEnabled = setup != 1;
        Flags().m_PlayerInControl = setup != 2;
        Run(L"zoom 1");
        Run(L"zoomRatio 2");
        Run(L"zoomRamp 1");
        EXPECT_FLOAT_EQ(view.m_TargetZoom, 1.0f) << setup;
        // The ramp changes the zoom over time, so an unchanged target alone would not show that it
        // was refused.
        EXPECT_EQ(m_Game->m_ZoomRamp.m_Direction, 0);
    }
}

// Without a number, the command enters the first level of the zone that has no win; with one, it
// enters that level. Refused lines leave the player in the main menu, zone 0.
TEST_F(GameCommands, ChangeLevelPicksTheFirstLevelNotWonYet)
{
    Run(L"gotoMainMenu");
    struct Case {
        const wchar_t* line;
        int zone;
        std::vector<int> won; // levels of the zone already won
        int level;            // 0: nothing is entered
    } cases[] = {
        {L"changeLevel ambient2", 3, {}, 1},
        {L"changeLevel ambient2", 3, {1, 2}, 3},
        {L"changeLevel AMBIENT2", 3, {1, 2, 3, 4}, 5}, // past the last level: the one after it
        {L"changeLevel ambient4a", 7, {1, 2, 3}, 4},   // an endless zone
        {L"changeLevel force1 2", 10, {}, 2},
        {L"changeLevel force1 0", 10, {}, 0},
        {L"changeLevel force1 -3", 10, {}, 0},
        {L"changeLevel force1 1000", 10, {}, 0},       // beyond any level: refused
        {L"changeLevel force1 99999999999", 10, {}, 0},
        {L"changeLevel test 1", 22, {}, 0},
        {L"changeLevel menu", 0, {}, 0},
        {L"changeLevel nowhere 1", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CWideString(c.line).ToUtf8());
        // The command works from the main menu only, so a case that failed to return there would
        // make the later ones meaningless.
        ASSERT_EQ(m_World->m_Zone, 0);
        ZoneStats& zone = m_Stats.GetZoneStats(c.zone);
        // Forgets what earlier cases won or entered in the same zone; the count is kept beside the
        // list and has to be cleared with it.
        zone.m_Levels.clear();
        zone.m_LevelCount = 0;
        // GetLevelStats makes the missing records up to this level, and one win is enough to mark
        // it as won.
        for (int level : c.won)
            m_Stats.GetLevelStats(c.zone, level).wins = 1;
        Run(c.line);
        if (c.level == 0) {
            EXPECT_EQ(m_World->m_Zone, 0);
            continue;
        }
        EXPECT_EQ(m_World->m_Zone, c.zone);
        EXPECT_EQ(m_World->m_Level, c.level);
        EXPECT_EQ(m_World->m_Attempt, 1);
        EXPECT_TRUE(GetActiveBindingSets().Contains(L"game"));
        // In a level it does nothing: the way out is the main menu.
        Run(L"changeLevel intro 1");
        EXPECT_EQ(m_World->m_Zone, c.zone);
        Run(L"changeLevel mainMenu");
        EXPECT_EQ(m_World->m_Zone, 0);
    }
}

// Goes through what a press of the fire button can mean: nothing in the main menu, moving on a
// waiting card, pausing with a click on the player, and at last a shot. The count of blobs tells
// whether mass was fired.
TEST_F(GameCommands, FireMass)
{
    // Letting go works everywhere.
    g_FireHeld = true;
    Run(L"gotoMainMenu");
    Run(L"fireMass 0");
    EXPECT_FALSE(g_FireHeld);
    g_FireHeld = true;
    Run(L"fireMass FALSE");
    EXPECT_FALSE(g_FireHeld);
    // The main menu's world does not fire.
    const int menuBlobs = m_World->m_BlobCount;
    Run(L"fireMass 1");
    EXPECT_FALSE(g_FireHeld);
    EXPECT_EQ(m_World->m_BlobCount, menuBlobs);

    Enter(L"ambient2", 1);
    ScriptSequence* script = m_Game->TutorialScript();
    script->Clear();
    auto* card = new ScriptElement; // a card that stands the world still
    card->m_WaitForKey = true;
    script->AddElement(card);
    Frame();
    m_Game->DrawFrame();
    // Makes sure that the card really holds the world still; otherwise the press below would test
    // ordinary firing.
    ASSERT_EQ(m_World->m_SimSpeed, 0.0f);
    const int blobs = m_World->m_BlobCount;
    Run(L"fireMass 1");
    EXPECT_TRUE(card->m_KeyPressed); // the button moved the card on instead
    EXPECT_EQ(m_World->m_BlobCount, blobs);

    script->Clear();
    Frame();
    m_Game->DrawFrame();
    // With "mouseOnly", a click on the player is the pause key.
    g_MouseOnlyVar.SetInt(1, false);
    m_Game->OnPointerMove(640, 360);
    Run(L"fireMass 1");
    // The press only queues the command, so the pause begins with ExecuteBuffer.
    EXPECT_TRUE(Queued().Contains(L"togglepause"));
    EXPECT_EQ(m_World->m_BlobCount, blobs);
    m_Controller->ExecuteBuffer();
    EXPECT_TRUE(Flags().m_Paused);
    Run(L"togglePause");
    g_MouseOnlyVar.SetInt(0, false);
    // Paused, nothing fires.
    Flags().m_Paused = true;
    Run(L"fireMass 1");
    EXPECT_EQ(m_World->m_BlobCount, blobs);
    Flags().m_Paused = false;
    // Moves the pointer off the player, so the next press is aimed away from it.
    m_Game->OnPointerMove(1000, 360);
    Run(L"fireMass");
    EXPECT_EQ(m_World->m_BlobCount, blobs); // needs an argument
    Run(L"fireMass 1");
    // The only press in this level that fires: unpaused, with an argument and with no card
    // waiting.
    EXPECT_EQ(m_World->m_BlobCount, blobs + 1);
}

// A renderer that can capture.
class CCapturingRenderer : public IGameRenderer {
public:
    bool IsPresent() const override { return true; }
    // Fills in the number of components but no pixels, which is enough here, since WriteScreenshot
    // below ignores the image. m_CaptureWorks lets a test play a failing capture.
    bool CaptureScreen(int components, ScreenImage& image) override
    {
        ++m_Captures;
        image.m_Components = components;
        return m_CaptureWorks;
    }
    // Writes no file and only remembers the path, so the test leaves nothing on the disk.
    bool WriteScreenshot(const ScreenImage&, const CWideString& path) override
    {
        m_Paths.push_back(path.ToUtf8());
        return true;
    }
    int m_Captures = 0;
    bool m_CaptureWorks = true;
    std::vector<std::string> m_Paths;
};

TEST_F(GameCommands, Screenshot)
{
    CScopedLogCapture log;
    Run(L"screenshot"); // no renderer: nothing
    EXPECT_TRUE(log.Text().empty());
    CCapturingRenderer renderer;
    m_Game->SetRenderer(&renderer);
    Run(L"screenshot 2");
    EXPECT_TRUE(log.Contains(L"Screen capture failed : invalid number of components (must be 1,3,4)"));
    // The bad number must be refused before the renderer is asked for anything.
    EXPECT_EQ(renderer.m_Captures, 0);
    Run(L"screenshot");
    // An ASSERT, because the next line reads the first path and must not run on an empty list.
    ASSERT_EQ(renderer.m_Paths.size(), 1u);
    EXPECT_EQ(renderer.m_Paths[0], "Screenshots/shot0000.tga");
    EXPECT_TRUE(log.Contains(L"Screen captured to Screenshots/shot0000.tga"));
    renderer.m_CaptureWorks = false;
    // Four is an accepted number, so the message can only come from the failing capture.
    Run(L"screenshot 4");
    EXPECT_TRUE(log.Contains(L"Screen capture failed: couldn't capture screen"));
    // The renderer is a local object and ends before the game does, which must not keep a pointer
    // to it.
    m_Game->SetRenderer(nullptr);
}

TEST_F(GameCommands, SmallCommands)
{
    Run(L"multiTouch 1");
    EXPECT_TRUE(m_World->m_MultiTouch);
    // Without an argument the setting stays as it was instead of being switched.
    Run(L"multiTouch");
    EXPECT_TRUE(m_World->m_MultiTouch);
    Run(L"multiTouch 0");
    EXPECT_FALSE(m_World->m_MultiTouch);

    // Three levels in a circle, starting from 0: the step after 2 leads back to 0.
    for (int expected : {1, 2, 0, 1}) {
        Run(L"cycleLOD");
        EXPECT_EQ(g_RenderLODVar.GetInt(), expected);
    }

    Run(L"updateTarvo 0");
    EXPECT_TRUE(Queued().IsEmpty());
    // Looks at the queued line only; it is the launchURL command that would open the page.
    Run(L"updateTarvo");
    EXPECT_TRUE(Queued().Contains(L"launchURL \"https://"));
    EXPECT_TRUE(Queued().Contains(L"/get_latest_morv_tarvo\""));

    Run(L"gotoAchievements");
    EXPECT_EQ(Flags().m_MenuMode, kMenuAchievements);
    // With a menu open, the pause key closes it instead of opening the pause menu.
    Run(L"togglePause");
    EXPECT_EQ(Flags().m_MenuMode, kMenuNone);
    Run(L"gotoPauseMenu");
    EXPECT_EQ(Flags().m_MenuMode, kMenuPause);
}

// Attempts count entries of the level, whatever caused them: the fixture's entry is 1, the two
// variants make 2 and 3, and the restart makes 4. Only a randomized entry adds to variantsPlayed.
TEST_F(GameCommands, RandomizeLevelStartsANewVariant)
{
    m_Clock.Advance(5000 * 1000);
    Run(L"randomizeLevel");
    EXPECT_GT(m_World->m_VariantSeed, 0);
    const int32_t first = m_World->m_VariantSeed;
    EXPECT_EQ(m_World->m_Attempt, 2);
    EXPECT_EQ(m_Stats.GetLevelStats(3, 1).variantsPlayed, 1u);
    EXPECT_EQ(m_Stats.GetLevelStats(3, 1).attempts, 2u);
    // Moves the clock on between the two calls, after which the second seed must differ from the
    // first.
    m_Clock.Advance(1000);
    Run(L"randomizeLevel");
    EXPECT_NE(m_World->m_VariantSeed, first);
    // A restart keeps the variant.
    Run(L"restartLevel");
    EXPECT_NE(m_World->m_VariantSeed, 0);
    EXPECT_EQ(m_World->m_Attempt, 4);
}

TEST_F(GameCommands, ContinueAfterAWin)
{
    struct Case {
        int zone, level;
        bool won, lastLevel;
        int nextZone;
        int expectZone, expectLevel, expectFailures;
    } cases[] = {
        {3, 1, true, false, 0, 3, 2, 0},   // the next level
        {3, 2, false, false, 0, 3, 2, 1},  // lost: a retry
        {1, 2, true, true, 2, 2, 1, 0},    // the zone's last level: the next zone
        {3, 4, true, true, 0, 0, 1, 0},    // no next zone: the main menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone * 10 + c.level);
        // Going through the main menu gives each case a fresh start, so that the failures of a
        // lost level do not carry over.
        Run(L"gotoMainMenu");
        m_World->m_Zone = c.zone;
        m_Game->EnterLevel(c.level);
        // Sets by hand the state that a finished level would leave, so the test need not play one.
        // m_NextZone matters only when the last level of a zone was won.
        m_World->m_Finished = true;
        m_World->m_Won = c.won;
        m_World->m_PlayerDead = !c.won;
        m_World->m_LastLevelOfZone = c.lastLevel;
        m_World->m_NextZone = c.nextZone;
        Run(L"advanceScriptText");
        EXPECT_EQ(m_World->m_Zone, c.expectZone);
        EXPECT_EQ(m_World->m_Level, c.expectLevel);
        EXPECT_EQ(m_World->m_Failures, c.expectFailures);
        EXPECT_FALSE(m_World->m_Finished);
    }
}

// One press does one thing: the first shows the screen and uses up m_ShowCongrats, and a later one
// leaves the level. No next zone is set here, so the way leads to the main menu.
TEST_F(GameCommands, ContinueShowsTheTutorialScreensFirst)
{
    m_World->m_Finished = true;
    m_World->m_Won = true;
    m_World->m_LastLevelOfZone = true;
    m_World->m_ShowCongrats = true;
    Run(L"advanceScriptText");
    EXPECT_TRUE(Flags().m_CongratsScreen);
    EXPECT_FALSE(m_World->m_ShowCongrats);
    EXPECT_EQ(m_World->m_Zone, 3); // nothing else on that press
    // With a menu shown it does nothing at all.
    Flags().m_MenuMode = kMenuPause;
    Run(L"advanceScriptText");
    EXPECT_EQ(m_World->m_Zone, 3);
    Flags().m_MenuMode = kMenuNone;
    Run(L"advanceScriptText");
    EXPECT_EQ(m_World->m_Zone, 0);
    EXPECT_FALSE(Flags().m_CongratsScreen);
}

// Both commands start a new attempt, but only giving up adds a failure, which the restart then
// keeps.
TEST_F(GameCommands, GiveUpCountsAFailureAndRestartDoesNot)
{
    Run(L"giveUp");
    EXPECT_EQ(m_World->m_Failures, 1);
    EXPECT_EQ(m_World->m_Attempt, 2);
    Run(L"restartLevel");
    EXPECT_EQ(m_World->m_Failures, 1);
    EXPECT_EQ(m_World->m_Attempt, 3);
    Run(L"gotoMainMenu");
    // In the main menu all three must do nothing: an entry caused by any of them would raise the
    // attempt above 1.
    Run(L"giveUp");
    Run(L"restartLevel");
    Run(L"randomizeLevel");
    EXPECT_EQ(m_World->m_Zone, 0);
    EXPECT_EQ(m_World->m_Attempt, 1);
}

} // namespace
