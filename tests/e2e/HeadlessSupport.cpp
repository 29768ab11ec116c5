#include "HeadlessSupport.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvo_test {

namespace {

// In the child: the game folder as working directory (the installed files are found there),
// the given HOME, and the program.
[[noreturn]] void ExecProgram(const std::string& program, const std::string& home,
                              const std::vector<std::string>& arguments)
{
    if (chdir(GameDir().c_str()) != 0)
        _exit(126);
    setenv("HOME", home.c_str(), 1);
    std::vector<char*> argv;
    std::string path = GameDir() + "/" + program;
    argv.push_back(path.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
}

void RedirectToNull(int fd)
{
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, fd);
        close(null);
    }
}

// Everything the child writes until it closes the pipe, then its exit status.
HeadlessResult Collect(int fd, pid_t pid)
{
    HeadlessResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        result.m_Out.append(buffer, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(result.m_Out);
    std::string line;
    while (std::getline(lines, line))
        result.m_Lines.push_back(line);
    return result;
}

} // namespace

StateLine ParseState(const std::string& line)
{
    StateLine state;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        if (eq != std::string::npos)
            state[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return state;
}

double Number(const StateLine& state, const std::string& name)
{
    auto it = state.find(name);
    EXPECT_NE(it, state.end()) << "no field " << name;
    return it == state.end() ? 0.0 : std::atof(it->second.c_str());
}

std::vector<StateLine> HeadlessResult::States() const
{
    std::vector<StateLine> states;
    for (const std::string& l : m_Lines) {
        if (l.rfind("frame=", 0) == 0)
            states.push_back(ParseState(l));
    }
    return states;
}

std::string HeadlessResult::LastLine(const std::string& prefix) const
{
    std::string found;
    for (const std::string& l : m_Lines) {
        if (l.rfind(prefix, 0) == 0)
            found = l;
    }
    return found;
}

namespace {

// Starts a program of the game folder with its standard output (and, when asked, its standard
// error) on a pipe whose reading end goes to *outputFd; standard input is the file named, or
// nothing. Standard error left out goes nowhere (the log stays in Tarvo.log).
pid_t Spawn(const std::string& program, const std::string& home, const std::vector<std::string>& arguments,
            const std::string& input, bool withErrors, int* outputFd)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (withErrors)
            dup2(out[1], 2);
        else
            RedirectToNull(2);
        close(out[0]);
        close(out[1]);
        int in = input.empty() ? -1 : open(input.c_str(), O_RDONLY);
        if (in >= 0) {
            dup2(in, 0);
            close(in);
        } else {
            RedirectToNull(0);
        }
        ExecProgram(program, home, arguments);
    }
    close(out[1]);
    *outputFd = out[0];
    return pid;
}

HeadlessResult RunToEnd(pid_t pid, int fd) { return pid < 0 ? HeadlessResult() : Collect(fd, pid); }

} // namespace

HeadlessResult RunProgram(const std::string& program, const std::string& home, const std::vector<std::string>& arguments)
{
    int fd = -1;
    const pid_t pid = Spawn(program, home, arguments, "", true, &fd);
    return RunToEnd(pid, fd);
}

HeadlessResult RunHeadless(const std::string& home, const std::string& script, bool viaStandardInput,
                           const std::vector<std::string>& extraArguments)
{
    std::string scriptPath = home + "/script.txt";
    WriteFileBytes(scriptPath, script);
    std::vector<std::string> arguments = extraArguments;
    if (!viaStandardInput)
        arguments.push_back(scriptPath);
    int fd = -1;
    const pid_t pid = Spawn("tarvo-headless", home, arguments, viaStandardInput ? scriptPath : "", false, &fd);
    return RunToEnd(pid, fd);
}

pid_t StartHeadless(const std::string& home, const std::string& scriptPath, int* outputFd)
{
    return Spawn("tarvo-headless", home, {scriptPath}, "", false, outputFd);
}

std::string WinFirstIntroLevelScript()
{
    // The opening quotes and the first card wait for the continue key; then the player is
    // steered into the exit circle at (640, 0) and held there.
    return "changeLevel intro 1\n"
           "@until waiting 3000\n"
           "@continue\n"
           "@until waiting 3000\n"
           "@continue\n"
           "@until control 3000\n"
           "@print\n"
           "@steer 640 0\n"
           "@until wintimer>0 3000\n"
           "@print\n"
           "@until won 3000\n"
           "@steer off\n"
           "@print\n";
}

std::string WinSecondIntroLevelScript()
{
    // The two small targets first, then the big one, which the player has outgrown by then.
    return "@until control 3000\n"
           "@print\n"
           "@steer -814 -432 150\n"
           "@until goals<=2 3000\n"
           "@steer 814 -432 150\n"
           "@until goals<=1 3000\n"
           "@steer 0 864 150\n"
           "@until won 4000\n"
           "@steer off\n"
           "@print\n";
}

} // namespace tarvo_test
