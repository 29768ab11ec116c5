#include "HeadlessSupport.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvo_test {

namespace {

std::string RunnerPath() { return GameDir() + "/tarvo-headless"; }

// In the child: the game folder as working directory (the installed files are found there),
// the given HOME, and the runner.
[[noreturn]] void ExecRunner(const std::string& home, const std::vector<std::string>& arguments)
{
    if (chdir(GameDir().c_str()) != 0)
        _exit(126);
    setenv("HOME", home.c_str(), 1);
    std::vector<char*> argv;
    std::string path = RunnerPath();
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

HeadlessResult RunHeadless(const std::string& home, const std::string& script, bool viaStandardInput,
                           const std::vector<std::string>& extraArguments)
{
    HeadlessResult result;
    std::string scriptPath = home + "/script.txt";
    WriteFileBytes(scriptPath, script);
    std::vector<std::string> arguments = extraArguments;
    if (!viaStandardInput)
        arguments.push_back(scriptPath);

    int out[2];
    if (pipe(out) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (viaStandardInput) {
            int in = open(scriptPath.c_str(), O_RDONLY);
            if (in >= 0) {
                dup2(in, 0);
                close(in);
            }
        } else {
            RedirectToNull(0);
        }
        // The log (standard error) stays in Tarvo.log; the tests read standard output only.
        RedirectToNull(2);
        ExecRunner(home, arguments);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.m_Out.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(result.m_Out);
    std::string line;
    while (std::getline(lines, line))
        result.m_Lines.push_back(line);
    return result;
}

pid_t StartHeadless(const std::string& home, const std::string& scriptPath, int* outputFd)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        RedirectToNull(0);
        RedirectToNull(2);
        ExecRunner(home, {scriptPath});
    }
    close(out[1]);
    *outputFd = out[0];
    return pid;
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
