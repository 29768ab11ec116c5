/*
 * Measures frame times by wrapping the game's adapter and watching the frame loop. RunGameApp
 * starts the application, reads the request and runs either the plain adapter or the wrapper,
 * which enters the requested level on its first initialisation. OnFrame then goes through warm-up,
 * an unlimited measurement and a limited run. The last of these ends in a printed report and an
 * exit request.
 */
#include "app/TimeDemo.h"

#include "app/CommandLine.h"
#include "app/TextFormat.h"
#include "console/Settings.h"
#include "core/AppControl.h"
#include "core/Log.h"
#include "game/Game.h"
#include "game/ScriptSequence.h"
#include "render/BlobRenderer.h"
#include "sim/World.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

// Accepts a whole decimal token from 0 to 1000000. "12x" fails because parsing stops before the
// end, and a number too big for long is clamped by wcstol and fails the range test. On failure the
// value is left alone.
bool ParseCount(const CWideString& token, int& value)
{
    if (token.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    const long v = std::wcstol(token.CStr(), &end, 10);
    if (!end || *end != L'\0' || v < 0 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

bool ParseTimeDemo(const CommandLine& commandLine, TimeDemoOptions& options, std::string& error)
{
    const int at = commandLine.FindOption(L"timedemo");
    if (at < 0)
        return false;
    const CTokenizer& tokens = commandLine.GetTokens();
    // Three tokens must follow the word: with it at index 1, the count must be at least 5. A bad
    // request still returns true, so callers have to look at the error before using the options,
    // which may be partly filled in.
    if (at + 3 >= tokens.GetCount() || !ParseCount(tokens.GetToken(at + 1), options.m_Zone) ||
        !ParseCount(tokens.GetToken(at + 2), options.m_Level) || !ParseCount(tokens.GetToken(at + 3), options.m_Frames) ||
        options.m_Frames < 1 || options.m_Level < 1) {
        error = "timedemo needs a zone (0 for the menu world), a level and a number of frames: timedemo ZONE LEVEL "
                "FRAMES [fill]";
        return true;
    }
    options.m_FullScreenLayersOnly =
        at + 4 < tokens.GetCount() && tokens.GetToken(at + 4).Compare(L"fill", false) == 0;
    return true;
}

// Takes the times in microseconds and by value, since sorting must not reorder the caller's list.
// An empty list returns zeros before the rank below could wrap around.
FrameTimeSummary SummariseFrameTimes(std::vector<int64_t> times)
{
    FrameTimeSummary out;
    out.m_Frames = static_cast<int>(times.size());
    if (times.empty())
        return out;
    int64_t total = 0;
    for (int64_t t : times)
        total += t;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    out.m_Seconds = static_cast<double>(total) / 1e6;
    out.m_Fps = out.m_Seconds > 0.0 ? static_cast<double>(n) / out.m_Seconds : 0.0;
    out.m_MedianMs = (n % 2 ? static_cast<double>(times[n / 2])
                            : 0.5 * static_cast<double>(times[n / 2 - 1] + times[n / 2])) / 1000.0;
    // The smallest time that at least 99 % of the frames keep to.
    const size_t rank = std::min(n - 1, (n * 99 + 99) / 100 - 1);
    out.m_P99Ms = static_cast<double>(times[rank]) / 1000.0;
    return out;
}

CTimeDemo::CTimeDemo(CGame& game, IAppGame& inner, const TimeDemoOptions& options, IBlobRenderer* renderer)
    : m_Game(game), m_Inner(inner), m_Renderer(renderer), m_Options(options)
{
    if (m_Renderer)
        m_Renderer->SetFullScreenLayersOnly(options.m_FullScreenLayersOnly);
    // Reserved up front so that the list does not reallocate in the middle of the measurement.
    m_FrameTimes.reserve(static_cast<size_t>(options.m_Frames));
}

void CTimeDemo::PreInitialize() { m_Inner.PreInitialize(); }

bool CTimeDemo::Initialize(bool sound, bool splash)
{
    const bool ok = m_Inner.Initialize(sound, splash);
    // The level is entered once, even if the adapter is initialised again.
    if (m_Entered)
        return ok;
    m_Entered = true;
    // A measurement is not a game: nothing of it goes into the player's records.
    m_Game.World().SetStats(nullptr);
    // Zone 0 stays in the world that the inner adapter set up.
    if (m_Options.m_Zone != 0 && !m_Game.EnterZoneLevel(m_Options.m_Zone, m_Options.m_Level)) {
        Print(FormatLine("timedemo: there is no level %d in zone %d", m_Options.m_Level, m_Options.m_Zone));
        RequestAppExit();
        return ok;
    }
    // From the moment the level's cards are over.
    if (ScriptSequence* cards = m_Game.TutorialScript())
        cards->m_Current = static_cast<uint32_t>(cards->m_Elements.size());
    // An index past the last element marks the card sequence as finished.
    return ok;
}

void CTimeDemo::DrawFrame() { m_Inner.DrawFrame(); }

void CTimeDemo::Update(float frameMilliseconds) { m_Inner.Update(frameMilliseconds); }

void CTimeDemo::Teardown(bool final) { m_Inner.Teardown(final); }

// The counter is raised before the phase is looked at, so the 30th warm-up frame ends the warm-up
// and is itself not recorded. The phase also drives IsLimiterOn, so entering Limited turns the
// limiter on.
void CTimeDemo::OnFrame(int64_t frameMicroseconds, int64_t spinMicroseconds)
{
    ++m_PhaseFrames;
    switch (m_Phase) {
    case EPhase::WarmUp:
        if (m_PhaseFrames >= kWarmUpFrames) {
            m_Phase = EPhase::Measure;
            m_PhaseFrames = 0;
        }
        break;
    case EPhase::Measure:
        m_FrameTimes.push_back(frameMicroseconds);
        if (m_PhaseFrames >= m_Options.m_Frames) {
            m_Phase = EPhase::Limited;
            // Starting at -1 makes the first limited call reach 0, which is left out; calls 1 to
            // 240 are summed.
            m_PhaseFrames = -1; // the first limited frame still ends an unlimited one
        }
        break;
    case EPhase::Limited:
        if (m_PhaseFrames > 0) {
            m_LimitedTotal += frameMicroseconds;
            m_LimitedSpin += spinMicroseconds;
        }
        if (m_PhaseFrames >= kLimitedFrames)
            Finish();
        break;
    case EPhase::Done:
        break;
    }
}

void CTimeDemo::Finish()
{
    // Set first, so that frames still arriving after the exit request change no totals.
    m_Phase = EPhase::Done;
    const FrameTimeSummary s = SummariseFrameTimes(m_FrameTimes);
    Print(FormatLine("timedemo zone %d level %d%s: %d frames in %.2f s: %.1f fps, median %.2f ms, 99th percentile %.2f ms",
                 m_Options.m_Zone, m_Options.m_Level, m_Options.m_FullScreenLayersOnly ? " (full-screen layers only)" : "",
                 s.m_Frames, s.m_Seconds, s.m_Fps, s.m_MedianMs, s.m_P99Ms));
    // The share is spin time over frame time: 300000 of 3000000 microseconds gives 10 %. A zero
    // total gives 0 instead of a division by zero.
    const double share = m_LimitedTotal > 0 ? 100.0 * static_cast<double>(m_LimitedSpin) / static_cast<double>(m_LimitedTotal) : 0.0;
    Print(FormatLine("timedemo limiter: at maxFramerate %.0f the frame loop busy-waits %.1f%% of the time (%d frames)",
                 static_cast<double>(g_MaxFramerateVar.GetFloat()), share, kLimitedFrames));
    RequestAppExit();
}

void CTimeDemo::Print(const std::string& line)
{
    m_Report += line + "\n";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    LogPrint(L"%ls", CWideString::FromUtf8(line).CStr());
}

int RunGameApp(int argc, char** argv, CGame& game, IAppGame& adapter, const AppWindowFactory& makeWindow,
               IBlobRenderer* renderer)
{
    TimeDemoOptions demoOptions;
    std::string error;
    // The start-up reads the command line.
    AppOptions options = StartApp(argc, argv, adapter);
    int status = 0;
    if (ParseTimeDemo(GetCommandLine(), demoOptions, error)) {
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            LogError(L"%ls", CWideString::FromUtf8(error).CStr());
            // StartApp has already run with this adapter and the loops are skipped here, so the
            // final teardown is called directly.
            adapter.Teardown(true);
            status = 2;
        } else {
            CTimeDemo timed(game, adapter, demoOptions, renderer);
            // The wrapper is passed twice: as the game to run and as the observer of the frame
            // times.
            status = RunAppLoops(argc, argv, timed, makeWindow, options, &timed);
        }
    } else {
        status = RunAppLoops(argc, argv, adapter, makeWindow, options);
    }
    DestroyLog();
    return status;
}
