#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "core/RefCount.h"
#include "support/TestSupport.h"

class CGameStats;
class CImage;

namespace tarvo_test {

// An X server of the test's own (Xvfb on a free display): what is typed and clicked on it
// reaches only this test's game, and the test may kill it. Not running when Xvfb cannot start.
class CPrivateXServer {
public:
    CPrivateXServer();
    ~CPrivateXServer();
    CPrivateXServer(const CPrivateXServer&) = delete;
    CPrivateXServer& operator=(const CPrivateXServer&) = delete;

    bool IsRunning() const { return m_Pid > 0; }
    const std::string& Display() const { return m_Display; }
    // Ends it at once, as a crash would, and reaps it.
    void Kill();

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};

// Skips the test without a server of its own, but fails under CI=true, where Xvfb must be there.
#define TARVO_REQUIRE_X_SERVER(server)                                                                                 \
    do {                                                                                                               \
        if (!(server).IsRunning()) {                                                                                   \
            if (::tarvo_test::InCI())                                                                                  \
                FAIL() << "Xvfb could not be started and CI=true";                                                     \
            GTEST_SKIP() << "Xvfb could not be started";                                                               \
        }                                                                                                              \
    } while (0)

// The real game, started in the game folder with HOME, DISPLAY (empty: unset) and its options;
// its standard output and error go to one file. Killed at destruction if still running.
class CGameProcess {
public:
    CGameProcess(const std::string& home, const std::string& display, const std::vector<std::string>& options);
    ~CGameProcess();
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    pid_t Pid() const { return m_Pid; }
    // The exit status; -1 when it ended by a signal or had to be killed after two minutes (a
    // hang), which the tests report as a failure.
    int Wait();
    std::string Output() const;
    // True once the output holds the text `count` times (false after a minute).
    bool WaitForOutput(const std::string& text, int count = 1) const;
    int OpenFileCount() const;
    // The fewest open files over a few samples: a window just made may still be opening (and
    // closing) the driver's files, which is no leak.
    int SettledOpenFileCount() const;
    long ResidentKilobytes() const;

private:
    pid_t m_Pid = -1;
    std::string m_OutputPath;
};

// Runs a program (xdotool, import) with DISPLAY set; its exit status.
int RunTool(const std::string& display, const std::vector<std::string>& argv);
// Waits (polling) until the condition holds; false after a minute.
bool WaitUntil(const std::function<bool()>& condition);
// The game's top-level windows (titled "Tarvo") that are mapped.
std::vector<unsigned long> FindGameWindows(const std::string& display);
// A window manager's close button: WM_PROTOCOLS with WM_DELETE_WINDOW sent to the window.
bool SendCloseRequest(const std::string& display, unsigned long window);

// The user's directory of a test's HOME, and its own key bindings there.
std::string UserDir(const CTempDir& home);
void WriteUserBindings(const CTempDir& home, const std::string& text);
// A TGA picture the game wrote, read with the game's reader (null when it does not read).
CSmartPtr<CImage> ReadPicture(const std::string& path);
// A frame of the game: the deep indigo behind the world dominates (blue well above red and
// green on the average), with something drawn on it (not one colour).
void ExpectGameFrame(const CImage& picture, const std::string& what);
// Distinct colours among a sample of a frame's pixels (RGB).
size_t ColourCount(const CImage& picture);
// Pixels that differ between two frames of the same size (RGB).
size_t DifferingPixels(const CImage& a, const CImage& b);
bool FileAppears(const std::string& path);
// The first of the game's windows to appear on the server (0 after a minute without one).
unsigned long WaitForGameWindow(const CPrivateXServer& x);
// The statistics file of a test's HOME.
CGameStats ReadStats(const CTempDir& home);

} // namespace tarvo_test
