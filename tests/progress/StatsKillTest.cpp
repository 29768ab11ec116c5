#include "progress/GameStats.h"

#include "support/TestSupport.h"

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

// A program saving the statistics in a loop is killed at random moments; after every kill the
// file holds one complete save, never a mixture or a torn write, and never an older one than
// the last seen.
TEST(StatsKill, FileIsAlwaysACompleteSave)
{
    CTempHome home;
    CScopedLogCapture log;
    std::mt19937 rng(std::random_device{}());
    uint32_t last = 0;
    int killedWhileSaving = 0;
    for (int run = 0; run < 250; ++run) {
        int ready = -1;
        pid_t pid = StartWorker(ready);
        ASSERT_GT(pid, 0);
        // Mostly kill during the save loop; now and then during start-up, loading or the backup.
        bool early = run % 5 == 0;
        char byte;
        bool loaded = !early && read(ready, &byte, 1) == 1;
        usleep(static_cast<useconds_t>(rng() % (early ? 3000 : 4000)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(ready);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the worker stopped by itself, status " << status;
        killedWhileSaving += loaded;

        std::string path = home.UserDir() + "Tarvo.sta";
        if (!PathExists(path)) {
            ASSERT_EQ(last, 0u) << "the file vanished after run " << run;
            continue;
        }
        log.Clear();
        CGameStats check;
        ASSERT_TRUE(check.ReadStatsFile(L"Tarvo.sta")) << "run " << run;
        ASSERT_EQ(log.Text(), L"") << "run " << run;
        uint32_t n = check.GetLevelStats(2, 1).attempts;
        ASSERT_EQ(check.GetLevelStats(21, 1).attempts, n) << "run " << run;
        ASSERT_EQ(check.m_Zones[7].m_LevelCount, static_cast<int>(1 + n % 5)) << "run " << run;
        ASSERT_EQ(check.m_Zones[7].m_Levels.back().attempts, n) << "run " << run;
        ASSERT_GE(n, last) << "progress went back at run " << run;
        last = n;
    }
    EXPECT_GT(killedWhileSaving, 100);
    EXPECT_GT(last, 50u) << "the worker hardly ever saved";
}

} // namespace
