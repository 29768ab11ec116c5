#include "MouseSupport.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvo_test {

namespace {

bool Reaped(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

void KillAndReap(pid_t pid)
{
    if (pid <= 0)
        return;
    int status = 0;
    if (Reaped(pid, status))
        return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

} // namespace

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(0.1);
    }
    return true;
}

// ---- the X server ----

CTestXServer::CTestXServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 3);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    m_Pid = pid;
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        KillAndReap(m_Pid);
        m_Pid = -1;
        return;
    }
    m_Display = ":" + number;
}

CTestXServer::~CTestXServer()
{
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
    }
}

// ---- the game ----

CTarvoProcess::CTarvoProcess(const std::string& home, const std::string& display,
                             const std::vector<std::string>& options)
{
    const std::string dir = GameDir();
    const std::string log = home + "/game-output.txt";
    m_Pid = fork();
    if (m_Pid != 0)
        return;
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    setenv("HOME", home.c_str(), 1);
    setenv("DISPLAY", display.c_str(), 1);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    std::vector<char*> argv;
    std::string program = "./tarvo";
    argv.push_back(program.data());
    std::vector<std::string> copies = options;
    for (std::string& o : copies)
        argv.push_back(o.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

CTarvoProcess::~CTarvoProcess() { KillAndReap(m_Pid); }

int CTarvoProcess::Wait()
{
    int status = 0;
    bool done = WaitFor([&] { return Reaped(m_Pid, status); }, 60.0);
    if (!done)
        return -1;
    m_Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- pictures ----

double WindowShot::Mean(int x0, int y0, int x1, int y1, int channel) const
{
    double sum = 0;
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, m_Height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, m_Width); ++x, ++n)
            sum += m_Rgb[static_cast<size_t>((y * m_Width + x) * 3 + channel)];
    return n ? sum / n : 0.0;
}

int WindowShot::CountRed(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, m_Height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, m_Width); ++x) {
            const uint8_t* p = &m_Rgb[static_cast<size_t>((y * m_Width + x) * 3)];
            n += p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
        }
    return n;
}

int WindowShot::CountBright(int x0, int y0, int x1, int y1, int level) const
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, m_Height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, m_Width); ++x) {
            const uint8_t* p = &m_Rgb[static_cast<size_t>((y * m_Width + x) * 3)];
            n += p[0] > level || p[1] > level || p[2] > level;
        }
    return n;
}

// ---- the pointer and the keys ----

int CPointer::Run(const std::string& arguments) const
{
    // Only numbers and fixed words of the test go into the line.
    return std::system(("DISPLAY=" + m_Display + " " + arguments + " >/dev/null 2>&1").c_str());
}

std::string CPointer::Output(const std::string& arguments) const
{
    std::string out;
    FILE* pipe = popen(("DISPLAY=" + m_Display + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool CPointer::FindGameWindow()
{
    const bool found = WaitFor(
        [&] {
            std::istringstream ids(Output("xdotool search --onlyvisible --class Tarvo"));
            return static_cast<bool>(ids >> m_Window);
        },
        60.0);
    if (!found)
        return false;
    std::istringstream geometry(Output("xdotool getwindowgeometry --shell " + m_Window));
    std::string line;
    while (std::getline(geometry, line)) {
        if (line.rfind("WIDTH=", 0) == 0)
            m_Width = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0)
            m_Height = std::atoi(line.c_str() + 7);
    }
    // Keys reach the window under the pointer (there is no window manager).
    MoveTo(m_Width / 2, m_Height - 5);
    Run("xdotool windowfocus " + m_Window);
    return m_Width > 0 && m_Height > 0;
}

void CPointer::MoveTo(int x, int y)
{
    Run("xdotool mousemove --window " + m_Window + " " + std::to_string(x) + " " + std::to_string(y));
}

void CPointer::ClickAt(int x, int y)
{
    MoveTo(x, y);
    Sleep(0.05);
    Run("xdotool click 1");
}

void CPointer::Key(const std::string& name) { Run("xdotool key " + name); }

WindowShot CPointer::Shot() const
{
    WindowShot shot;
    const std::string ppm = Output("import -window " + m_Window + " -depth 8 ppm:-");
    std::istringstream in(ppm);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> shot.m_Width >> shot.m_Height >> max) || magic != "P6" || max != 255)
        return WindowShot();
    in.get();
    const size_t size = static_cast<size_t>(shot.m_Width) * static_cast<size_t>(shot.m_Height) * 3;
    shot.m_Rgb.resize(size);
    in.read(reinterpret_cast<char*>(shot.m_Rgb.data()), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(in.gcount()) != size)
        return WindowShot();
    return shot;
}

} // namespace tarvo_test
