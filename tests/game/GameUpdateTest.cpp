#include "GameTestSupport.h"

#include "console/KeyBindings.h"
#include "particles/EffectSystems.h"
#include "sim/SimGlobals.h"

#include <cmath>

using namespace tarvo_test;

namespace {

using GameUpdate = CGameFixture;

TEST_F(GameUpdate, FrameRateSmoothing)
{
    struct Case {
        float fpsBefore;
        int startupFrames;
        float ms;
        float expectedFps;
    } cases[] = {
        {0.0f, 2, 16.0f, 30.0f},                      // start-up frames run at 30
        {55.0f, 1, 16.0f, 30.0f},
        {50.0f, 0, 0.0f, 30.0f},                      // a frame of no time
        {50.0f, 0, -4.0f, 30.0f},                     // a clock that went back counts as none
        {0.0f, 0, 20.0f, 50.0f},                      // the smoothing starts over from the frame itself
        {0.0f, 0, 250.0f, 10.0f},                     // a long frame counts as 100 ms
        {60.0f, 0, 250.0f, 0.96f * 60.0f + 0.4f},     // ... also while smoothing
        {60.0f, 0, 20.0f, 0.96f * 60.0f + 0.04f * 50.0f},
        {60.0f, 0, 5.0f, 0.96f * 60.0f + 0.04f * 80.0f}, // capped by maxFramerate (80)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        Flags().m_SmoothedFps = c.fpsBefore;
        Flags().m_StartupFrames = c.startupFrames;
        const float timeBefore = m_World->m_LevelTime;
        m_Game->Update(c.ms);
        EXPECT_FLOAT_EQ(Flags().m_SmoothedFps, c.expectedFps);
        // The world steps on the smoothed step, not on the measured time.
        if (c.startupFrames == 0)
            EXPECT_FLOAT_EQ(m_World->m_LevelTime - timeBefore, 1.0f / c.expectedFps);
        else
            EXPECT_EQ(m_World->m_LevelTime, timeBefore);
    }
}

TEST_F(GameUpdate, TheFirstTwoFramesDrawButDoNotStepAndThenSoundStarts)
{
    Flags().m_SoundEnabled = true;
    m_Game->GoToMainMenu(); // the menu's drifting world
    ASSERT_EQ(m_World->m_Zone, 0);
    ASSERT_GT(m_World->m_BlobCount, 1);
    const float x = m_World->Blob(1).m_X;
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        EXPECT_EQ(m_World->Blob(1).m_X, x);
        EXPECT_FALSE(Flags().m_PlayerInControl);
        EXPECT_EQ(m_Sound.Count("start"), frame == 2 ? 1 : 0);
        EXPECT_EQ(g_StartupDone, frame == 2);
        EXPECT_EQ(static_cast<bool>(m_World->m_EventCallback), frame == 2);
    }
    EXPECT_TRUE(Flags().m_SoundEnabled);
    Frame();
    EXPECT_NE(m_World->Blob(1).m_X, x);
    EXPECT_TRUE(Flags().m_PlayerInControl);
    EXPECT_EQ(m_Sound.Count("start"), 1);
}

TEST_F(GameUpdate, SoundThatCannotStartLeavesTheGameSilent)
{
    Flags().m_SoundEnabled = true;
    m_Sound.m_StartWorks = false;
    FinishStartup();
    EXPECT_FALSE(Flags().m_SoundEnabled);
    Flags().m_SoundEnabled = false;
    m_Sound.m_Calls.clear();
    DeleteGameFlags(); // sound not asked for: it is never started
    FinishStartup();
    EXPECT_EQ(m_Sound.Count("start"), 0);
}

// A level with time control and without its introduction cards.
class GameInLevel : public CGameFixture {
protected:
    GameInLevel()
    {
        FinishStartup();
        Enter(L"ambient2", 1);
        m_Game->TutorialScript()->Clear();
        Frame();
    }
};

TEST_F(GameInLevel, ATimeRampTapJumpsAndAHoldRamps)
{
    const float low = 1.0f / m_World->m_MaxSlowdown, high = m_World->m_MaxTimeDilation;
    struct Case {
        float before;
        int direction;
        int frames; // held for, at 80 frames a second (the ramp starts after 0.15 s)
        float expected;
    } cases[] = {
        {1.0f, -1, 5, low},         // a tap from normal jumps to the slowest
        {1.0f, +1, 5, high},        // ... or to the fastest
        {0.5f, -1, 5, low},         // already slow: further down
        {2.0f, +1, 5, high},
        {2.0f, -1, 5, 1.0f},        // against the current direction: back to normal
        {1.0f, +1, 14, 1.0f},       // ramped only a little: snaps back to exactly 1
        {1.0f, +1, 60, 0.0f},       // ramped well up: stays where it got to (checked below)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        SCOPED_TRACE(c.direction);
        m_World->m_TargetTimeDilation = c.before;
        Run(c.direction < 0 ? L"timeRamp -1" : L"timeRamp 1");
        for (int i = 0; i < c.frames; ++i)
            Frame();
        const float held = m_World->m_TargetTimeDilation;
        Run(L"timeRamp 0");
        if (c.expected > 0.0f) {
            EXPECT_FLOAT_EQ(m_World->m_TargetTimeDilation, c.expected);
        } else {
            EXPECT_GT(held, 1.3f);
            EXPECT_FLOAT_EQ(m_World->m_TargetTimeDilation, held);
        }
        EXPECT_EQ(m_Game->m_TimeRamp.m_Direction, 0);
        EXPECT_EQ(m_Game->m_TimeRamp.m_Delay, -1.0f);
    }
}

TEST_F(GameInLevel, TheTimeRampStaysWithinTheLimits)
{
    Run(L"timeRamp -1");
    for (int i = 0; i < 400; ++i)
        Frame();
    EXPECT_FLOAT_EQ(m_World->m_TargetTimeDilation, 1.0f / m_World->m_MaxSlowdown);
    Run(L"timeRamp 1");
    for (int i = 0; i < 400; ++i)
        Frame();
    EXPECT_FLOAT_EQ(m_World->m_TargetTimeDilation, m_World->m_MaxTimeDilation);
}

TEST_F(GameInLevel, TheZoomRampStartsAtOnce)
{
    const float target = m_Game->View().m_TargetZoom;
    Run(L"zoomRamp -1");
    Frame();
    EXPECT_LT(m_Game->View().m_TargetZoom, target);
    EXPECT_LT(m_World->m_ZoomOutFactor, 1.0f);
    Run(L"zoomRamp 0");
    const float stopped = m_Game->View().m_TargetZoom;
    Frame();
    EXPECT_EQ(m_Game->View().m_TargetZoom, stopped);
}

TEST_F(GameInLevel, TheIntroductionCardDrivesTheWorldAtTheStartOfTheFrame)
{
    ScriptSequence* script = m_Game->TutorialScript();
    auto* card = new ScriptElement;
    card->m_FadeInTime = 0.0f;
    card->m_HoldTime = 100.0f;
    card->m_TimeFactorHold = 0.25f;
    card->m_WorldAlphaHold = 0.5f;
    card->m_InControlHold = false;
    card->m_AllowZoom = false;
    card->m_DrivesZoom = true;
    card->m_CameraZoomHold = 3.0f;
    script->AddElement(card);
    Frame(); // the card's first update
    m_Game->DrawFrame();
    EXPECT_FLOAT_EQ(m_World->m_SimSpeed, 0.25f);
    EXPECT_FLOAT_EQ(m_Game->View().m_Fade, 0.5f);
    EXPECT_FALSE(Flags().m_PlayerInControl);
    EXPECT_FALSE(Flags().m_ZoomEnabled);
    EXPECT_FALSE(m_Game->IsZoomAllowed());
    EXPECT_FLOAT_EQ(m_Game->View().m_TargetZoom, std::min(3.0f, m_Game->View().m_MaxZoom));
    // The update gives control back for the world step; the card takes it again next frame.
    m_Game->Update(12.5f);
    EXPECT_TRUE(Flags().m_PlayerInControl);

    // Paused: the card does not touch the world.
    Flags().m_Paused = true;
    m_World->m_SimSpeed = 0.75f;
    m_Game->DrawFrame();
    EXPECT_FLOAT_EQ(m_World->m_SimSpeed, 0.75f);
    Flags().m_Paused = false;
    // A finished level runs at full speed whatever the card says.
    m_World->m_Finished = true;
    m_Game->DrawFrame();
    EXPECT_FLOAT_EQ(m_World->m_SimSpeed, 1.0f);
}

TEST_F(GameInLevel, TheLevelCompleteMessageNotesWhenItFirstShows)
{
    m_World->m_Won = true;
    m_World->m_Finished = true;
    m_World->m_LevelTime = 7.5f;
    m_Game->DrawFrame();
    EXPECT_FLOAT_EQ(m_World->m_HudTimer, 7.5f);
    m_World->m_LevelTime = 9.0f;
    m_Game->DrawFrame();
    EXPECT_FLOAT_EQ(m_World->m_HudTimer, 7.5f);

    // Not for the exit circle, not while a card shows, not while paused.
    struct Case {
        bool exitGoal, card, paused;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        m_World->m_HudTimer = -1.0f;
        m_World->m_GoalFlags = c.exitGoal ? kGoalExit : kGoalBiggest;
        m_Game->TutorialScript()->Clear();
        if (c.card)
            m_Game->TutorialScript()->AddElement(new ScriptElement);
        Flags().m_Paused = c.paused;
        m_Game->View().m_HudFade = 1.0f;
        m_Game->DrawFrame();
        EXPECT_EQ(m_World->m_HudTimer, -1.0f);
    }
}

TEST_F(GameInLevel, TheHudFadesInOverTenFramesOnceTheCardsAreGone)
{
    m_Game->View().m_HudFade = 0.0f;
    for (int i = 1; i <= 12; ++i) {
        m_Game->DrawFrame();
        EXPECT_NEAR(m_Game->View().m_HudFade, std::min(1.0f, 0.1f * static_cast<float>(i)), 1e-5f);
    }
    g_DrawHUDVar.SetInt(0, false);
    m_Game->DrawFrame();
    EXPECT_NEAR(m_Game->View().m_HudFade, 0.9f, 1e-5f);
}

TEST_F(GameInLevel, PauseAndTheMenus)
{
    m_Game->TogglePauseMenu();
    EXPECT_TRUE(Flags().m_Paused);
    EXPECT_EQ(Flags().m_MenuMode, kMenuPause);
    EXPECT_TRUE(m_Sound.Has("loops paused"));
    const float time = m_World->m_LevelTime;
    Frame();
    EXPECT_EQ(m_World->m_LevelTime, time); // a paused level does not step
    m_Game->TogglePauseMenu();
    EXPECT_FALSE(Flags().m_Paused);
    EXPECT_EQ(Flags().m_MenuMode, kMenuNone);

    Run(L"setMenuMode VISUALS");
    EXPECT_TRUE(Flags().m_Paused);
    EXPECT_EQ(Flags().m_MenuMode, kMenuVisuals);
    Run(L"setMenuMode sounds"); // from one page to the next
    EXPECT_EQ(Flags().m_MenuMode, kMenuSounds);
    CScopedLogCapture log;
    Run(L"setMenuMode nowhere");
    EXPECT_TRUE(log.Contains(L"unknown menu mode"));
    EXPECT_EQ(Flags().m_MenuMode, kMenuSounds);
    Run(L"gotoMainMenu");
    EXPECT_EQ(m_World->m_Zone, 0);
    EXPECT_FALSE(Flags().m_Paused);
    EXPECT_EQ(Flags().m_MenuMode, kMenuNone);
    // In the main menu the pause key opens the main page and pauses nothing.
    Run(L"togglePause");
    EXPECT_EQ(Flags().m_MenuMode, kMenuMain);
    EXPECT_FALSE(Flags().m_Paused);
}

TEST_F(GameInLevel, LosingFocus)
{
    m_Game->OnFocusChanged(false);
    EXPECT_TRUE(m_Sound.Has("music paused"));
    EXPECT_TRUE(Flags().m_Paused);
    EXPECT_EQ(Flags().m_MenuMode, kMenuPause);
    m_Game->OnFocusChanged(true);
    EXPECT_TRUE(m_Sound.Has("music resumed"));
    EXPECT_TRUE(Flags().m_Paused); // the pause menu stays until closed

    // In the main menu the sounds pause, but no pause menu shows.
    m_Game->GoToMainMenu();
    m_Sound.m_Calls.clear();
    m_Game->OnFocusChanged(false);
    EXPECT_TRUE(m_Sound.Has("music paused"));
    EXPECT_EQ(Flags().m_MenuMode, kMenuNone);
    EXPECT_FALSE(Flags().m_Paused);
}

TEST_F(GameInLevel, WorldEventsBecomeSoundsExceptADeathUnderTheTutorialScreens)
{
    struct Case {
        int event;
        bool congrats, bonus, played;
    } cases[] = {
        {kEventPlayerDied, false, false, true}, {kEventPlayerDied, false, true, false},
        {kEventPlayerDied, true, false, false}, {kEventAbsorbed, false, true, true},
        {kEventWallHit, true, false, true},
    };
    for (const Case& c : cases) {
        m_Sound.m_Calls.clear();
        Flags().m_CongratsScreen = c.congrats;
        Flags().m_BonusScreen = c.bonus;
        m_World->RaiseEvent(c.event, 0.25f, 1.0f);
        EXPECT_EQ(m_Sound.Count("effect " + std::to_string(c.event) + " "), c.played ? 1 : 0) << c.event;
    }
}

TEST_F(GameInLevel, TheExitToneFollowsTheCountdown)
{
    m_World->m_GoalFlags = kGoalExit;
    struct Case {
        float timer;
        const char* tone;
    } cases[] = {{0.0f, "tone 0 0.7"}, {1.5f, "tone 0.2 0.7"}, {3.2f, "tone 0 0.7"}};
    for (const Case& c : cases) {
        m_Sound.m_Calls.clear();
        m_World->m_WinTimer = c.timer;
        m_Game->UpdateSoundMix(0.0125f);
        EXPECT_TRUE(m_Sound.Has(c.tone)) << c.timer;
    }
}

TEST_F(GameInLevel, MusicLayersFollowTheGapsToSpecialBlobs)
{
    m_Sound.m_Layers = 2;
    m_World->m_MusicSelection = 11;
    m_World->m_ArenaScale = 2.0f;
    m_World->m_BlobCount = 3;
    CBlob& player = m_World->Blob(0);
    player.m_X = player.m_Y = 0.0f;
    player.SetRadius(10.0f, 2.0f);
    CBlob& attractor = m_World->Blob(2);
    attractor.Reset(2);
    attractor.m_IsAttractor = true;
    attractor.SetRadius(10.0f, 2.0f);
    attractor.m_X = 30.0f; // a gap of 10, one radius of the attractor
    attractor.m_Y = 0.0f;
    m_World->Blob(1).Reset(1);
    m_World->Blob(1).SetRadius(5.0f, 2.0f);
    m_World->Blob(1).m_X = 500.0f;
    m_Game->UpdateSoundMix(0.0125f);
    EXPECT_TRUE(m_Sound.Has("layer 0 1"));
    EXPECT_TRUE(m_Sound.Has("layer 1 0.2")); // 1 - 1.6 x 1 / 2
    m_World->Blob(2).m_IsAttractor = false;
    m_Sound.m_Calls.clear();
    m_Game->UpdateSoundMix(0.0125f);
    EXPECT_TRUE(m_Sound.Has("layer 1 0")); // none: layer 1 is silent

    m_World->m_MusicSelection = 10;
    m_World->m_TrackedIds[0] = 0;
    m_World->m_TrackedIds[1] = 2;
    m_Sound.m_Calls.clear();
    m_Game->UpdateSoundMix(0.0125f);
    EXPECT_TRUE(m_Sound.Has("layer 0 0.8")); // the player's own entry
    EXPECT_TRUE(m_Sound.Has("layer 1 0.93"));
}

TEST_F(GameInLevel, LeavingForTheMainMenuSavesAndShowsTheMenuWorld)
{
    m_World->m_TutorialCompletePending = true;
    CRecordingAchievements achievements;
    m_Game->SetAchievements(&achievements);
    Run(L"gotoMainMenu");
    EXPECT_EQ(m_World->m_Zone, 0);
    EXPECT_EQ(m_World->m_Level, 1);
    EXPECT_GT(m_World->m_BlobCount, 1);
    EXPECT_FLOAT_EQ(m_Game->View().m_TargetZoom, std::max(0.7f, m_Game->View().m_MinZoom));
    EXPECT_TRUE(PathExists(m_Home.UserDir() + "Tarvo.sta"));
    EXPECT_EQ(achievements.m_Unlocked, std::vector<int>{0});
    EXPECT_FALSE(m_World->m_TutorialCompletePending);
    EXPECT_EQ(GetActiveBindingSets().Contains(L"menu"), true);
    EXPECT_EQ(GetActiveBindingSets().Contains(L"game"), false);
    m_Game->SetAchievements(nullptr);
}

TEST_F(GameInLevel, HoldToFireRepeatsTheShotWhileTheButtonIsDown)
{
    m_Game->OnPointerMove(1000, 360); // to the right of the player
    const int before = m_World->m_BlobCount;
    Run(L"fireMass 1");
    EXPECT_TRUE(g_FireHeld);
    EXPECT_EQ(m_World->m_BlobCount, before + 1);
    EXPECT_LT(m_World->Player().m_VX, 0.0f); // the recoil pushes away from the pointer
    // Every shot sets the next one 200 ms later: half a second held is two more shots.
    const uint32_t first = m_World->m_AutoFireNextMs;
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_GE(m_World->m_AutoFireNextMs - first, 400u);
    EXPECT_LT(m_World->m_AutoFireNextMs - first, 600u);
    Run(L"fireMass 0");
    EXPECT_FALSE(g_FireHeld);
    const uint32_t released = m_World->m_AutoFireNextMs;
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(m_World->m_AutoFireNextMs, released);
}

TEST_F(GameInLevel, TheGameGivesTheWorldItsParticles)
{
    CWorldParticles& particles = m_Game->Particles();
    EXPECT_EQ(m_World->Player().m_ParticleSystems.size(), 1u) << "the player's haze; this level gives no trail";
    ASSERT_NE(particles.GetEjectParticles(), nullptr);
    m_Game->OnPointerMove(1000, 360);
    Run(L"fireMass 1");
    Run(L"fireMass 0");
    EXPECT_EQ(particles.GetEjectParticles()->m_Count, 32) << "a puff at the shot";
    Frame();
    EXPECT_GT(particles.GetEjectParticles()->m_Particles[0].m_Age, 0.0f) << "advanced with the world";
    Run(L"gotoMainMenu");
    EXPECT_EQ(particles.GetEjectParticles(), nullptr) << "the level's systems went with it";
    EXPECT_EQ(m_World->m_EjectParticles, nullptr);
}

} // namespace
