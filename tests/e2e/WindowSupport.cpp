/*
 * Runs the real game on a private X server and observes it from outside: through its windows, its
 * output file, its exit status and /proc. The server, the game and the tools are each forked, get
 * their environment or descriptors set up in the child before exec, and are reaped by the parent,
 * by force when they overrun their time. A test starts the server first and hands its display name
 * to the game and the tools. The window, file and output helpers share one polling loop,
 * WaitUntil.
 */
#include "WindowSupport.h"

#include "progress/GameStats.h"
#include "render/Image.h"
#include "render/TargaIO.h"
#include "support/XCloseRequest.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvo_test {

namespace {

// The limit for the server's start, for a tool's run and for WaitUntil; CGameProcess::Wait has its
// own, longer one.
constexpr auto kPatience = std::chrono::seconds(60);

// The result points into the given strings, so they must stay alive and unchanged until exec has
// read them. The closing null is how exec finds the end of the list.
std::vector<char*> ArgumentVector(std::vector<std::string>& strings)
{
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

// Called in the forked child only, so the test's own descriptors stay as they are. When the path
// cannot be opened, fd keeps what it inherited.
void RedirectTo(int fd, const char* path, int flags)
{
    const int target = open(path, flags, 0644);
    if (target >= 0) {
        dup2(target, fd);
        close(target);
    }
}

// Changes the environment of the calling process, which is why it is called after fork: the test's
// own DISPLAY is untouched.
void SetDisplay(const std::string& display)
{
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
}

// Waits for the child up to the deadline; false when it is still running then.
bool WaitForChild(pid_t pid, std::chrono::steady_clock::duration patience, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // WNOHANG returns 0 at once while the child still runs, so the loop can watch the
        // deadline.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        // A failing waitpid also gives false, and status then holds no exit status; callers must
        // not decode it.
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

CPrivateXServer::CPrivateXServer()
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child keeps only the writing end, whose number goes to Xvfb as -displayfd; a pipe
        // descriptor stays open across exec.
        close(ready[0]);
        RedirectTo(0, "/dev/null", O_RDONLY);
        RedirectTo(1, "/dev/null", O_WRONLY);
        RedirectTo(2, "/dev/null", O_WRONLY);
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x720x24",
                                         "-nolisten", "tcp",
                                         // the test's own clients come and go while the game starts:
                                         // a server resetting then would refuse the game
                                         "-noreset"};
        std::vector<char*> argv = ArgumentVector(args);
        execvp("Xvfb", argv.data());
        // Reached only when exec fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    // With this copy of the writing end left open, a server that fails to start would bring no end
    // of file, and the loop below would wait out the full limit.
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        return;
    }
    m_Pid = pid;
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd pfd{ready[0], POLLIN, 0};
    char c = 0;
    // The limit applies to each byte. The loop ends at the newline, at end of file or on a
    // timeout: "99" and a newline give the display ":99".
    while (poll(&pfd, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) > 0 &&
           read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    // No digit came, so the server did not start. Kill reaps the child and resets m_Pid, which
    // makes IsRunning() false.
    if (number.empty()) {
        Kill();
        return;
    }
    m_Display = ":" + number;
}

CPrivateXServer::~CPrivateXServer() { Kill(); }

void CPrivateXServer::Kill()
{
    // Lets the destructor follow a Kill by the test. It also keeps -1 away from kill(), where it
    // would mean every process the user may signal.
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGKILL);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
}

CGameProcess::CGameProcess(const std::string& home, const std::string& display, const std::vector<std::string>& options)
    : m_OutputPath(home + "/game-output.txt")
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(GameDir().c_str()) != 0)
            _exit(126);
        setenv("HOME", home.c_str(), 1);
        SetDisplay(display);
        // Memory the address sanitizer holds back after it is freed would look like growth.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string sanitizerOptions = std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0";
        setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1);
        RedirectTo(0, "/dev/null", O_RDONLY);
        // Opened after the chdir, while Output() opens the same path from the test's directory:
        // home has to be an absolute path.
        RedirectTo(1, m_OutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        // Standard error shares the open file and its offset with standard output, so the two
        // append to each other's text instead of overwriting it.
        dup2(1, 2);
        std::vector<std::string> args = {"./tarvo"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv = ArgumentVector(args);
        execv(args[0].c_str(), argv.data());
        _exit(127);
    }
    // A failed fork leaves -1 here, which Wait() and the destructor take as no process.
    m_Pid = pid;
}

CGameProcess::~CGameProcess()
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGKILL);
    int status = 0;
    waitpid(m_Pid, &status, 0);
}

// Reaps the game and forgets its pid, so a second call gives -1 and the destructor has nothing
// left to kill. Afterwards the /proc readers no longer have a process to look at.
int CGameProcess::Wait()
{
    if (m_Pid <= 0)
        return -1;
    int status = 0;
    const bool exited = WaitForChild(m_Pid, std::chrono::minutes(2), status);
    if (!exited) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &status, 0);
    }
    m_Pid = -1;
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CGameProcess::Output() const { return ReadFileBytes(m_OutputPath); }

bool CGameProcess::WaitForOutput(const std::string& text, int count) const
{
    // Each poll reads the whole file again and counts matches that do not overlap: "aa" is found
    // twice in "aaaa". The text must not be empty, as the search moves on by its length.
    return WaitUntil([&] {
        const std::string output = Output();
        int found = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
            ++found;
        return found >= count;
    });
}

int CGameProcess::OpenFileCount() const
{
    int count = 0;
    // The directory has one entry for each open descriptor, besides "." and "..". The count is 0
    // when it cannot be opened, as after the process is gone.
    if (DIR* dir = opendir(("/proc/" + std::to_string(m_Pid) + "/fd").c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

int CGameProcess::SettledOpenFileCount() const
{
    // Eleven samples in all, over about half a second.
    int fewest = OpenFileCount();
    for (int sample = 0; sample < 10; ++sample) {
        usleep(50 * 1000);
        fewest = std::min(fewest, OpenFileCount());
    }
    return fewest;
}

long CGameProcess::ResidentKilobytes() const
{
    std::ifstream status("/proc/" + std::to_string(m_Pid) + "/status");
    std::string line;
    // The line reads like "VmRSS:   51200 kB": atol skips the blanks after the six characters of
    // the label and stops before the unit, giving 51200.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int RunTool(const std::string& display, const std::vector<std::string>& command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        SetDisplay(display);
        RedirectTo(0, "/dev/null", O_RDONLY);
        RedirectTo(1, "/dev/null", O_WRONLY);
        std::vector<std::string> args = command;
        std::vector<char*> argv = ArgumentVector(args);
        execvp(args[0].c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // After a timeout the tool is killed and reaped, so none outlives the call. A command that
    // cannot be executed gives 127 instead of -1.
    if (pid < 0 || !WaitForChild(pid, kPatience, status)) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    // The condition is tested before the clock, so it runs at least once, and a slow condition can
    // stretch the wait past the limit.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<unsigned long> FindGameWindows(const std::string& display)
{
    std::vector<unsigned long> found;
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Looks at direct children of the root only, so a window that a window manager had put into a
    // frame would not be found.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(d, children[i], &name) && name && std::strcmp(name, "Tarvo") == 0 &&
                XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
                found.push_back(children[i]);
            if (name)
                XFree(name);
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

bool SendCloseRequest(const std::string& display, unsigned long window)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    // The overload for an open connection does the sending; XCloseDisplay then flushes what is
    // still buffered.
    const bool sent = SendCloseRequest(d, window);
    XCloseDisplay(d);
    return sent;
}

std::string UserDir(const CTempDir& home) { return home.Path() + "/.Tarvo/"; }

void WriteUserBindings(const CTempDir& home, const std::string& text)
{
    std::filesystem::create_directories(UserDir(home));
    WriteFileBytes(UserDir(home) + "UserBindings.cfg", text);
}

CSmartPtr<CImage> ReadPicture(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    return DecodeTarga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, L"test picture");
}

// A frame of the game: the deep indigo behind the world dominates (blue well above red and
// green on the average), with something drawn on it (not one colour).
void ExpectGameFrame(const CImage& picture, const std::string& what)
{
    // A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(picture.GetFormat(), PF_RGB888);
    const size_t n = picture.GetByteSize() / 3;
    double sum[3] = {};
    bool varied = false;
    const uint8_t* p = picture.GetPixels();
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            sum[c] += p[i * 3 + static_cast<size_t>(c)];
        // Comparing with the first pixel is enough: if none differs from it, the picture has one
        // colour.
        varied = varied || std::memcmp(p + i * 3, p, 3) != 0;
    }
    // Means are on the 0 to 255 scale, and the margin is strict: a blue of 40 against a red of 35
    // fails.
    EXPECT_GT(sum[2] / static_cast<double>(n), sum[0] / static_cast<double>(n) + 5.0) << what;
    EXPECT_GT(sum[2] / static_cast<double>(n), sum[1] / static_cast<double>(n) + 5.0) << what;
    EXPECT_TRUE(varied) << what;
}

bool FileAppears(const std::string& path)
{
    return WaitUntil([&] { return std::filesystem::exists(path); });
}

unsigned long WaitForGameWindow(const CPrivateXServer& x)
{
    std::vector<unsigned long> windows;
    // The last search stays in windows, so after a timeout it is empty and the result is 0.
    WaitUntil([&] { return !(windows = FindGameWindows(x.Display())).empty(); });
    return windows.empty() ? 0 : windows.front();
}

CGameStats ReadStats(const CTempDir& home)
{
    CGameStats stats;
    const std::string bytes = ReadFileBytes(UserDir(home) + "Tarvo.sta");
    EXPECT_TRUE(stats.ReadStatsBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())));
    return stats;
}

size_t ColourCount(const CImage& picture)
{
    std::vector<uint32_t> seen;
    const uint8_t* p = picture.GetPixels();
    // Takes each 97th pixel, which keeps the linear search below short: a 1280x720 frame gives
    // 9502 samples. As 97 does not divide 1280, the sampled columns shift from row to row.
    for (size_t i = 0; i + 2 < picture.GetByteSize(); i += 3 * 97) {
        const uint32_t c = static_cast<uint32_t>(p[i]) | static_cast<uint32_t>(p[i + 1]) << 8 |
                           static_cast<uint32_t>(p[i + 2]) << 16;
        if (std::find(seen.begin(), seen.end(), c) == seen.end())
            seen.push_back(c);
    }
    return seen.size();
}

size_t DifferingPixels(const CImage& a, const CImage& b)
{
    size_t n = 0;
    // Stops at the end of the shorter picture, so surplus pixels of a larger one are not counted.
    for (size_t i = 0; i + 2 < a.GetByteSize() && i + 2 < b.GetByteSize(); i += 3)
        n += std::memcmp(a.GetPixels() + i, b.GetPixels() + i, 3) != 0;
    return n;
}

} // namespace tarvo_test
