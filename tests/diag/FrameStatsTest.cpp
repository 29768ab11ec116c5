/*
 * Exercises the frame timer and the sample graph. The timer keeps one global set of statistics, so
 * its test first requests a reset, which the next EndFrame carries out, and then measures frames
 * between StartFrameClock and EndFrame. The graph tests add samples whose values equal their
 * index, so the expected slots follow from arithmetic.
 */
#include "diag/FrameStats.h"

#include <gtest/gtest.h>

namespace {

// Busy-waits, so the time spent is at least the one asked for but may be longer; callers can only
// test lower bounds.
void SpinMicroseconds(MicroTime us)
{
    MicroTime t = NowMicroseconds();
    while (ElapsedMicroseconds(t) < us) {
    }
}

TEST(FrameStats, FirstFrameSetsEverythingThenAccumulates)
{
    RequestFrameStatsReset();
    EndFrame(); // the reset frame records nothing
    EXPECT_EQ(GetFrameStats().m_Frames, 0);
    EXPECT_EQ(GetFrameStats().m_Depth, -1);

    StartFrameClock();
    SpinMicroseconds(300);
    EndFrame();
    const FrameStats& s = GetFrameStats();
    EXPECT_EQ(s.m_Frames, 1);
    EXPECT_GE(s.m_Last, 300);
    EXPECT_EQ(s.m_Min, s.m_Last);
    EXPECT_EQ(s.m_Max, s.m_Last);
    EXPECT_EQ(s.m_Total, s.m_Last);

    // Copied because s refers to the live statistics, which the next EndFrame changes.
    MicroTime first = s.m_Last;
    StartFrameClock();
    // Outlasting the first frame makes this one the new maximum and leaves the minimum alone.
    SpinMicroseconds(first + 500);
    EndFrame();
    EXPECT_EQ(s.m_Frames, 2);
    EXPECT_EQ(s.m_Min, first);
    EXPECT_EQ(s.m_Max, s.m_Last);
    EXPECT_EQ(s.m_Total, first + s.m_Last);
}

// Starts at the write position, which is the oldest slot once the ring is full. An empty channel
// skips the loop, so there is no modulo by zero.
std::vector<float> Newest(const FrameGraphChannel& c)
{
    // Samples in the order they were received.
    std::vector<float> out;
    int n = static_cast<int>(c.m_Samples.size());
    for (int i = 0; i < n; ++i)
        out.push_back(c.m_Samples[(c.m_WritePos + i) % n]);
    return out;
}

TEST(FrameGraph, RingOverwritesOldestAndIgnoresBadChannels)
{
    FrameGraph g(2);
    g.SetCapacity(250);
    // Samples 250 to 259 wrap into slots 0 to 9, leaving slot 10 as the oldest and the next to be
    // written.
    for (int i = 0; i < 260; ++i)
        g.AddSample(0, static_cast<float>(i));
    const FrameGraphChannel& c = g.GetChannel(0);
    ASSERT_EQ(c.m_Samples.size(), 250u);
    EXPECT_EQ(c.m_WritePos, 10);
    EXPECT_EQ(c.m_Samples[0], 250.0f);
    EXPECT_EQ(c.m_Samples[10], 10.0f);
    EXPECT_EQ(c.m_Points.size(), 500u);

    // Valid channels are 0 and 1, so index 2 is the first one out of range.
    g.AddSample(2, 1.0f);
    g.SetChannelColor(2, 0, 0, 0, 0);
    EXPECT_TRUE(g.GetChannel(1).m_Samples.empty());
    EXPECT_EQ(g.GetChannel(1).m_Color[0], 1.0f);
}

TEST(FrameGraph, ShrinkingBelowTheSampleCountKeepsTheNewest)
{
    FrameGraph g(1);
    for (int i = 0; i < 130; ++i) // 100 kept: 30..129, write position 30
        g.AddSample(0, static_cast<float>(i));
    g.SetCapacity(40);
    const FrameGraphChannel& c = g.GetChannel(0);
    std::vector<float> kept = Newest(c);
    ASSERT_EQ(kept.size(), 40u);
    EXPECT_EQ(kept.front(), 90.0f);
    EXPECT_EQ(kept.back(), 129.0f);
    EXPECT_EQ(c.m_Points.size(), 80u);
    g.AddSample(0, 130.0f); // replaces the oldest
    kept = Newest(g.GetChannel(0));
    EXPECT_EQ(kept.front(), 91.0f);
    EXPECT_EQ(kept.back(), 130.0f);
}

} // namespace
