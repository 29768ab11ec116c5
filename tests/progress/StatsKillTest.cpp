#include "progress/GameStats.h"

#include "support/TestSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace tarvo_test;

namespace {

pid_t StartWorker(int& readyFd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char path[] = TARVO_STATS_KILL_WORKER;
    char* argv[] = {path, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    readyFd = fds[0];
    return pid;
}

// Reads the worker's reports until it has reported `saves` completed saves (after the "r" of a
// finished load); false when its output ends first.
bool WaitForSaves(int fd, int saves)
{
    bool loaded = false;
    int seen = 0;
    char byte;
    while (!loaded || seen < saves) {
        if (read(fd, &byte, 1) != 1)
            return false;
        if (byte == 'r')
            loaded = true;
        else if (byte == 's')
            ++seen;
    }
    return true;
}

// A program saving the statistics in a loop is killed again and again, each time after a
// chosen number of saves it reported as complete plus a jitter, so the kill lands anywhere in
// start-up, loading, the backup or a save. After every kill the file holds one complete save,
// never a mixture or a torn write, and at least the last save reported.
TEST(StatsKill, FileIsAlwaysACompleteSave)
{
    CTempHome home;
    CScopedLogCapture log;
    const uint32_t seed = 20261218;
    std::printf("seed %u\n", seed);
    std::mt19937 rng(seed);
    uint32_t reported = 0; // saves the worker reported complete, over all runs
    for (int run = 0; run < 250; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
        int reports = -1;
        pid_t pid = StartWorker(reports);
        ASSERT_GT(pid, 0);
        // Every fifth run is killed before its load is reported (in start-up, the load or the
        // backup); the others after 0 to 3 reported saves, then a few microseconds more.
        const bool early = run % 5 == 0;
        const int saves = early ? 0 : static_cast<int>(rng() % 4);
        const useconds_t jitter = static_cast<useconds_t>(rng() % 500);
        bool waited = early || WaitForSaves(reports, saves);
        usleep(jitter);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Reports still in the pipe count too: each was written after its save completed.
        char byte;
        int late = 0;
        while (read(reports, &byte, 1) == 1)
            late += byte == 's';
        close(reports);
        ASSERT_TRUE(waited) << "the worker stopped reporting";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the worker stopped by itself, status " << status;
        reported += static_cast<uint32_t>(early ? late : saves + late);

        std::string path = home.UserDir() + "Tarvo.sta";
        if (!PathExists(path)) {
            ASSERT_EQ(reported, 0u) << "the file vanished";
            continue;
        }
        log.Clear();
        CGameStats check;
        ASSERT_TRUE(check.ReadStatsFile(L"Tarvo.sta"));
        ASSERT_EQ(log.Text(), L"");
        uint32_t n = check.GetLevelStats(2, 1).attempts;
        ASSERT_EQ(check.GetLevelStats(21, 1).attempts, n);
        ASSERT_EQ(check.m_Zones[7].m_LevelCount, static_cast<int>(1 + n % 5));
        ASSERT_EQ(check.m_Zones[7].m_Levels.back().attempts, n);
        // Each run starts from the file the last one left, so the counter counts every save
        // ever completed: at least every one reported.
        ASSERT_GE(n, reported) << "a save reported complete is missing";
        reported = n;
    }
}

} // namespace
