#pragma once
#include <string>
#include <vector>

#include "HeadlessSupport.h"
#include "support/TestSupport.h"

namespace tarvo_test {

// A runner script that plays the two levels of the introduction (won), continues into the next
// zone and plays both of its levels for a while: four attempts, the last one ended by the end
// of the run. After each attempt's last frame it prints "attempt-end" and the state.
std::string FirstTwoZonesScript();
// What to put after an attempt's last frame to have it printed so.
std::string MarkEnd();
// The state printed after each mark, without the runner's own frame count.
std::vector<StateLine> MarkedEnds(const HeadlessResult& r);

// The recent replays of the player's folder, oldest first.
std::vector<std::string> RecentReplays(const CTempDir& home);
// The runner playing a replay (with more options), and the end it printed: the test fails
// unless it said the replay matched.
HeadlessResult PlayInRunner(const CTempDir& home, const std::string& replay, std::vector<std::string> options = {});
StateLine ReplayedEnd(const HeadlessResult& r);

} // namespace tarvo_test
