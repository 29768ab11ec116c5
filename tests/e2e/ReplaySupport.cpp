/*
 * Builds runner scripts that mark where attempts end, and reads the end states back so that a
 * recorded run can be compared with its replay. MarkEnd writes the mark and MarkedEnds finds it in
 * the output of the played run. PlayInRunner and ReplayedEnd yield the matching state from a
 * replay. Both sides drop the frame count, so the states compare equal on the rest.
 */
#include "ReplaySupport.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace tarvo_test {

namespace {

const char kEnd[] = "attempt-end";

StateLine WithoutFrame(StateLine state)
{
    state.erase("frame");
    return state;
}

// Steering about a level and shooting at a few places, for the given seconds at each.
std::string Wander(int seconds)
{
    // The time is spent three times over: Wander(3) asks for nine seconds, plus the 30 frames of
    // firing.
    const std::string s = std::to_string(seconds);
    return "@until control 3000\n@steer 300 200\n@seconds " + s + "\n@steer -500 -300 200\n@seconds " + s +
           "\n@steer off\n@aim 0 0\nfireMass 1\n@frames 30\nfireMass 0\ntimeDilation 1\n@seconds " + s + "\n";
}

} // namespace

std::string MarkEnd() { return std::string("@echo ") + kEnd + "\n@print\n"; }

std::string FirstTwoZonesScript()
{
    return WinFirstIntroLevelScript() + MarkEnd() + "advanceScriptText\n@frames 2\n" + WinSecondIntroLevelScript() +
           MarkEnd() + "advanceScriptText\n@frames 2\n" + Wander(3) + MarkEnd() +
           "gotoMainMenu\n@frames 10\nchangeLevel ambient1 2\n" + Wander(3) + MarkEnd();
}

std::vector<StateLine> MarkedEnds(const HeadlessResult& r)
{
    std::vector<StateLine> ends;
    // The state is the line right after the mark, so a mark on the last line is passed over.
    for (size_t i = 0; i + 1 < r.m_Lines.size(); ++i)
        if (r.m_Lines[i] == kEnd)
            ends.push_back(WithoutFrame(ParseState(r.m_Lines[i + 1])));
    return ends;
}

std::vector<std::string> RecentReplays(const CTempDir& home)
{
    std::vector<std::string> files;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(home.Path() + "/.Tarvo/Replays/Recent", error))
        files.push_back(e.path().string());
    // Directory iteration has no set order; sorting by path makes the positions dependable.
    std::sort(files.begin(), files.end());
    return files;
}

HeadlessResult PlayInRunner(const CTempDir& home, const std::string& replay, std::vector<std::string> options)
{
    options.insert(options.end(), {"--replay", replay});
    return RunProgram("tarvo-headless", home.Path(), options);
}

StateLine ReplayedEnd(const HeadlessResult& r)
{
    EXPECT_EQ(r.m_Status, 0) << r.m_Out;
    EXPECT_NE(r.LastLine("replay match: "), "") << r.m_Out;
    return WithoutFrame(ParseState(r.LastLine("frame=")));
}

} // namespace tarvo_test
