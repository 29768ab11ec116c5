// Attempts recorded in a game of its own and played back in it: the same end bit for bit, the
// player's records and settings left alone, the viewer's input kept out, only the lines of play
// run from a file, and every way a replay can leave the recorded run caught.

#include "GameTestSupport.h"
#include "ReplayTestData.h"

#include "console/ConsoleVar.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"

#include <cstring>
#include <functional>

using namespace tarvo_test;

namespace {

class CKeptReplays : public IReplaySink {
public:
    void OnAttemptRecorded(const ReplayData& replay) override { m_Replays.push_back(replay); }
    std::vector<ReplayData> m_Replays;
};

// A sound whose first songs take some frames to load.
class CSlowSongSound : public CRecordingSound {
public:
    bool IsLoadingSong() const override { return m_LoadingFrames > 0; }
    void UpdateMusic(float, float) override
    {
        if (m_LoadingFrames > 0)
            --m_LoadingFrames;
    }
    int m_LoadingFrames = 30;
};

// A setting put back to its default when the test ends.
class CSettingGuard {
public:
    explicit CSettingGuard(CConsoleVar& var) : m_Var(var) {}
    ~CSettingGuard() { m_Var.SetString(m_Var.GetDefault(), false); }

private:
    CConsoleVar& m_Var;
};

class ReplayPlay : public CGameFixture {
protected:
    void Queue(const std::string& text) { m_Controller->AddText(CWideString::FromUtf8(text).CStr()); }

    // Into the second introduction level, until the player can act.
    void EnterLevel()
    {
        Enter(L"intro", 2);
        for (int n = 0; n < 3000 && !InControl(); ++n)
            Frame();
        ASSERT_TRUE(InControl());
    }
    bool InControl()
    {
        const ScriptSequence* script = m_Game->TutorialScript();
        const ScriptElement* card = script ? script->GetCurrent() : nullptr;
        return Flags().m_PlayerInControl && m_World->m_SimSpeed > 0.0f && (!card || card->m_InControl);
    }
    // A shot towards a view pixel: pointer, button down for a frame, up.
    void Shoot(int x, int y)
    {
        m_Game->OnPointerMove(x, y);
        Queue("fireMass 1\n");
        Frame();
        Queue("fireMass 0\n");
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Some play: shots in four directions, a time change, frames between.
    void Play()
    {
        const int shots[][2] = {{900, 360}, {640, 100}, {300, 500}, {700, 650}};
        for (const auto& s : shots) {
            Shoot(s[0], s[1]);
            Frames(60);
        }
        Queue("timeDilation 1\n");
        Frames(200);
    }
    // Records what `play` does in the level, which is then left: the attempt it made.
    ReplayData Record(const std::function<void()>& play)
    {
        CKeptReplays kept;
        {
            CReplayRecorder recorder(*m_Game, kept);
            EnterLevel();
            play();
            m_Game->GoToMainMenu();
        }
        EXPECT_EQ(kept.m_Replays.size(), 1u);
        return kept.m_Replays.empty() ? ReplayData() : kept.m_Replays.back();
    }
    // Plays it from the main menu to its end, with `each` before every frame.
    EReplayVerdict PlayBack(const ReplayData& replay, std::string* said = nullptr,
                            const std::function<void(CReplayPlayer&)>& each = nullptr)
    {
        m_Game->GoToMainMenu();
        CReplayPlayer player(*m_Game, replay);
        player.Start();
        for (uint32_t n = 0; n < replay.m_FrameCount + 100 && !player.IsOver(); ++n) {
            if (each)
                each(player);
            Frame();
        }
        EXPECT_TRUE(player.IsOver());
        if (said)
            *said = player.Describe();
        return player.GetVerdict();
    }

    CKeptReplays m_Kept;
};

TEST_F(ReplayPlay, AnAttemptPlaysBackToTheSameEndAndTouchesNoRecord)
{
    FinishStartup();
    const ReplayData replay = Record([this] { Play(); });
    ASSERT_GT(replay.m_FrameCount, 400u);
    EXPECT_EQ(replay.m_End.m_Outcome, EReplayOutcome::kLeft);
    // The game is elsewhere now: another attempt, and another frame time.
    EnterLevel();
    Frames(37);
    const LevelStats records = m_Stats.GetLevelStats(1, 2);
    IGameClock* clock = &GetGameClock();

    std::string said;
    EXPECT_EQ(PlayBack(replay, &said), EReplayVerdict::kMatch) << said;
    EXPECT_NE(said.find("plays as it was recorded: left at"), std::string::npos) << said;
    EXPECT_EQ(m_World->m_Zone, 1); // the replay's level, as it ended
    // No attempt, time or win more for the level.
    EXPECT_EQ(std::memcmp(&m_Stats.GetLevelStats(1, 2), &records, sizeof records), 0);
    EXPECT_EQ(&GetGameClock(), clock);
    EXPECT_EQ(GetCommandTap(), nullptr);
    EXPECT_FALSE(m_Game->IsPlayback());
}

TEST_F(ReplayPlay, OnlyTheLinesOfPlayRunFromAReplay)
{
    CSettingGuard stars(g_DrawStarsVar), sparkles(g_DrawSparklesVar);
    WriteFileBytes(m_Home.UserDir() + "evil.cfg", "drawSparkles 0\n");
    FinishStartup();
    const ReplayData replay = Record([this] {
        Queue("drawStars 0\nexec evil.cfg user\nscreenshot\nlaunchURL gamepage\nmouseOnly 1\n");
        Frames(2);
        ASSERT_EQ(g_DrawStarsVar.GetInt(), 0); // when it was played, everything ran
        ASSERT_EQ(g_DrawSparklesVar.GetInt(), 0);
        Play();
    });
    g_DrawStarsVar.SetInt(1, false);
    g_DrawSparklesVar.SetInt(1, false);
    g_MouseOnlyVar.SetInt(0, false);

    std::string said;
    bool mouseOnlyWhilePlaying = false;
    EXPECT_EQ(PlayBack(replay, &said, [&](CReplayPlayer&) { mouseOnlyWhilePlaying |= g_MouseOnlyVar.GetBool(); }),
              EReplayVerdict::kMatch)
        << said;
    EXPECT_EQ(g_DrawStarsVar.GetInt(), 1);
    EXPECT_EQ(g_DrawSparklesVar.GetInt(), 1);
    EXPECT_TRUE(mouseOnlyWhilePlaying); // the run's own setting played as recorded...
    EXPECT_EQ(g_MouseOnlyVar.GetInt(), 0); // ... and the viewer's came back
}

TEST_F(ReplayPlay, TheViewersInputIsKeptOutButThePauseKeyAsksToStop)
{
    FinishStartup();
    const ReplayData replay = Record([this] { Play(); });
    int n = 0;
    std::string said;
    EXPECT_EQ(PlayBack(replay, &said,
                       [&](CReplayPlayer& player) {
                           m_Game->OnPointerMove(n % 1280, (7 * n) % 720);
                           Queue(n % 2 ? "fireMass 1\n" : "fireMass 0\ntimeDilation -1\n");
                           if (n % 50 == 0)
                               m_Game->OnFocusChanged(false);
                           EXPECT_FALSE(player.IsStopRequested());
                           ++n;
                       }),
              EReplayVerdict::kMatch)
        << said;

    EXPECT_EQ(PlayBack(replay, &said,
                       [&](CReplayPlayer& player) {
                           if (player.FramesPlayed() == 40)
                               Queue("fireMass 0;togglePause\n");
                           if (player.IsStopRequested())
                               player.Stop();
                       }),
              EReplayVerdict::kStopped);
    EXPECT_NE(said.find("stopped after 40 of its"), std::string::npos) << said;
}

TEST_F(ReplayPlay, FocusLossResizeAndALoadingSongArePlayedAsTheyCame)
{
    CSlowSongSound slow;
    m_Game->SetSound(&slow);
    FinishStartup();
    const ReplayData replay = Record([this] {
        Play();
        m_Game->OnFocusChanged(false); // the pause menu opens over the level
        Frames(20);
        ASSERT_TRUE(Flags().m_Paused);
        Queue("togglePause\n");
        Frames(2);
        m_Game->SetViewSize(800, 600);
        Play();
    });
    m_Game->SetSound(&m_Sound); // the viewer's songs load at once
    m_Game->SetViewSize(1024, 768);
    std::string said;
    EXPECT_EQ(PlayBack(replay, &said), EReplayVerdict::kMatch) << said;
    EXPECT_EQ(m_Game->View().GetViewWidth(), 800);
}

TEST_F(ReplayPlay, AShotAndARestartInOneFrameEndTheAttemptAsTheFrameBefore)
{
    FinishStartup();
    CKeptReplays kept;
    {
        CReplayRecorder recorder(*m_Game, kept);
        EnterLevel();
        Play();
        m_Game->OnPointerMove(900, 300);
        Queue("fireMass 1\nrestartLevel\n");
        Frame();
    }
    ASSERT_EQ(kept.m_Replays.size(), 1u);
    std::string said;
    EXPECT_EQ(PlayBack(kept.m_Replays[0], &said), EReplayVerdict::kMatch) << said;
}

TEST_F(ReplayPlay, AChangedReplayIsCaughtWhereItLeavesTheRecordedRun)
{
    FinishStartup();
    const ReplayData replay = Record([this] { Play(); });
    // The frames again, with one changed.
    auto withFrame = [&replay](uint32_t at, const std::function<void(FrameRecord&)>& change) {
        ReplayData r = replay;
        CFrameEncoder encoder(r.StreamStart());
        std::vector<FrameRecord> frames = replay_test::DecodeAll(replay);
        change(frames[at]);
        for (const FrameRecord& f : frames)
            encoder.Add(f);
        encoder.Flush();
        r.m_Frames = encoder.Bytes();
        return r;
    };
    struct Case {
        const char* what;
        ReplayData replay;
        EReplayVerdict verdict;
        const char* says;
    } cases[] = {
        {"another level", [&] { ReplayData r = replay; r.m_Start.m_Level = 1; return r; }(),
         EReplayVerdict::kSetupDiffers, "does not set up"},
        {"a shot more", withFrame(100, [](FrameRecord& f) {
             f.m_Text += "fireMass 1\n";
             f.m_HasPointer = true;
             f.m_PointerX = 100;
             f.m_PointerY = 100;
         }),
         EReplayVerdict::kDiverged, "by frame 256 of"},
        {"the level left", withFrame(300, [](FrameRecord& f) { f.m_Text = "restartLevel\n"; }),
         EReplayVerdict::kEndedEarly, "ended at frame 301 of"},
        {"another end", [&] { ReplayData r = replay; r.m_End.m_PlayerMass *= 2.0f; return r; }(),
         EReplayVerdict::kEndDiffers, "where it was recorded left at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        EXPECT_EQ(PlayBack(c.replay, &said), c.verdict) << said;
        EXPECT_NE(said.find("does not match this build"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

TEST_F(ReplayPlay, AnAttemptStartedInTheFirstFramesPlaysOnlyFromAFreshStart)
{
    const ReplayData replay = Record([this] { Frames(100); }); // entered in the first frame
    ASSERT_EQ(replay.m_Start.m_StartupFrames, 2);
    std::string said;
    EXPECT_EQ(PlayBack(replay, &said), EReplayVerdict::kNeedsFreshStart);
    EXPECT_NE(said.find("only from a fresh start"), std::string::npos) << said;
}

} // namespace
