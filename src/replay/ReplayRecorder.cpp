/*
 * Turns a level attempt into one ReplayData for the sink while the game plays it. OnLevelStarting
 * captures the state before the level is set up, and OnLevelStarted opens the encoder. From then
 * on BeginFrame, SongLoading, FrameTime and BeforeCommands fill m_Frame, and EndUpdate adds it to
 * the stream. An open m_Encoder marks an attempt in progress; Finish or Drop closes it. Text and
 * focus changes wait in the pending members until a frame takes them in.
 */
#include "replay/ReplayRecorder.h"

#include "core/Log.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "replay/ReplayBuild.h"
#include "replay/ReplayState.h"
#include "sim/World.h"

CReplayRecorder::CReplayRecorder(CGame& game, IReplaySink& sink)
    : m_Game(game), m_Sink(sink), m_Clock(GetGameClock().NowMicroseconds()), m_PreviousClock(&GetGameClock())
{
    SetGameClock(&m_Clock);
    m_Game.SetFrameInput(this);
    SetCommandTap(this);
}

// Each hook is taken out only while it is still this object's. An attempt still open goes with the
// encoder and does not reach the sink.
CReplayRecorder::~CReplayRecorder()
{
    if (&m_Game.FrameInput() == this)
        m_Game.SetFrameInput(nullptr);
    if (GetCommandTap() == this)
        SetCommandTap(nullptr);
    if (&GetGameClock() == &m_Clock)
        SetGameClock(m_PreviousClock);
}

size_t CReplayRecorder::RecordedBytes() const { return m_Encoder ? m_Encoder->Size() : 0; }

void CReplayRecorder::BeginFrame()
{
    m_Frame = FrameRecord();
    m_Frame.m_Focus.swap(m_PendingFocus);
    const CGameView& view = m_Game.View();
    if (view.GetViewWidth() != m_ViewWidth || view.GetViewHeight() != m_ViewHeight) {
        m_ViewWidth = view.GetViewWidth();
        m_ViewHeight = view.GetViewHeight();
        m_Frame.m_ViewSize = std::make_pair(m_ViewWidth, m_ViewHeight);
    }
}

bool CReplayRecorder::SongLoading(bool loading)
{
    if (loading != m_SongLoading) {
        m_SongLoading = loading;
        m_Frame.m_SongLoading = loading;
    }
    return loading;
}

float CReplayRecorder::FrameTime(float milliseconds)
{
    m_Timing.m_Milliseconds = milliseconds;
    m_Timing.m_Microseconds = MicrosecondsOf(milliseconds);
    // The clock moves by the same whole microseconds that the frame stores, so rounding cannot
    // make the two drift apart.
    m_Clock.Advance(m_Timing.m_Microseconds);
    m_Frame.m_Timing = m_Timing;
    m_SmoothedFpsBefore = GetGameFlags().m_SmoothedFps;
    m_PointerReadsBefore = m_Game.View().GetPointerReads();
    m_InUpdate = true;
    return milliseconds;
}

void CReplayRecorder::BeforeCommands()
{
    m_Frame.m_Text.swap(m_PendingText);
    m_PendingText.clear();
    // Only commands leave a level: what they may leave is the level as the last frame ended it.
    CSmartPtr<CCommandController> controller = GetCommandController();
    // Capturing the end hashes every blob, so it is done only when queued text could leave the
    // level.
    m_CommandsRunning = controller && controller->HasQueuedText();
    if (m_Encoder && m_CommandsRunning)
        m_EndBeforeCommands = CaptureEnd(m_Game.World());
}

void CReplayRecorder::EndUpdate()
{
    m_CommandsRunning = false;
    m_InUpdate = false;
    if (!m_Encoder)
        return;
    const CDavodavuva& world = m_Game.World();
    // A moved read count means the pointer was used: 41 before and 43 now sets it, 41 and 41 does
    // not.
    m_Frame.m_HasPointer = m_Game.View().GetPointerReads() != m_PointerReadsBefore;
    m_Frame.m_PointerX = m_Game.View().m_MouseX;
    m_Frame.m_PointerY = m_Game.View().m_MouseY;
    // This frame is not yet added, so Count() + 1 is its number from one: with 256, checkpoints
    // fall on frame indexes 255, 511 and so on.
    if ((m_Encoder->Count() + 1) % kCheckpointFrames == 0)
        m_Frame.m_Checkpoint = WorldFingerprint(world);
    if (m_Frame.m_Focus.size() + 4 > kMaxFrameEvents) {
        Drop(L"the window's focus changed too often in one frame");
        return;
    }
    m_Encoder->Add(m_Frame);
    m_Frame = FrameRecord();
    if (m_Encoder->Size() > kMaxAttemptBytes)
        Drop(L"the attempt grew too long to keep");
    else if (world.m_Finished)
        Finish(CaptureEnd(world));
}

void CReplayRecorder::OnLevelStarting(bool newLevel)
{
    OnLevelLeft();
    if (m_Game.World().m_Zone == 0 || m_Game.IsPlayback())
        return;
    if (m_Game.IsSplashRunning()) {
        // The splash runs the world at its own pace: no replay could follow it.
        LogPrint(L"A level started during the splash is not recorded");
        return;
    }
    m_Data = ReplayData();
    m_Data.m_Start = CaptureStart(m_Game, newLevel);
    // CaptureStart leaves these fields to its caller. They come from the latest FrameTime, so a
    // level started in mid-update gets that frame's values.
    m_Data.m_Start.m_SmoothedFps = m_SmoothedFpsBefore;
    m_Data.m_Start.m_Timing = m_Timing;
    m_Data.m_Start.m_SongLoading = m_SongLoading;
    m_Data.m_Start.m_BetweenFrames = !m_InUpdate;
    if (CSmartPtr<CCommandController> controller = GetCommandController())
        m_Data.m_Start.m_PendingText = controller->GetText().ToUtf8();
    m_StartTaken = true;
}

void CReplayRecorder::OnLevelStarted()
{
    // No start is held when OnLevelStarting turned the level down or it was left again before its
    // setup ended.
    if (!m_StartTaken)
        return;
    m_StartTaken = false;
    m_Data.m_Start.m_SetupFingerprint = WorldFingerprint(m_Game.World());
    m_Encoder = std::make_unique<CFrameEncoder>(m_Data.StreamStart());
    // The frame the attempt started in (or, between frames, the next one) is its first; what
    // it gathered before belongs to the start.
    m_Frame = FrameRecord();
    // FrameTime has already run for this frame, so its timing must be put back after the reset.
    m_Frame.m_Timing = m_Timing;
    m_PendingText.clear();
    m_ViewWidth = m_Data.m_Start.m_ViewWidth;
    m_ViewHeight = m_Data.m_Start.m_ViewHeight;
    m_PointerReadsBefore = m_Game.View().GetPointerReads();
}

void CReplayRecorder::OnLevelLeft()
{
    m_StartTaken = false;
    if (m_Encoder)
        Finish(m_CommandsRunning ? m_EndBeforeCommands : CaptureEnd(m_Game.World()));
}

bool CReplayRecorder::AdmitFocusChange(bool focused)
{
    m_PendingFocus.push_back(focused);
    return true;
}

void CReplayRecorder::OnOutsideText(const wchar_t* text, int length)
{
    m_PendingText += CWideString(text, length).ToUtf8();
}

void CReplayRecorder::Finish(const ReplayEnd& end)
{
    // Moved out first, so m_Encoder is already null while the sink runs and the attempt cannot be
    // finished twice.
    std::unique_ptr<CFrameEncoder> encoder = std::move(m_Encoder);
    if (encoder->Count() == 0)
        return; // left in the frame it started in: nothing was played
    encoder->Flush();
    m_Data.m_Build = GetThisBuild();
    m_Data.m_FrameCount = encoder->Count();
    m_Data.m_Frames = encoder->Bytes();
    m_Data.m_End = end;
    // m_Data is cleared right after this call, so the sink must save or copy what it needs before
    // returning.
    m_Sink.OnAttemptRecorded(m_Data);
    m_Data = ReplayData();
}

void CReplayRecorder::Drop(const wchar_t* reason)
{
    LogWarning(L"The replay of this attempt is not kept: %ls", reason);
    m_Encoder.reset();
    m_Data = ReplayData();
}
