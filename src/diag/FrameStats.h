#pragma once
#include <vector>

#include "core/Clock.h"

// Measures every frame of the main loop: the duration covers drawing, the game update and the
// limiter's wait.
struct FrameStats {
    int m_Depth = -1;
    int m_Frames = 0;
    MicroTime m_Total = 0;
    MicroTime m_Min = 0;
    MicroTime m_Max = 0;
    MicroTime m_Last = 0;
};

void StartFrameClock();
void EndFrame();
FrameStats& GetFrameStats();
// Asks for every statistic to be cleared at the next EndFrame (nothing in the game sets it).
void RequestFrameStatsReset();

struct FrameGraphChannel {
    int m_WritePos = 0;
    int m_Capacity = 100;
    float m_Color[4] = {1, 1, 1, 1};
    std::vector<float> m_Samples;
    // Working storage for drawing the channel as a line strip: m_Capacity (x, y) pairs.
    std::vector<float> m_Points;
};

// A fixed-length history of per-frame samples in several channels.
class FrameGraph {
public:
    explicit FrameGraph(int channelCount);
    FrameGraph(const FrameGraph&) = delete;
    FrameGraph& operator=(const FrameGraph&) = delete;
    ~FrameGraph();

    void SetCapacity(int n);
    void SetChannelColor(int channel, float r, float g, float b, float a);
    void AddSample(int channel, float value);
    int GetChannelCount() const { return static_cast<int>(m_Channels.size()); }
    const FrameGraphChannel& GetChannel(int i) const { return *m_Channels[i]; }
    int GetCapacity() const { return m_Capacity; }

    float m_Scale = 1.0f;

private:
    int m_Capacity = 100;
    std::vector<FrameGraphChannel*> m_Channels;
    int m_Reserved0 = -1;
    int m_Reserved1 = 0;
};
