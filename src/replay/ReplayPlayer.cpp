/*
 * Plays a recorded attempt through the running game and judges whether it comes out the same.
 * Start puts the player in place of the game's clock, frame input and command tap, and Finish puts
 * the old ones back. Within a frame, BeginFrame decodes the record, FrameTime sets the clock and
 * pointer, BeforeCommands queues the text and EndUpdate checks the world. End and Stop settle the
 * verdict and move the phase to kEnding; the hooks mostly stay in place until EndUpdate calls
 * Finish.
 */
#include "replay/ReplayPlayer.h"

#include "console/Command.h"
#include "console/KeyBindings.h"
#include "core/Log.h"
#include "core/Tokenizer.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "replay/ReplayState.h"
#include "replay/ReplayTables.h"
#include "sim/World.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The lines of command text whose command asks for the game menu: what a viewer presses to
// stop watching.
bool AsksForMenu(const wchar_t* text, int length)
{
    std::wstring all(text, static_cast<size_t>(length));
    size_t at = 0;
    // The <= allows the empty piece of an empty text or after a closing separator. For
    // "zoomIn;togglePause" (18 characters) the pieces start at 0 and 7; then at is 19 and the loop
    // ends, where substr would throw.
    while (at <= all.size()) {
        size_t end = all.find_first_of(L";\n", at);
        if (end == std::wstring::npos)
            end = all.size();
        CTokenizer tokens;
        tokens.Tokenize(all.substr(at, end - at).c_str());
        // Only the first token of a piece is its command; the same word as an argument of another
        // command does not count.
        if (tokens.GetCount() > 0) {
            const CWideString& command = tokens.GetToken(0);
            if (command.Compare(L"togglePause", false) == 0 || command.Compare(L"gotoPauseMenu", false) == 0)
                return true;
        }
        at = end + 1;
    }
    return false;
}

// Gives text such as "won at 12.346 s with mass 1.500".
std::string DescribeEnd(const ReplayEnd& end)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s at %.3f s with mass %.3f", OutcomeName(end.m_Outcome),
                  static_cast<double>(end.m_LevelTime), static_cast<double>(end.m_PlayerMass));
    return text;
}

} // namespace

const char* OutcomeName(EReplayOutcome outcome)
{
    switch (outcome) {
    case EReplayOutcome::kWon: return "won";
    case EReplayOutcome::kLost: return "lost";
    case EReplayOutcome::kLeft: break;
    }
    return "left";
}

CReplayPlayer::CReplayPlayer(CGame& game, ReplayData replay) : m_Game(game), m_Replay(std::move(replay)) {}

// The game holds pointers to this object from Start until Finish, so a replay destroyed midway has
// to be unhooked here. That also runs m_OnOver.
CReplayPlayer::~CReplayPlayer()
{
    if (m_Phase != EPhase::kIdle && m_Phase != EPhase::kOver)
        Finish();
}

// Saves everything Finish puts back, and does so before the first hook is replaced. Works once per
// player: in a later phase the call does nothing, or the saved pointers would be the player's own.
void CReplayPlayer::Start()
{
    if (m_Phase != EPhase::kIdle)
        return;
    m_PreviousClock = &GetGameClock();
    m_PreviousInput = &m_Game.FrameInput();
    m_PreviousTap = GetCommandTap();
    m_PreviousSettings = CaptureRunSettings();
    m_PreviousMultiTouch = m_Game.World().m_MultiTouch;
    // Set to the present time before it is installed, so that the game sees no jump while the
    // replay waits for its first frame.
    m_Clock.Set(m_PreviousClock->NowMicroseconds());
    SetGameClock(&m_Clock);
    m_Game.SetFrameInput(this);
    SetCommandTap(this);
    m_Game.SetPlayback(true);
    m_Phase = EPhase::kWaiting;
}

void CReplayPlayer::Stop()
{
    if (m_Phase == EPhase::kWaiting || m_Phase == EPhase::kPlaying) {
        m_Verdict = EReplayVerdict::kStopped;
        m_FailedFrame = m_Index; // the frames played whole
        m_Phase = EPhase::kEnding;
    }
    // During StartLevel the game is halfway through a set-up, so the hooks stay in and EndUpdate
    // finishes later. A replay already in kEnding keeps the verdict it has.
    if (m_Phase == EPhase::kEnding && !m_Starting)
        Finish();
}

void CReplayPlayer::BeginFrame()
{
    if (m_Phase == EPhase::kWaiting) {
        // The first frame is one in the same phase of the game's start-up as the recorded one.
        const int32_t startup = GetGameFlags().m_StartupFrames;
        // The counter runs down. Recorded at 3, a game now at 2 is past that point and cannot get
        // back to it, while a game at 5 waits below until it is at 3.
        if (startup < m_Replay.m_Start.m_StartupFrames) {
            m_Verdict = EReplayVerdict::kNeedsFreshStart;
            m_Phase = EPhase::kEnding;
            return;
        }
        CSmartPtr<CCommandController> controller = GetCommandController();
        // Waits out the splash, the rest of the start-up and text still queued, which would
        // otherwise run among the replay's own commands.
        if (startup > m_Replay.m_Start.m_StartupFrames || m_Game.IsSplashRunning() ||
            (startup == 0 && !g_StartupDone) || (controller && controller->HasQueuedText()))
            return;
        // The stream holds differences, so decoding has to begin from the recorded start's time
        // and pointer.
        m_Decoder = std::make_unique<CFrameDecoder>(m_Replay.m_Frames.data(), m_Replay.m_Frames.size(),
                                                    m_Replay.StreamStart());
        const ReplayStart& s = m_Replay.m_Start;
        m_SongLoading = s.m_SongLoading;
        m_PointerX = s.m_PointerX;
        m_PointerY = s.m_PointerY;
        m_ViewWidth = s.m_ViewWidth;
        m_ViewHeight = s.m_ViewHeight;
        m_Index = 0;
        m_Phase = EPhase::kPlaying;
    }
    if (!Playing())
        return;
    if (!m_Decoder->Next(m_Frame)) {
        End(EReplayVerdict::kDiverged); // checked when the file was read: cannot happen
        return;
    }
    // Does something only for an attempt set up between frames; otherwise BeforeCommands starts
    // the level later in this frame. A failed set-up ends the replay, hence the second Playing
    // test.
    if (m_Index == 0)
        StartFirstFrame(true);
    if (!Playing())
        return;
    if (m_Frame.m_ViewSize) {
        m_ViewWidth = m_Frame.m_ViewSize->first;
        m_ViewHeight = m_Frame.m_ViewSize->second;
    }
    // The view the recorded frames were drawn in, whatever the window here.
    CGameView& view = m_Game.View();
    // Compared on each frame, so a resize of the window during playback is undone by the next one.
    if (view.GetViewWidth() != m_ViewWidth || view.GetViewHeight() != m_ViewHeight)
        view.SetViewSize(m_ViewWidth, m_ViewHeight);
    if (m_Frame.m_SongLoading)
        m_SongLoading = *m_Frame.m_SongLoading;
    // AdmitFocusChange lets a change through only while this is set, so it must be cleared
    // straight after the recorded ones.
    m_Injecting = true;
    for (bool focus : m_Frame.m_Focus)
        m_Game.OnFocusChanged(focus);
    m_Injecting = false;
}

// Called twice in frame 0, and only the call that matches m_BetweenFrames acts. The pending text
// is queued after the level is set up and ahead of the frame's own text, as it was when recorded.
void CReplayPlayer::StartFirstFrame(bool betweenFrames)
{
    const ReplayStart& s = m_Replay.m_Start;
    if (s.m_BetweenFrames != betweenFrames)
        return;
    if (betweenFrames)
        m_Clock.Set(s.m_ClockMicroseconds); // the frame's time moves it on from there
    StartLevel();
    if (Playing())
        Inject(s.m_PendingText);
}

bool CReplayPlayer::SongLoading(bool loading) { return Playing() ? m_SongLoading : loading; }

float CReplayPlayer::FrameTime(float milliseconds)
{
    if (!Playing())
        return milliseconds;
    // The recorded clock is already the one read in this frame, so the frame's time is not added
    // to it. The smoothed rate is put back here, before BeforeCommands sets up the level, because
    // it was taken before that frame's update smoothed it.
    if (m_Index == 0 && !m_Replay.m_Start.m_BetweenFrames) {
        // The attempt starts within this frame, whose update began before it did.
        m_Clock.Set(m_Replay.m_Start.m_ClockMicroseconds);
        GetGameFlags().m_SmoothedFps = m_Replay.m_Start.m_SmoothedFps;
    } else {
        m_Clock.Advance(m_Frame.m_Timing.m_Microseconds);
    }
    m_PlayedMicroseconds += m_Frame.m_Timing.m_Microseconds;
    if (m_Frame.m_HasPointer) {
        m_PointerX = m_Frame.m_PointerX;
        m_PointerY = m_Frame.m_PointerY;
    }
    // Set even when the frame has no pointer: the encoder drops one that has not moved, so the
    // last position still holds.
    m_Game.View().SetPointer(m_PointerX, m_PointerY);
    return m_Frame.m_Timing.m_Milliseconds;
}

void CReplayPlayer::BeforeCommands()
{
    if (!Playing())
        return;
    if (m_Index == 0)
        StartFirstFrame(false);
    if (Playing())
        Inject(m_Frame.m_Text);
}

// Leaves the current level, puts the recorded state back and only then sets the level up, since
// the set-up works from that state. m_Starting keeps OnLevelLeft from taking these steps for an
// early end.
void CReplayPlayer::StartLevel()
{
    const ReplayStart& s = m_Replay.m_Start;
    m_Starting = true;
    m_Game.LeaveLevel();
    RestoreStart(m_Game, s);
    if (s.m_Zone != 0)
        m_Game.Menus().HideMainMenu();
    m_Game.RestartCurrentLevel(s.m_NewLevel);
    DeactivateBindingSet(L"menu");
    ActivateBindingSet(L"game");
    m_Starting = false;
    // If a Stop came during the set-up, the phase is no longer kPlaying and End leaves the
    // kStopped verdict alone.
    if (WorldFingerprint(m_Game.World()) != s.m_SetupFingerprint)
        End(EReplayVerdict::kSetupDiffers);
}

// Judges the frame once the world has stepped. The checkpoint comes first, then the last frame,
// and only then m_Finished: a level that finishes on the last recorded frame is the expected end
// and is compared with m_End.
void CReplayPlayer::EndUpdate()
{
    if (m_StopRequested && m_StopsWhenAsked && (Playing() || m_Phase == EPhase::kWaiting))
        Stop();
    if (Playing()) {
        const CDavodavuva& world = m_Game.World();
        if (m_Frame.m_Checkpoint && WorldFingerprint(world) != *m_Frame.m_Checkpoint) {
            End(EReplayVerdict::kDiverged);
        } else if (++m_Index == m_Replay.m_FrameCount) {
            m_Played = CaptureEnd(world);
            End(m_Played == m_Replay.m_End ? EReplayVerdict::kMatch : EReplayVerdict::kEndDiffers);
        } else if (world.m_Finished) {
            End(EReplayVerdict::kEndedEarly);
        }
    }
    // Also picks up a replay that BeginFrame refused or that was stopped during StartLevel.
    if (m_Phase == EPhase::kEnding)
        Finish();
}

void CReplayPlayer::OnLevelStarting(bool) { OnLevelLeft(); }

// A level left or started by anything but StartLevel means the run no longer follows the
// recording.
void CReplayPlayer::OnLevelLeft()
{
    if (Playing() && !m_Starting)
        End(EReplayVerdict::kEndedEarly);
}

bool CReplayPlayer::AdmitFocusChange(bool) { return m_Injecting; }

// Outside text is dropped during playback, but first searched for a menu request. That only sets a
// flag for EndUpdate, so the tap is not removed while it is being asked.
bool CReplayPlayer::AdmitOutsideText(const wchar_t* text, int length)
{
    if (m_Injecting)
        return true;
    if (AsksForMenu(text, length))
        m_StopRequested = true;
    return false;
}

bool CReplayPlayer::AdmitLine(const CTokenizer& tokens) { return IsPlayLine(tokens); }

void CReplayPlayer::Inject(const std::string& text)
{
    if (text.empty())
        return;
    CSmartPtr<CCommandController> controller = GetCommandController();
    if (!controller)
        return;
    // Marks the text as the replay's own, so that AdmitOutsideText does not drop it.
    m_Injecting = true;
    controller->AddText(CWideString::FromUtf8(text).CStr());
    m_Injecting = false;
}

// Only the first verdict counts, as later calls find the phase changed. The hooks stay in until
// Finish, so this can be called from inside the game's own callbacks.
void CReplayPlayer::End(EReplayVerdict verdict)
{
    if (m_Phase != EPhase::kPlaying)
        return;
    m_Verdict = verdict;
    m_FailedFrame = m_Index + 1; // counted from 1, as a player counts
    // For the other two verdicts EndUpdate has already captured the end it compared.
    if (verdict != EReplayVerdict::kMatch && verdict != EReplayVerdict::kEndDiffers)
        m_Played = CaptureEnd(m_Game.World());
    m_Phase = EPhase::kEnding;
}

void CReplayPlayer::Finish()
{
    // What the replay held down is let go: the player's own input starts from nothing held.
    g_FireHeld = false;
    m_Game.m_TimeRamp = GameRamp();
    m_Game.m_ZoomRamp = GameRamp();
    ApplyRunSettings(m_PreviousSettings);
    m_Game.World().m_MultiTouch = m_PreviousMultiTouch;
    m_Game.SetPlayback(false);
    SetCommandTap(m_PreviousTap);
    m_Game.SetFrameInput(m_PreviousInput);
    SetGameClock(m_PreviousClock);
    // Set before the callback, so that the destructor does not call Finish a second time.
    m_Phase = EPhase::kOver;
    LogPrint(L"Replay: %ls", CWideString::FromUtf8(Describe()).CStr());
    if (m_OnOver)
        m_OnOver();
}

// m_FailedFrame depends on the verdict: for kStopped it counts the frames played whole, otherwise
// it is a frame number counted from 1.
std::string CReplayPlayer::Describe() const
{
    const uint32_t total = m_Replay.m_FrameCount;
    const double seconds = static_cast<double>(m_PlayedMicroseconds) * 1e-6;
    char text[512];
    switch (m_Verdict) {
    case EReplayVerdict::kPlaying:
        std::snprintf(text, sizeof text, "playing frame %u of %u", m_Index, total);
        break;
    case EReplayVerdict::kMatch:
        std::snprintf(text, sizeof text, "the replay plays as it was recorded: %s, %u frames",
                      DescribeEnd(m_Played).c_str(), total);
        break;
    case EReplayVerdict::kSetupDiffers:
        std::snprintf(text, sizeof text,
                      "the replay does not match this build: the level does not set up as it did when it was "
                      "recorded");
        break;
    case EReplayVerdict::kDiverged:
        // Only frames with a checkpoint are compared, so the difference may have begun earlier;
        // hence "by frame".
        std::snprintf(text, sizeof text,
                      "the replay does not match this build: by frame %u of %u (%.1f s in) it plays "
                      "differently",
                      m_FailedFrame, total, seconds);
        break;
    case EReplayVerdict::kEndedEarly:
        std::snprintf(text, sizeof text,
                      "the replay does not match this build: the level ended at frame %u of %u (%s)", m_FailedFrame,
                      total, DescribeEnd(m_Played).c_str());
        break;
    case EReplayVerdict::kEndDiffers:
        std::snprintf(text, sizeof text, "the replay does not match this build: it ends %s where it was recorded %s",
                      DescribeEnd(m_Played).c_str(), DescribeEnd(m_Replay.m_End).c_str());
        break;
    case EReplayVerdict::kStopped:
        std::snprintf(text, sizeof text, "the replay was stopped after %u of its %u frames", m_FailedFrame, total);
        break;
    case EReplayVerdict::kNeedsFreshStart:
        std::snprintf(text, sizeof text,
                      "the replay starts in the game's first frames: it plays only from a fresh start of the "
                      "game (tarvo replay FILE)");
        break;
    }
    return text;
}
