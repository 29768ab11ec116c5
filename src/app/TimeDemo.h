#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/Entry.h"

class CGame;
class IBlobRenderer;
class CommandLine;

// The timedemo: "timedemo ZONE LEVEL FRAMES" on the command line plays level LEVEL of zone ZONE
// (0: the world behind the main menu) from the moment its cards are over, with the frame
// limiter off, then prints the frames per second with the median and the 99th percentile of
// the frame time, then how much of each frame the limiter spins away at "maxFramerate", and
// exits. The run counts nothing in the player's statistics. "timedemo ZONE LEVEL FRAMES fill"
// draws only the frames' full-screen layers (the clear, the arena's background, the vignettes)
// of the same view: what the fill rate alone allows.
struct TimeDemoOptions {
    int m_Zone = 0;
    int m_Level = 1;
    int m_Frames = 0;
    bool m_FullScreenLayersOnly = false;
};
// False when the command line asks for no timedemo; `error` is set when it asks for one badly.
bool ParseTimeDemo(const CommandLine& commandLine, TimeDemoOptions& options, std::string& error);

struct FrameTimeSummary {
    int m_Frames = 0;
    double m_Seconds = 0.0;
    double m_Fps = 0.0;
    double m_MedianMs = 0.0;
    double m_P99Ms = 0.0;
};
FrameTimeSummary SummariseFrameTimes(std::vector<int64_t> frameMicroseconds);

class CTimeDemo : public IAppGame, public IFrameLoopObserver {
public:
    // Frames drawn before the measurement (texture uploads, the start-up frames).
    static constexpr int kWarmUpFrames = 30;
    // Frames of the limited run that measures the limiter's spin.
    static constexpr int kLimitedFrames = 240;

    // The renderer (may be null) is told to draw only full-screen layers when the options say so.
    CTimeDemo(CGame& game, IAppGame& inner, const TimeDemoOptions& options, IBlobRenderer* renderer = nullptr);

    void PreInitialize() override;
    bool Initialize(bool sound, bool splash) override;
    void DrawFrame() override;
    void Update(float frameMilliseconds) override;
    void Teardown(bool final) override;

    bool IsLimiterOn() const override { return m_Phase == EPhase::Limited; }
    void OnFrame(int64_t frameMicroseconds, int64_t spinMicroseconds) override;

    // What the run printed (also on standard output).
    const std::string& Report() const { return m_Report; }

private:
    enum class EPhase { WarmUp, Measure, Limited, Done };
    void Print(const std::string& line);
    void Finish();

    CGame& m_Game;
    IAppGame& m_Inner;
    IBlobRenderer* m_Renderer;
    TimeDemoOptions m_Options;
    bool m_Entered = false;
    EPhase m_Phase = EPhase::WarmUp;
    int m_PhaseFrames = 0;
    std::vector<int64_t> m_FrameTimes;
    int64_t m_LimitedTotal = 0;
    int64_t m_LimitedSpin = 0;
    std::string m_Report;
};

// The game's run: a timedemo when the command line asks for one, else the game as it is.
int RunGameApp(int argc, char** argv, CGame& game, IAppGame& adapter, const AppWindowFactory& makeWindow,
               IBlobRenderer* renderer);
