#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Math.h"
#include "sim/World.h"
#include "support/TestSupport.h"

namespace sim_test {

// Records every burst the world writes.
class CRecordingSparks : public ICollisionSparks {
public:
    void EmitChord(const SparkChord& chord) override { m_Chords.push_back(chord); }
    void EmitMark(float x, float y) override { m_Marks.push_back({x, y}); }
    std::vector<SparkChord> m_Chords;
    std::vector<std::pair<float, float>> m_Marks;
};

class CRecordingPuffs : public IEjectPuffs {
public:
    void EmitPuff(const EjectPuff& puff) override { m_Puffs.push_back(puff); }
    std::vector<EjectPuff> m_Puffs;
};

struct RecordedEvent {
    int m_Event;
    float m_A, m_B;
};

class CRecordingStats : public IWorldStats {
public:
    void AddTime(int32_t, int32_t, EStatTime which, float seconds) override
    {
        m_Times[static_cast<int>(which)] += seconds;
    }
    void CountDeath(int32_t, int32_t, EDeathCause cause) override { m_Deaths.push_back(cause); }
    void Save() override { ++m_Saves; }
    float m_Times[4] = {};
    std::vector<EDeathCause> m_Deaths;
    int m_Saves = 0;
};

// A fresh world in a level (zone 1): no walls, unit speed, a fixed seed, default globals.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSimGlobals();
        SeedRandom(1234);
        m_Stats = CRecordingStats();
        m_Sparks = CRecordingSparks();
        m_Puffs = CRecordingPuffs();
        m_Events.clear();
        m_World = std::make_unique<CDavodavuva>();
        CDavodavuva& w = *m_World;
        w.m_Zone = 1;
        w.m_EventCallback = [this](int e, float a, float b) { m_Events.push_back({e, a, b}); };
        w.SetClock(&m_Clock);
        w.SetStats(&m_Stats);
    }
    void TearDown() override { ResetSimGlobals(); }

    CDavodavuva& W() { return *m_World; }

    // A blob of the given radius appended and put into the list.
    CBlob& Add(float x, float y, float r, float vx = 0, float vy = 0)
    {
        CBlob* b = W().AddBlob();
        EXPECT_NE(b, nullptr);
        b->SetRadius(r, W().m_RadiusExponent);
        b->m_X = x;
        b->m_Y = y;
        b->m_VX = vx;
        b->m_VY = vy;
        W().InsertSorted(*b);
        return *b;
    }

    // Gives the world its level burst sinks, so absorbing walls act and sparks are recorded.
    void UseRecordingParticles()
    {
        W().m_CollisionParticles = &m_Sparks;
        W().m_EjectParticles = &m_Puffs;
    }

    int CountEvents(int event) const
    {
        int n = 0;
        for (const RecordedEvent& e : m_Events)
            n += e.m_Event == event;
        return n;
    }

    std::unique_ptr<CDavodavuva> m_World;
    CManualClock m_Clock{100000};
    CRecordingStats m_Stats;
    CRecordingSparks m_Sparks;
    CRecordingPuffs m_Puffs;
    std::vector<RecordedEvent> m_Events;
};

// The structural invariants of a world: the world's own check of its sorted list, every id is
// its index, nothing is NaN or infinite, every mass is positive. Empty when all hold.
std::string CheckWorld(const CDavodavuva& w);

// Every field of the live blobs (list links as indices), as bytes.
std::string DumpBlobs(const CDavodavuva& w);

// Sum of masses with antimatter counted negative, and the momentum, in double precision.
double SignedMass(const CDavodavuva& w);
void Momentum(const CDavodavuva& w, double& px, double& py);

} // namespace sim_test
