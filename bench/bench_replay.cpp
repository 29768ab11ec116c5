// What recording every attempt costs: the time the recorder takes in each frame of the real
// game (its hooks only, timed one by one), and the bytes a minute of play makes. A level of
// 3000 blobs around an attractor with the fire button held every other second (an automatic
// shot every 200 ms, each reading the pointer, which moves every second), and a first level
// left alone; each with the frame times of the runner (always the same) and of a window (a few
// microseconds up and down).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>

#include "console/Command.h"
#include "core/File.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "replay/ReplayRecorder.h"
#include "replay/ReplayState.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"

namespace {

using Clock = std::chrono::steady_clock;

// The recorder, with the time spent in it.
class CTimedRecorder : public CReplayRecorder {
public:
    using CReplayRecorder::CReplayRecorder;
    void BeginFrame() override
    {
        m_FrameSeconds = 0.0;
        Time([&] { CReplayRecorder::BeginFrame(); });
    }
    bool SongLoading(bool loading) override
    {
        Time([&] { loading = CReplayRecorder::SongLoading(loading); });
        return loading;
    }
    float FrameTime(float ms) override
    {
        Time([&] { ms = CReplayRecorder::FrameTime(ms); });
        return ms;
    }
    void BeforeCommands() override { Time([&] { CReplayRecorder::BeforeCommands(); }); }
    void EndUpdate() override
    {
        Time([&] { CReplayRecorder::EndUpdate(); });
        m_WorstFrame = std::max(m_WorstFrame, m_FrameSeconds);
    }
    void OnLevelStarting(bool newLevel) override { Time([&] { CReplayRecorder::OnLevelStarting(newLevel); }); }
    void OnLevelStarted() override { Time([&] { CReplayRecorder::OnLevelStarted(); }); }
    void OnLevelLeft() override { Time([&] { CReplayRecorder::OnLevelLeft(); }); }
    void OnOutsideText(const wchar_t* text, int length) override
    {
        Time([&] { CReplayRecorder::OnOutsideText(text, length); });
    }

    double m_Seconds = 0.0;
    double m_WorstFrame = 0.0;

private:
    template <class F>
    void Time(F&& f)
    {
        const Clock::time_point start = Clock::now();
        f();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        m_Seconds += seconds;
        m_FrameSeconds += seconds;
    }

    double m_FrameSeconds = 0.0;
};

// The attempts finished, by their size.
class CCountingSink : public IReplaySink {
public:
    void OnAttemptRecorded(const ReplayData& replay) override { m_Bytes += replay.m_Frames.size(); }
    size_t m_Bytes = 0;
};

struct RecordedGame {
    RecordedGame()
    {
        char folder[] = "/tmp/tarvo-bench-XXXXXX";
        if (mkdtemp(folder))
            SetUserDirectory(CWideString::FromUtf8(std::string(folder) + "/"));
        ResetSimGlobals();
        SetGameClock(&m_Clock);
        m_Stats.LoadStats(false);
        m_Game = std::make_unique<CGame>(m_World, m_Stats);
        m_Game->SetViewSize(1280, 720);
        m_Controller = new CCommandController;
        GetCommandController() = m_Controller;
        RegisterGameCommands(*m_Controller, *m_Game);
        m_Recorder = std::make_unique<CTimedRecorder>(*m_Game, m_Sink);
        for (int i = 0; i < 2; ++i)
            Frame(12500); // the start-up frames
    }
    ~RecordedGame()
    {
        m_Recorder.reset();
        GetCommandController() = CSmartPtr<CCommandController>();
        m_Game.reset();
        SetGameClock(nullptr);
        DeleteGameFlags();
    }
    void Enter(int zone, int level)
    {
        m_World.m_Zone = zone;
        m_Game->EnterLevel(level);
        // Past the introduction: the level runs under the player's control.
        for (int i = 0; i < 2000 && !(m_World.m_SimSpeed > 0.0f && GetGameFlags().m_PlayerInControl); ++i) {
            m_Controller->AddText(L"advanceScriptText\n");
            Frame(12500);
        }
    }
    void Frame(uint32_t us)
    {
        m_Game->DrawFrame();
        m_Clock.Advance(us);
        m_Game->Update(static_cast<float>(us) / 1000.0f);
        m_Seconds += us * 1e-6;
    }
    double Bytes() const { return static_cast<double>(m_Sink.m_Bytes + m_Recorder->RecordedBytes()); }

    CManualGameClock m_Clock{3600LL * 1000 * 1000};
    CDavodavuva m_World;
    CGameStats m_Stats;
    std::unique_ptr<CGame> m_Game;
    CSmartPtr<CCommandController> m_Controller;
    CCountingSink m_Sink;
    std::unique_ptr<CTimedRecorder> m_Recorder;
    double m_Seconds = 0.0;
};

// range(0): 1 for the busy level, 0 for the quiet one; range(1): microseconds of jitter.
void BM_RecordingAFrame(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    const int jitter = static_cast<int>(state.range(1));
    RecordedGame game;
    game.Enter(busy ? 22 : 2, busy ? 2 : 1);
    std::mt19937 random(16);
    game.m_Recorder->m_Seconds = 0.0;
    game.m_Recorder->m_WorstFrame = 0.0;
    const double bytesBefore = game.Bytes(), secondsBefore = game.m_Seconds;
    int64_t frames = 0;
    for (auto _ : state) {
        if (busy && frames % 80 == 0) {
            game.m_Game->OnPointerMove(640 + static_cast<int>(random() % 400) - 200, 360);
            game.m_Controller->AddText(frames % 160 == 0 ? L"fireMass 1\n" : L"fireMass 0\n");
        }
        if (game.m_World.m_Finished) {
            game.m_Controller->AddText(L"restartLevel\n");
        }
        const int wobble = jitter ? static_cast<int>(random() % (2 * jitter + 1)) - jitter : 0;
        game.Frame(static_cast<uint32_t>(12500 + wobble));
        ++frames;
    }
    const double minutes = (game.m_Seconds - secondsBefore) / 60.0;
    state.counters["recorder_us_per_frame"] = game.m_Recorder->m_Seconds * 1e6 / static_cast<double>(frames);
    state.counters["recorder_us_worst_frame"] = game.m_Recorder->m_WorstFrame * 1e6;
    state.counters["bytes_per_minute"] = (game.Bytes() - bytesBefore) / minutes;
    state.counters["blobs"] = game.m_World.m_BlobCount;
}
BENCHMARK(BM_RecordingAFrame)
    ->ArgNames({"busy", "jitter_us"})
    ->Args({1, 0})
    ->Args({1, 3})
    ->Args({0, 0})
    ->Args({0, 3})
    ->Iterations(4800) // a minute of play at 80 frames a second
    ->Unit(benchmark::kMicrosecond);

// The heaviest moments of recording, on their own: a checkpoint (the fingerprint of every
// blob) and the start of an attempt (the state it starts from, and the fingerprint).
void BM_CheckpointOf3000Blobs(benchmark::State& state)
{
    RecordedGame game;
    game.Enter(22, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(WorldFingerprint(game.m_World));
    state.counters["blobs"] = game.m_World.m_BlobCount;
}
BENCHMARK(BM_CheckpointOf3000Blobs)->Unit(benchmark::kMicrosecond);

void BM_AttemptStart(benchmark::State& state)
{
    RecordedGame game;
    game.Enter(22, 2);
    for (auto _ : state) {
        ReplayStart start = CaptureStart(*game.m_Game, false);
        start.m_SetupFingerprint = WorldFingerprint(game.m_World);
        benchmark::DoNotOptimize(start);
    }
}
BENCHMARK(BM_AttemptStart)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
