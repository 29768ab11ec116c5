/*
 * Copies the state of the running game into plain replay records and back, and hashes the world so
 * that two runs can be compared bit for bit. Capture and restore share ForEachGameField, so a
 * field listed there is handled in both directions. Moments such as the last eject are kept as
 * ages against the game's clock and turned back into moments on restore. Run settings travel
 * beside them as UTF-8 pairs of name and value.
 */
#include "replay/ReplayState.h"

#include "console/ConsoleVar.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "replay/ReplayTables.h"
#include "sim/World.h"

#include <cstring>

namespace {

// 64-bit words through a multiply-and-rotate mix: quick enough for every frame of 3000 blobs.
class CFingerprint {
public:
    // For a given state, two different words cannot lead to the same next state: the xor, the
    // multiplication by an odd number and the shift-xor can each be undone. The order of the words
    // counts.
    void Word(uint64_t w)
    {
        m_Value ^= w;
        m_Value *= 0x9e3779b97f4a7c15ull;
        m_Value ^= m_Value >> 29;
    }
    void Floats(float a, float b)
    {
        // The raw bits are hashed, not the values, so 0.0f and -0.0f differ although they compare
        // equal. Floats(1.0f, 0.0f) mixes in the word 0x3f80000000000000.
        uint32_t x = 0, y = 0;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        Word(static_cast<uint64_t>(x) << 32 | y);
    }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 0x6a09e667f3bcc908ull;
};

ReplayRamp RampOf(const GameRamp& ramp)
{
    return ReplayRamp{ramp.m_Delay, ramp.m_Direction, static_cast<int32_t>(ramp.m_Tap)};
}

void SetRamp(GameRamp& ramp, const ReplayRamp& r)
{
    ramp.m_Delay = r.m_Delay;
    ramp.m_Direction = r.m_Direction;
    ramp.m_Tap = static_cast<ERampTap>(r.m_Tap);
}

// Rounds down, so 1999 microseconds give 1. The cast keeps the low 32 bits, which wrap after about
// 49.7 days.
uint32_t ClockMilliseconds() { return static_cast<uint32_t>(GetGameClock().NowMicroseconds() / 1000); }

} // namespace

// Adding, dropping or reordering a field here changes the result, and replays already recorded
// would stop matching at their setup, checkpoints and end.
uint64_t WorldFingerprint(const CDavodavuva& world)
{
    CFingerprint f;
    f.Word(static_cast<uint64_t>(world.m_BlobCount));
    for (int i = 0; i < world.m_BlobCount; ++i) {
        const CBlob& b = world.Blob(i);
        f.Floats(b.m_X, b.m_Y);
        f.Floats(b.m_VX, b.m_VY);
        f.Floats(b.m_Mass, b.m_Radius);
    }
    f.Floats(world.m_LevelTime, world.m_WinTimer);
    // The flags take bits 0 to 2 and the goal count starts at bit 8: won and finished with 3
    // objects left gives 0x305.
    f.Word(static_cast<uint64_t>(world.m_Won) | static_cast<uint64_t>(world.m_PlayerDead) << 1 |
           static_cast<uint64_t>(world.m_Finished) << 2 | static_cast<uint64_t>(world.m_GoalObjectsLeft) << 8);
    return f.Value();
}

namespace {

// Every field of the start that is a field of the running game, paired with it: capturing
// copies the game's into the start, restoring copies them back.
template <class Copy>
void ForEachGameField(ReplayStart& s, CGame& game, Copy&& copy)
{
    // The callback gets the replay's field first and the game's second; which of the two it
    // assigns to sets the direction.
    CDavodavuva& w = game.World();
    GameFlags& flags = GetGameFlags();
    CGameView& v = game.View();
    copy(s.m_Zone, w.m_Zone);
    copy(s.m_Level, w.m_Level);
    copy(s.m_Attempt, w.m_Attempt);
    copy(s.m_VariantSeed, w.m_VariantSeed);
    copy(s.m_TargetTimeDilation, w.m_TargetTimeDilation);
    copy(s.m_MultiTouch, w.m_MultiTouch);
    copy(s.m_EnteredFromPreviousZone, w.m_EnteredFromPreviousZone);
    copy(s.m_VariantWinCounted, w.m_VariantWinCounted);
    copy(s.m_TutorialCompletePending, w.m_TutorialCompletePending);
    copy(s.m_Failures, w.m_Failures);
    copy(s.m_RunStartLevel, w.m_RunStartLevel);
    copy(s.m_NextZone, w.m_NextZone);
    copy(s.m_EjectFraction, w.m_EjectFraction);
    copy(s.m_FireHeld, g_FireHeld);
    copy(s.m_HudFade, v.m_HudFade);
    copy(s.m_Paused, flags.m_Paused);
    copy(s.m_MenuMode, flags.m_MenuMode);
    copy(s.m_ZoomEnabled, flags.m_ZoomEnabled);
    copy(s.m_Zoom, v.m_Zoom);
    copy(s.m_TargetZoom, v.m_TargetZoom);
    copy(s.m_MinZoom, v.m_MinZoom);
    copy(s.m_MaxZoom, v.m_MaxZoom);
    copy(s.m_EdgeMarginX, v.m_EdgeMarginX);
    copy(s.m_EdgeMarginY, v.m_EdgeMarginY);
    copy(s.m_ViewLeft, v.m_ViewLeft);
    copy(s.m_ViewRight, v.m_ViewRight);
    copy(s.m_ViewTop, v.m_ViewTop);
    copy(s.m_ViewBottom, v.m_ViewBottom);
    copy(s.m_Fade, v.m_Fade);
    copy(s.m_PointerX, v.m_MouseX);
    copy(s.m_PointerY, v.m_MouseY);
}

} // namespace

ReplayStart CaptureStart(CGame& game, bool newLevel)
{
    ReplayStart s;
    ForEachGameField(s, game, [](auto& field, const auto& live) { field = live; });
    const CDavodavuva& w = game.World();
    s.m_NewLevel = newLevel;
    // An age does not depend on what the clock reads at playback: an eject at 4200 ms captured at
    // 5000 is stored as 800, and restored at 90000 it becomes 89200.
    s.m_MsSinceLastEject = ClockMilliseconds() - w.m_LastEjectMs;
    s.m_TimeRamp = RampOf(game.m_TimeRamp);
    s.m_ZoomRamp = RampOf(game.m_ZoomRamp);
    s.m_UsSinceTimeWarp = GetGameClock().NowMicroseconds() - game.m_LastTimeWarpOn;
    s.m_StartupFrames = GetGameFlags().m_StartupFrames;
    s.m_ViewWidth = game.View().GetViewWidth();
    s.m_ViewHeight = game.View().GetViewHeight();
    s.m_ClockMicroseconds = GetGameClock().NowMicroseconds();
    s.m_Settings = CaptureRunSettings();
    return s;
}

void RestoreStart(CGame& game, const ReplayStart& start)
{
    // Settings go in before the fields, so the captured fields have the last word. The clock must
    // be set before this call, since the ages below are subtracted from it. The start-up frame
    // count, clock reading, frame timing and queued text are not put back here.
    ApplyRunSettings(start.m_Settings);
    // The view's size first: the fields of the view below are for it.
    game.View().SetViewSize(start.m_ViewWidth, start.m_ViewHeight);
    // A copy, because ForEachGameField takes a start it may write to, as capturing needs.
    ReplayStart s = start;
    ForEachGameField(s, game, [](const auto& field, auto& live) { live = field; });
    game.World().m_LastEjectMs = ClockMilliseconds() - s.m_MsSinceLastEject;
    SetRamp(game.m_TimeRamp, s.m_TimeRamp);
    SetRamp(game.m_ZoomRamp, s.m_ZoomRamp);
    game.m_LastTimeWarpOn = GetGameClock().NowMicroseconds() - s.m_UsSinceTimeWarp;
}

ReplayEnd CaptureEnd(const CDavodavuva& w)
{
    ReplayEnd e;
    // Winning goes first: a level both won and with the player dead counts as won, and one with
    // neither as left.
    e.m_Outcome = w.m_Won ? EReplayOutcome::kWon : w.m_PlayerDead ? EReplayOutcome::kLost : EReplayOutcome::kLeft;
    e.m_CountsForBests = w.m_Won && w.m_CountsForStats && w.m_VariantSeed == 0;
    e.m_LevelTime = w.m_LevelTime;
    // The player is blob 0; a world without blobs gives a mass of 0 instead of reading a blob that
    // is not there.
    e.m_PlayerMass = w.m_BlobCount > 0 ? w.Blob(0).m_Mass : 0.0f;
    e.m_ActiveTime = w.m_ActiveTime;
    e.m_MassSpent = w.m_EjectedFraction;
    e.m_Fingerprint = WorldFingerprint(w);
    return e;
}

std::vector<std::pair<std::string, std::string>> CaptureRunSettings()
{
    std::vector<std::pair<std::string, std::string>> settings;
    for (CConsoleVar* var : GetRunSettings())
        settings.emplace_back(CWideString(var->GetName()).ToUtf8(), var->GetString().ToUtf8());
    return settings;
}

void ApplyRunSettings(const std::vector<std::pair<std::string, std::string>>& settings)
{
    for (const auto& [name, value] : settings) {
        const CWideString wideName = CWideString::FromUtf8(name);
        // A setting that the list does not name keeps its present value, and if a name occurs
        // twice the later value stays.
        for (CConsoleVar* var : GetRunSettings())
            if (wideName.Compare(var->GetName(), false) == 0)
                var->SetString(CWideString::FromUtf8(value).CStr(), false);
    }
}
