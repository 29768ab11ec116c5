// The built game as a process: how it ends on the signals a desktop sends, and what it does
// with special files in the player's folder. Each run has its own temporary HOME; the game's
// log (standard error) is read through a pipe, so the tests wait on what the game says.

#include "support/TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

// A game process with its standard output and error on one pipe.
class CGameProcess {
public:
    CGameProcess(const std::string& program, const std::string& home, const std::vector<std::string>& arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            if (chdir(GameDir().c_str()) != 0)
                _exit(126);
            setenv("HOME", home.c_str(), 1);
            setenv("LANG", "en_US.UTF-8", 1);
            std::string path = GameDir() + "/" + program;
            std::vector<std::string> copies = arguments;
            std::vector<char*> argv{path.data()};
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_Out = out[0];
    }

    ~CGameProcess()
    {
        if (m_Pid > 0 && m_Status == kRunning) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0)
            close(m_Out);
    }

    bool Started() const { return m_Pid > 0 && m_Out >= 0; }

    // Reads until the text has been printed (true) or the output ends. A game that prints
    // nothing for five minutes is taken as hung (start-up takes milliseconds), so that a hang
    // fails with what it printed instead of stalling the run.
    bool WaitFor(const std::string& text)
    {
        while (m_Output.find(text) == std::string::npos) {
            if (!ReadSome())
                return false;
        }
        return true;
    }

    // Reads to the end and reaps the process: its exit status, or -1 when a signal ended it
    // (or it hung and was killed).
    int Finish()
    {
        while (ReadSome()) {
        }
        if (m_Status == kRunning) {
            if (!m_Hung) {
                int status = 0;
                waitpid(m_Pid, &status, 0);
                m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else {
                kill(m_Pid, SIGKILL);
                waitpid(m_Pid, nullptr, 0);
                m_Status = -1;
            }
        }
        return m_Status;
    }

    void Signal(int sig) { kill(m_Pid, sig); }
    const std::string& Output() const { return m_Output; }
    bool Hung() const { return m_Hung; }

private:
    static constexpr int kRunning = -2;

    bool ReadSome()
    {
        if (m_Out < 0 || m_Hung)
            return false;
        pollfd p{m_Out, POLLIN, 0};
        if (poll(&p, 1, 300000) <= 0) {
            m_Hung = true;
            return false;
        }
        char buffer[4096];
        ssize_t n = read(m_Out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_Output.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_Pid = -1;
    int m_Out = -1;
    int m_Status = kRunning;
    bool m_Hung = false;
    std::string m_Output;
};

// Interrupt, terminate and hang-up (the terminal closed) all close the game as its window's
// close button does: the statistics and Config.cfg are saved and the log is closed.
TEST(GameProcess, CloseSignalsEndTheGameWithItsSettingsSaved)
{
    TARVO_REQUIRE_DISPLAY(); // the game opens its window on the test display
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        CTempDir home;
        CGameProcess game("tarvo", home.Path(), {"window", "nosound", "nosplash"});
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.WaitFor("Initializing game\n")) << game.Output();
        game.Signal(sig);
        EXPECT_EQ(game.Finish(), 0) << "a normal exit, not death by the signal\n" << game.Output();
        const std::string user = home.Path() + "/.Tarvo/";
        EXPECT_NE(ReadFileBytes(user + "Config.cfg").find("// variables\n"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(user + "Tarvo.sta").size(), 420u);
        const std::string log = ReadFileBytes(user + "Tarvo.log");
        EXPECT_NE(log.find("App exiting -- bye!\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Log closed on "), std::string::npos);
    }
}

// Named pipes under the names of every file the game reads or appends to never hold up
// start-up: each is skipped with a warning naming it, the game runs, and none is replaced.
TEST(GameProcess, NamedPipesInThePlayersFolderNeverBlock)
{
    CTempDir home;
    const std::string user = home.Path() + "/.Tarvo/";
    fs::create_directories(user + "Stats/Backup");
    const char* names[] = {"Config.cfg", "UserBindings.cfg", "Tarvo.sta", "Tarvo-en.loc", "Tarvo.log"};
    for (const char* name : names)
        ASSERT_EQ(mkfifo((user + name).c_str(), 0666), 0) << name;
    WriteFileBytes(home.Path() + "/script.txt", "@frames 3\n@echo played\n");
    CGameProcess game("tarvo-headless", home.Path(), {home.Path() + "/script.txt"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Finish(), 0) << game.Output();
    EXPECT_FALSE(game.Hung()) << game.Output();
    const std::string& out = game.Output();
    EXPECT_NE(out.find("played\n"), std::string::npos) << out;
    for (const char* name : names) {
        const std::string warning = "WARNING: " + user + name + " is not a regular file";
        EXPECT_NE(out.find(warning), std::string::npos) << name << "\n" << out;
        EXPECT_TRUE(fs::is_fifo(user + name)) << name;
    }
    EXPECT_NE(out.find("Localization: loaded Tarvo-en.loc"), std::string::npos) << "the installed file is read";
}

} // namespace
