// The runner's program: its command line checked, the game started as the windowed game starts
// it (with sound, a window to draw into and the recording of attempts as asked), the script or
// the replay played, and the final teardown.
#include "app/HeadlessRunner.h"

#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/GameDisplay.h"
#include "app/WindowInput.h"
#include "app/X11Window.h"
#include "audio/GameSound.h"
#include "core/AppControl.h"
#include "core/Log.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplaySession.h"
#include "replay/ReplayStore.h"
#include "sim/World.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The drawing mode's window reports to the game only what keeps the run the script's: its size
// and the loss of the display. Keys and the pointer come from the script alone.
class CRunnerWindowInput : public IWindowInput {
public:
    explicit CRunnerWindowInput(CGame& game) : m_Game(game) {}
    void OnWindowResized() override { m_Game.OnWindowResized(); }
    void OnDisplayLost() override { m_Game.SaveBeforeLostDisplay(); }

private:
    CGame& m_Game;
};

// The script, line by line as it arrives.
void RunScript(CHeadlessRunner& runner, std::FILE* script)
{
    std::string line;
    char chunk[4096];
    bool running = true;
    while (running && std::fgets(chunk, sizeof chunk, script)) {
        line += chunk;
        if (line.empty() || line.back() != '\n') {
            if (!std::feof(script))
                continue; // a longer line: read on
        }
        running = runner.RunLine(line);
        line.clear();
    }
    if (running && !line.empty())
        runner.RunLine(line);
}

// The script or the replay, then the end of the run as closing the window ends it. The exit
// status: 0, or 3 for a replay that did not play as it was recorded.
int RunGame(CGame& game, CAppGameAdapter& adapter, CManualGameClock& clock, const HeadlessConfig& config,
            std::FILE* script, std::FILE* report, CX11Window* window, std::optional<ReplayData>& replay)
{
    game.SetViewSize(config.m_ViewWidth, config.m_ViewHeight);
    adapter.Initialize(config.m_Sound, false);

    CHeadlessRunner runner(game, clock, config, report, window);
    int status = 0;
    if (replay) {
        CReplayPlayer player(game, std::move(*replay));
        player.Start();
        if (!runner.PlayReplay(player))
            status = 3;
    } else {
        RunScript(runner, script);
    }
    if (IsAppRunning())
        game.OnWindowClosed();
    SetAppRunning(false);
    adapter.Teardown(true);
    return status;
}

} // namespace

int RunHeadless(int argc, char** argv)
{
    HeadlessConfig config;
    bool help = false;
    std::string error;
    if (!ParseHeadlessArgs(argc, argv, config, help, error)) {
        std::fprintf(stderr, "tarvo-headless: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(GetHeadlessHelp(), stdout);
        return 0;
    }
    if (!config.m_SoundTrace.empty() && !config.m_Sound) {
        std::fprintf(stderr, "tarvo-headless: --sound-trace needs --sound (see --help)\n");
        return 2;
    }
    // A replay that cannot be played is refused before the game starts.
    std::optional<ReplayData> replay;
    if (!config.m_Replay.empty()) {
        replay.emplace();
        std::string message;
        if (LoadReplayFile(config.m_Replay, *replay, message) != EReplayRead::kOk) {
            std::fprintf(stderr, "tarvo-headless: cannot play %s: %s\n", config.m_Replay.c_str(), message.c_str());
            return 2;
        }
    }
    std::FILE* script = stdin;
    if (!config.m_Script.empty() && config.m_Script != "-") {
        script = std::fopen(config.m_Script.c_str(), "rb");
        if (!script) {
            std::fprintf(stderr, "tarvo-headless: cannot read %s\n", config.m_Script.c_str());
            return 2;
        }
    }

    // What the script prints is the only thing on standard output: keep the real stream for
    // it and send whatever else the game writes there (the simulation's "zero mass!!!!") to
    // standard error.
    std::fflush(stdout);
    std::FILE* report = nullptr;
    int reportFd = dup(STDOUT_FILENO);
    if (reportFd >= 0 && (report = fdopen(reportFd, "w")) != nullptr) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
    } else {
        if (reportFd >= 0)
            close(reportFd);
        report = stdout;
    }

    // Start at a moment that is not the clock's zero, as a real clock never reads 0.
    CManualGameClock clock(3600LL * 1000 * 1000);
    SetGameClock(&clock);
    int status = 0;
    std::FILE* trace = nullptr;
    {
        // The sound outlives the game that plays through it.
        std::unique_ptr<CGameSound> sound;
        if (config.m_Sound)
            sound = std::make_unique<CGameSound>();
        if (!config.m_SoundTrace.empty()) {
            trace = std::fopen(config.m_SoundTrace.c_str(), "w");
            if (!trace)
                std::fprintf(stderr, "tarvo-headless: cannot write %s\n", config.m_SoundTrace.c_str());
        }
        if (sound && trace) {
            SoundSystem& system = sound->System();
            system.SetEffectObserver([trace, &system](int type, int sample, float gain, float pitch, int result) {
                std::fprintf(trace, "effect %d %d %.5f %.5f %d %lld\n", type, sample, static_cast<double>(gain),
                             static_cast<double>(pitch), result, static_cast<long long>(system.Backend().GetDeviceFrame()));
            });
        }
        CGame game(GetWorld(), GetGameStats());
        if (sound)
            game.SetSound(sound.get());
        if (!config.m_Particles)
            game.World().SetParticles(nullptr);
        // Every attempt played is kept, as the windowed game keeps it (not those of a replay).
        std::unique_ptr<CReplaySession> replays;
        if (!replay)
            replays = std::make_unique<CReplaySession>(game, config.m_Record);
        // The drawing mode draws with the windowed game's renderer; without it the game has none.
        std::unique_ptr<CGameDisplay> display;
        if (config.m_Render)
            display = std::make_unique<CGameDisplay>(game);
        CAppGameAdapter adapter(game);
        char windowOption[] = "window", soundOption[] = "nosound", splashOption[] = "nosplash";
        char* startArgs[] = {argv[0], windowOption, splashOption, soundOption, nullptr};
        StartApp(config.m_Sound ? 3 : 4, startArgs, adapter);
        SetAppRunning(!IsAppExitRequested()); // an exitApp in the start-up files ends the run
        CRunnerWindowInput windowInput(game);
        std::unique_ptr<CX11Window> window;
        if (config.m_Render) {
            window = std::make_unique<CX11Window>(windowInput);
            window->SetRequestedSize(config.m_ViewWidth, config.m_ViewHeight);
            if (!window->Create(CWideString(L"Tarvo"), false, 0, nullptr)) {
                LogError(L"--render needs an X display to draw on; exiting.");
                window->Destroy();
                SetAppRunning(false);
                adapter.Teardown(true);
                status = 1;
            }
        }
        if (status == 0)
            status = RunGame(game, adapter, clock, config, script, report, window.get(), replay);
        if (window)
            window->Destroy();
        if (sound)
            sound->System().SetEffectObserver(nullptr);
    }
    if (trace)
        std::fclose(trace);
    if (script != stdin)
        std::fclose(script);
    if (report != stdout)
        std::fclose(report);
    DestroyLog();
    SetGameClock(nullptr);
    return status;
}
