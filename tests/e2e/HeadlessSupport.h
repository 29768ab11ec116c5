#pragma once
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo_test {

// One "@print" line (or any NAME=VALUE line) of the runner, by name.
using StateLine = std::map<std::string, std::string>;

struct HeadlessResult {
    int m_Status = -1; // exit status, or -1 when the runner did not exit normally
    std::string m_Out; // standard output
    std::vector<std::string> m_Lines;

    // The lines that start with "frame=", in order.
    std::vector<StateLine> States() const;
    // The last line starting with the prefix ("stats zone=2"), or empty.
    std::string LastLine(const std::string& prefix) const;
};

StateLine ParseState(const std::string& line);
double Number(const StateLine& state, const std::string& name);

// Runs the built tarvo-headless in the game folder with HOME set to home, the script in a file
// (or on standard input), and waits for it.
HeadlessResult RunHeadless(const std::string& home, const std::string& script, bool viaStandardInput = false,
                           const std::vector<std::string>& extraArguments = {});

// Runs a built program of the game folder (tarvo, tarvo-headless) there, with HOME set to home
// and nothing on standard input, and waits for it; standard output and error both go to m_Out.
HeadlessResult RunProgram(const std::string& program, const std::string& home, const std::vector<std::string>& arguments);

// Starts it without waiting; its standard output is readable from *outputFd (which the caller
// closes). The caller kills and reaps it.
pid_t StartHeadless(const std::string& home, const std::string& scriptPath, int* outputFd);

// Script parts shared by the tests.
std::string WinFirstIntroLevelScript();  // changeLevel intro 1, through the cards, steer, until won
std::string WinSecondIntroLevelScript(); // from the start of intro level 2: absorb the three targets

} // namespace tarvo_test
