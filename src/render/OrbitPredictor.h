#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/Blob.h"

class CDavodavuva;

// Where the player is heading in a level with gravity sources. The predictor copies the player
// and every attractor and carrier into a scratch world of its own, simulates it forward with
// the live simulation's gravity and walls (or, for a clean two-body case, tabulates the Kepler
// ellipse), and keeps the last 20 predictions in a ring so that older ones stay visible and
// fade. The work is spread over frames with a fixed budget, so a long prediction never stalls
// a frame.
//
// The copies are plain snapshot records: they own nothing (no brain, no particles), so taking
// and dropping them can never free anything of the live world.

// What became of a trace.
enum class EOrbitTrace : int32_t {
    Empty = 0,
    Started = 1,      // copies taken
    Simulating = 2,   // the numeric simulation runs
    Tabulating = 3,   // the analytic ellipse is being tabulated
    RanOn = 4,        // numeric, finished without a collision: drawn neutral
    Ellipse = 5,      // analytic, finished: drawn in one colour
    IntoBigger = 6,   // ends in a bigger body or a dangerous wall: drawn reddish
    IntoSmaller = 7,  // ends in a smaller body: drawn bluish
};

struct OrbitBody {
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float fx = 0.0f, fy = 0.0f;
    float mass = 0.0f, radius = 0.0f;
    bool attractor = false, carrier = false, frozen = false;
};

class COrbitPredictor {
public:
    static constexpr int kTraces = 20;
    static constexpr int kMaxPoints = 1000;
    // Work units (one per pairwise interaction) per call and per trace.
    static constexpr int kWorkPerCall = 5000;
    static constexpr int kWorkPerTrace = 20000;

    COrbitPredictor();

    // No traces, the smoothed velocity the player's.
    void Reset(const CDavodavuva& world);
    // A bounded piece of work; true asks to be called again at once. `displayAlpha` is the
    // display's fade: while it is hidden nothing is predicted.
    bool Step(const CDavodavuva& world, float displayAlpha);

    int TraceCount() const { return m_TraceCount; }
    int Slot() const { return m_Slot; }
    EOrbitTrace State(int slot) const { return m_States[static_cast<std::size_t>(slot)]; }
    int PointCount(int slot) const { return m_Counts[static_cast<std::size_t>(slot)]; }
    // Point i of a trace, two floats (x, y).
    const float* Point(int slot, int i) const { return &m_Points[static_cast<std::size_t>(slot) * kMaxPoints * 2 + static_cast<std::size_t>(i) * 2]; }
    int Work(int slot) const { return m_Work[static_cast<std::size_t>(slot)]; }
    const std::vector<OrbitBody>& Copies() const { return m_Copies; }

private:
    bool StartTrace(const CDavodavuva& world);
    bool TryEllipse(const CDavodavuva& world);
    bool Tabulate();
    bool Simulate(const CDavodavuva& world);
    // One step of the scratch world; true when the player met something.
    bool Gravitate(const CDavodavuva& world, int& work, EOrbitTrace& outcome);
    void Move(float dt);
    bool HitsDangerousWall(const CDavodavuva& world);
    void RecordPoint(float x, float y);
    bool Finish();

    int m_TraceCount = 0;
    int m_Slot = 0;
    float m_SmoothedVX = 0.0f, m_SmoothedVY = 0.0f;
    bool m_HasCarriers = false;
    float m_Eccentricity = 0.0f, m_SemiMajor = 0.0f, m_StartAngle = 0.0f;
    std::vector<float> m_Points;
    std::array<int, kTraces> m_Counts{};
    std::array<int, kTraces> m_Work{};
    std::array<EOrbitTrace, kTraces> m_States{};
    std::vector<OrbitBody> m_Copies;
    // The walls' collision operation takes a blob: a scratch one that owns nothing.
    CBlob m_Probe;
};
