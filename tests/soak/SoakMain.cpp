// tarvo-soak: plays levels for a long time, headless, as a restless player would: shots at
// random points of the view at random moments (from a fixed, printed seed), a level that ends
// entered again, as is one that has run kFramesPerEntry without ending. After every frame each
// blob's place, speed, mass and radius must be finite. What a level holds on the heap rises and
// falls with the play, but right after the level is entered it holds the same again: the heap
// then is sampled at every entry, and at the last (made once the run is over) it may not be
// more than kMaxHeapGrowthKb above its size at the second (the first also fills the caches
// that last the whole process). The resident size is reported beside it: it also grows as the
// world's fixed arrays are first touched, which is no leak.
//   tarvo-soak [--seed N] [--minutes M] ZONE:LEVEL ...
//   tarvo-soak --list     the levels a full soak plays: every level of the zones that end, and
//                         samples of the endless ones
// Prints one line per level: "level Z:L frames= entries= wins= deaths= blobs= heap_entry2_kb=
// heap_last_kb= heap_growth_kb= rss_kb=" and, at the end, "soak ok" or the first fault
// ("nan ...", "memory ..."), exiting 0 or 1.
#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/HeadlessRunner.h"
#include "core/AppControl.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "game/Game.h"
#include "progress/GameStats.h"
#include "progress/ZoneTable.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct SoakLevel {
    int m_Zone, m_Level;
};

struct SoakOptions {
    uint32_t m_Seed = 20261218;
    double m_Minutes = 10.0;
    bool m_List = false;
    std::vector<SoakLevel> m_Levels;
};

// The levels of the endless zones that a full soak plays, and those of the test zone.
constexpr int kEndlessSamples[] = {1, 10, 40};
constexpr int kTestZone = 22;
constexpr int kTestSamples[] = {1, 2, 8};

std::vector<SoakLevel> FullSoakLevels()
{
    std::vector<SoakLevel> levels;
    for (const ZoneInfo& zone : kZoneTable) {
        if (zone.m_Number == kTestZone) {
            for (int level : kTestSamples)
                levels.push_back({zone.m_Number, level});
        } else if (zone.m_LevelCount == kEndlessZone) {
            for (int level : kEndlessSamples)
                levels.push_back({zone.m_Number, level});
        } else {
            for (int level = 1; level <= zone.m_LevelCount; ++level)
                levels.push_back({zone.m_Number, level});
        }
    }
    return levels;
}

// Heap growth allowed between the second and the last entry: a leak of a byte a frame, or of
// a few kilobytes each time the level is entered, shows above it in ten minutes.
constexpr long kMaxHeapGrowthKb = 32;

constexpr double kFrameMs = 12.5;
constexpr int64_t kFramesPerMinute = static_cast<int64_t>(60000.0 / kFrameMs);
// A level that goes on is entered again after this long (a player giving up), so that every
// run has entries enough to compare.
constexpr int64_t kFramesPerEntry = kFramesPerMinute * 5 / 2;
// A level that has ended stays on screen this long before it is entered again.
constexpr int kFramesAfterTheEnd = 160;

bool ParseLevel(const std::string& text, SoakLevel& level)
{
    int zone = 0, number = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d:%d%c", &zone, &number, &tail) != 2 || !IsValidZone(zone) || number < 1)
        return false;
    level = {zone, number};
    return true;
}

bool ParseOptions(int argc, char** argv, SoakOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            options.m_Seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--list") {
            options.m_List = true;
        } else if (arg == "--minutes" && i + 1 < argc) {
            options.m_Minutes = std::atof(argv[++i]);
        } else {
            SoakLevel level{};
            if (!ParseLevel(arg, level)) {
                std::fprintf(stderr, "tarvo-soak: not a ZONE:LEVEL: %s\n", arg.c_str());
                return false;
            }
            options.m_Levels.push_back(level);
        }
    }
    return options.m_List || (!options.m_Levels.empty() && options.m_Minutes > 0.0);
}

// What the program holds on the heap now, allocator's own mappings included.
long HeapKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The first blob whose state is not a finite number, or -1.
int FirstNonFiniteBlob(const CDavodavuva& world)
{
    for (int i = 0; i < world.m_BlobCount; ++i) {
        const CBlob& b = world.Blob(i);
        for (float v : {b.m_X, b.m_Y, b.m_VX, b.m_VY, b.m_Mass, b.m_Radius})
            if (!std::isfinite(v))
                return i;
    }
    return -1;
}

// What one level's run has seen so far.
struct LevelRun {
    int m_Entries = 0, m_Wins = 0, m_Deaths = 0, m_MaxBlobs = 0;
    int64_t m_EnteredAt = 0;
    int m_EndedFor = -1; // frames since the level ended; -1 while it goes on
    std::vector<long> m_HeapAtEntry;
};

class CSoak {
public:
    CSoak(CGame& game, CHeadlessRunner& runner, const SoakOptions& options)
        : m_Game(game), m_Runner(runner), m_Options(options)
    {
    }

    // False at the first fault, which is printed.
    bool Play(const SoakLevel& level)
    {
        std::mt19937 random(m_Options.m_Seed ^ static_cast<uint32_t>(level.m_Zone * 1000 + level.m_Level));
        const int64_t frames = static_cast<int64_t>(m_Options.m_Minutes * static_cast<double>(kFramesPerMinute));
        LevelRun run;
        int64_t nextShot = 0;
        Enter(level, run, 0);
        for (int64_t frame = 0; frame < frames; ++frame) {
            if (run.m_EndedFor >= kFramesAfterTheEnd || frame - run.m_EnteredAt >= kFramesPerEntry)
                Enter(level, run, frame);
            if (frame >= nextShot) {
                Shoot(random);
                nextShot = frame + std::uniform_int_distribution<int>(8, 120)(random);
            }
            m_Runner.RunLine("@continue 1");
            m_Runner.RunFrame();
            m_Runner.RunLine("fireMass 0");
            if (!CheckFrame(level, run, frame))
                return false;
        }
        Enter(level, run, frames);
        --run.m_Entries; // the entry that closes the run is not played
        return Report(level, run, frames);
    }

private:
    // As the level buttons of the map enter a level: back to the menu's world, then in.
    void Enter(const SoakLevel& level, LevelRun& run, int64_t frame)
    {
        m_Game.GoToMainMenu();
        GetWorld().m_Zone = level.m_Zone;
        m_Game.EnterLevel(level.m_Level);
        run.m_HeapAtEntry.push_back(HeapKilobytes());
        ++run.m_Entries;
        run.m_EnteredAt = frame;
        run.m_EndedFor = -1;
    }

    void Shoot(std::mt19937& random)
    {
        const int x = std::uniform_int_distribution<int>(0, 1279)(random);
        const int y = std::uniform_int_distribution<int>(0, 719)(random);
        m_Runner.RunLine("@pointer " + std::to_string(x) + " " + std::to_string(y));
        m_Runner.RunLine("fireMass 1");
    }

    bool CheckFrame(const SoakLevel& level, LevelRun& run, int64_t frame)
    {
        const CDavodavuva& world = GetWorld();
        const int bad = FirstNonFiniteBlob(world);
        if (bad >= 0) {
            std::printf("nan zone=%d level=%d frame=%lld blob=%d\n", level.m_Zone, level.m_Level,
                        static_cast<long long>(frame), bad);
            return false;
        }
        if (!IsAppRunning()) {
            std::printf("exit zone=%d level=%d frame=%lld: the game asked to exit\n", level.m_Zone, level.m_Level,
                        static_cast<long long>(frame));
            return false;
        }
        run.m_MaxBlobs = std::max(run.m_MaxBlobs, static_cast<int>(world.m_BlobCount));
        if (world.m_Finished && run.m_EndedFor < 0) {
            run.m_Wins += world.m_Won ? 1 : 0;
            run.m_Deaths += world.m_PlayerDead ? 1 : 0;
            run.m_EndedFor = 0;
        } else if (run.m_EndedFor >= 0) {
            ++run.m_EndedFor;
        }
        return true;
    }

    bool Report(const SoakLevel& level, const LevelRun& run, int64_t frames)
    {
        const std::vector<long>& heap = run.m_HeapAtEntry;
        const bool compared = heap.size() >= 3;
        const long growth = compared ? heap.back() - heap[1] : 0;
        std::printf("level %d:%d frames=%lld entries=%d wins=%d deaths=%d blobs=%d heap_entry2_kb=%ld heap_last_kb=%ld "
                    "heap_growth_kb=%ld rss_kb=%ld\n",
                    level.m_Zone, level.m_Level, static_cast<long long>(frames), run.m_Entries, run.m_Wins, run.m_Deaths,
                    run.m_MaxBlobs, compared ? heap[1] : -1L, heap.back(), growth, ResidentKilobytes());
        std::fflush(stdout);
        if (growth > kMaxHeapGrowthKb) {
            std::printf("memory zone=%d level=%d: the heap at the last entry was %ld kB above the second\n",
                        level.m_Zone, level.m_Level, growth);
            return false;
        }
        return true;
    }

    CGame& m_Game;
    CHeadlessRunner& m_Runner;
    const SoakOptions& m_Options;
};

} // namespace

int main(int argc, char** argv)
{
    SoakOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: tarvo-soak [--seed N] [--minutes M] ZONE:LEVEL ... | --list\n");
        return 2;
    }
    if (options.m_List) {
        for (const SoakLevel& level : FullSoakLevels())
            std::printf("%d:%d\n", level.m_Zone, level.m_Level);
        return 0;
    }
    std::printf("seed %u minutes %g\n", options.m_Seed, options.m_Minutes);
    std::fflush(stdout);

    CManualGameClock clock(3600LL * 1000 * 1000);
    SetGameClock(&clock);
    bool ok = true;
    {
        CGame game(GetWorld(), GetGameStats());
        CAppGameAdapter adapter(game);
        char windowOption[] = "window", splashOption[] = "nosplash", soundOption[] = "nosound";
        char* startArgs[] = {argv[0], windowOption, splashOption, soundOption, nullptr};
        StartApp(4, startArgs, adapter);
        SetAppRunning(true);
        HeadlessConfig config;
        config.m_FrameMs = kFrameMs;
        game.SetViewSize(config.m_ViewWidth, config.m_ViewHeight);
        adapter.Initialize(false, false);
        CHeadlessRunner runner(game, clock, config, stdout);
        CSoak soak(game, runner, options);
        for (const SoakLevel& level : options.m_Levels)
            if (!(ok = soak.Play(level)))
                break;
        SetAppRunning(false);
        adapter.Teardown(true);
    }
    DestroyLog();
    SetGameClock(nullptr);
    std::printf("%s\n", ok ? "soak ok" : "soak failed");
    return ok ? 0 : 1;
}
