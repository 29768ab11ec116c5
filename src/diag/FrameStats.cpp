/*
 * Times the main loop frame by frame and keeps histories of samples for graphs. StartFrameClock
 * stamps g_FrameClock, and EndFrame turns a copy of that stamp into a duration and adds it to the
 * one shared FrameStats object, so the clock has to be started before the frame that EndFrame
 * closes. FrameGraph stands apart from this: its channels fill up and then overwrite themselves in
 * a circle.
 */
#include "diag/FrameStats.h"

#include <algorithm>

namespace {

MicroTime g_FrameClock = 0;
bool s_ResetPending = false;

} // namespace

FrameStats& GetFrameStats()
{
    static FrameStats s_Stats;
    return s_Stats;
}

void StartFrameClock() { NowMicroseconds(g_FrameClock); }

void RequestFrameStatsReset() { s_ResetPending = true; }

void EndFrame()
{
    FrameStats& s = GetFrameStats();
    if (s_ResetPending) {
        // The frame that carries out a reset is not counted: the function leaves before measuring
        // it.
        g_FrameClock = 0;
        s = FrameStats();
        s_ResetPending = false;
        return;
    }
    MicroTime d = g_FrameClock;
    StampToElapsed(d);
    // m_Min starts at 0, which would win every std::min, so the first frame sets both ends.
    if (s.m_Frames == 0)
        s.m_Min = s.m_Max = d;
    s.m_Frames += 1;
    s.m_Total += d;
    s.m_Min = std::min(s.m_Min, d);
    s.m_Max = std::max(s.m_Max, d);
    s.m_Last = d;
}

FrameGraph::FrameGraph(int channelCount)
{
    for (int i = 0; i < channelCount; ++i) {
        auto* c = new FrameGraphChannel;
        c->m_Points.assign(2 * c->m_Capacity, 0.0f);
        m_Channels.push_back(c);
    }
}

FrameGraph::~FrameGraph()
{
    for (FrameGraphChannel* c : m_Channels)
        delete c;
}

void FrameGraph::SetCapacity(int n)
{
    // With at least 1, AddSample never finds a channel both full and empty.
    n = std::max(n, 1);
    m_Capacity = n;
    for (FrameGraphChannel* c : m_Channels) {
        int held = static_cast<int>(c->m_Samples.size());
        if (held > n) {
            // Keep the newest n samples, oldest first; the next write then replaces the oldest.
            std::vector<float> ordered;
            ordered.reserve(held);
            // With 5 held, m_WritePos 2 and n 3, the order read is 2, 3, 4, 0, 1, and slots 4, 0,
            // 1 are kept.
            for (int i = 0; i < held; ++i)
                ordered.push_back(c->m_Samples[(c->m_WritePos + i) % held]);
            c->m_Samples.assign(ordered.end() - n, ordered.end());
            c->m_WritePos = 0;
        } else if (c->m_WritePos >= std::max(held, 1)) {
            c->m_WritePos = 0;
        }
        c->m_Capacity = n;
        c->m_Points.assign(2 * n, 0.0f);
    }
}

void FrameGraph::SetChannelColor(int channel, float r, float g, float b, float a)
{
    if (channel < 0 || channel >= GetChannelCount())
        return;
    float* col = m_Channels[channel]->m_Color;
    col[0] = r, col[1] = g, col[2] = b, col[3] = a;
}

void FrameGraph::AddSample(int channel, float value)
{
    if (channel < 0 || channel >= GetChannelCount())
        return;
    FrameGraphChannel& c = *m_Channels[channel];
    // While the channel fills, m_WritePos stays put; it moves once samples are replaced.
    if (static_cast<int>(c.m_Samples.size()) < c.m_Capacity) {
        c.m_Samples.push_back(value);
        return;
    }
    c.m_Samples[c.m_WritePos] = value;
    c.m_WritePos += 1;
    if (c.m_WritePos >= static_cast<int>(c.m_Samples.size()))
        c.m_WritePos = 0;
}
