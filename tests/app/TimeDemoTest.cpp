// The timedemo's command line and its figures.
#include "app/CommandLine.h"
#include "app/TimeDemo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows flagged as errors lack a number, hold a word where a number belongs, or give zero frames or
// a negative zone; a zone of 0 is accepted.
TEST(TimeDemo, ReadsItsZoneLevelFramesAndFillFromTheCommandLine)
{
    struct Case {
        std::vector<std::string> args;
        bool asked;
        bool error;
        int zone, level, frames;
        bool fill;
    } cases[] = {
        {{"tarvo", "window"}, false, false, 0, 1, 0, false},
        {{"tarvo", "window", "nosound", "timedemo", "22", "2", "500"}, true, false, 22, 2, 500, false},
        {{"tarvo", "TIMEDEMO", "0", "1", "10", "fill"}, true, false, 0, 1, 10, true},
        {{"tarvo", "timedemo", "2", "1"}, true, true, 0, 0, 0, false},
        {{"tarvo", "timedemo", "2", "one", "100"}, true, true, 0, 0, 0, false},
        {{"tarvo", "timedemo", "2", "1", "0"}, true, true, 0, 0, 0, false},
        {{"tarvo", "timedemo", "-2", "1", "10"}, true, true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // Parse takes char**, so the pointers must lead into writable strings. This copy supplies
        // them and isn't resized afterwards, which keeps them valid until the round ends.
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            argv.push_back(a.data());
        CommandLine commandLine;
        commandLine.Parse(static_cast<int>(argv.size()), argv.data());
        TimeDemoOptions options;
        std::string error;
        SCOPED_TRACE(args.back());
        ASSERT_EQ(ParseTimeDemo(commandLine, options, error), c.asked);
        ASSERT_EQ(!error.empty(), c.error) << error;
        // The numbers of a row that wasn't asked for, or that failed, are placeholders and are not
        // compared.
        if (!c.asked || c.error)
            continue;
        EXPECT_EQ(options.m_Zone, c.zone);
        EXPECT_EQ(options.m_Level, c.level);
        EXPECT_EQ(options.m_Frames, c.frames);
        EXPECT_EQ(options.m_FullScreenLayersOnly, c.fill);
    }
}

TEST(TimeDemo, SummarisesFrameTimesWithTheMedianAndThe99thPercentile)
{
    std::vector<int64_t> times;
    for (int ms = 100; ms >= 1; --ms) // 1 to 100 ms, in any order
        times.push_back(ms * 1000);
    // Times go in as microseconds. 1 to 100 ms add up to 5050 ms, so 5.05 s; the median is the
    // mean of the middle pair, 50 and 51; the 99th of the 100 sorted times is 99 ms.
    const FrameTimeSummary s = SummariseFrameTimes(times);
    EXPECT_EQ(s.m_Frames, 100);
    EXPECT_DOUBLE_EQ(s.m_Seconds, 5.05);
    EXPECT_DOUBLE_EQ(s.m_Fps, 100.0 / 5.05);
    EXPECT_DOUBLE_EQ(s.m_MedianMs, 50.5);
    EXPECT_DOUBLE_EQ(s.m_P99Ms, 99.0);
    // One slow frame among many is the 99th percentile only when it is more than one in a hundred.
    std::vector<int64_t> steady(199, 10000);
    // Now 200 frames: the 99th percentile is the 198th sorted time, still 10 ms, and the 90 ms
    // frame is the 200th.
    steady.push_back(90000);
    EXPECT_DOUBLE_EQ(SummariseFrameTimes(steady).m_P99Ms, 10.0);
    EXPECT_DOUBLE_EQ(SummariseFrameTimes({7000}).m_P99Ms, 7.0);
    EXPECT_EQ(SummariseFrameTimes({}).m_Frames, 0);
}

} // namespace
