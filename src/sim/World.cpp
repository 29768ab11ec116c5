// The world record: its construction and its hooks. The sorted list (WorldList.cpp), the walls
// (WorldWalls.cpp), the blobs' lifecycle (WorldBlobs.cpp) and the step (WorldStep.cpp) each
// have a file of their own.

#include "sim/World.h"

namespace {

CSystemClock g_SystemClock;
IWorldParticles g_NoParticles;
IWorldStats g_NoStats;
const IWorldSettings g_DefaultSettings;
IWorldGame g_NoGame;

} // namespace

CDavodavuva& GetWorld()
{
    static std::unique_ptr<CDavodavuva> s_World(new CDavodavuva);
    return *s_World;
}

CDavodavuva::CDavodavuva()
    : m_Clock(&g_SystemClock), m_ParticleManager(&g_NoParticles), m_Stats(&g_NoStats),
      m_Settings(&g_DefaultSettings), m_Game(&g_NoGame), m_TutorialScript(new IWorldScript)
{
}

CDavodavuva::~CDavodavuva() = default;

// ---- hooks ----

void CDavodavuva::SetClock(IMillisecondClock* clock)
{
    m_Clock = clock ? clock : &g_SystemClock;
}

void CDavodavuva::SetParticles(IWorldParticles* particles)
{
    IWorldParticles* next = particles ? particles : &g_NoParticles;
    if (next != m_ParticleManager) {
        // The systems the blobs follow belong to the manager going away. The level keeps
        // places to write its bursts to, so that its walls act as before.
        for (CBlob& b : m_Blobs)
            b.m_ParticleSystems.clear();
        if (m_CollisionParticles)
            m_CollisionParticles = &GetSilentCollisionSparks();
        if (m_EjectParticles)
            m_EjectParticles = &GetSilentEjectPuffs();
    }
    m_ParticleManager = next;
}

void CDavodavuva::SetStats(IWorldStats* stats)
{
    m_Stats = stats ? stats : &g_NoStats;
}

void CDavodavuva::SetSettings(const IWorldSettings* settings)
{
    m_Settings = settings ? settings : &g_DefaultSettings;
}

void CDavodavuva::SetGame(IWorldGame* game)
{
    m_Game = game ? game : &g_NoGame;
}

void CDavodavuva::SetTutorialScript(std::unique_ptr<IWorldScript> script)
{
    m_TutorialScript = script ? std::move(script) : std::make_unique<IWorldScript>();
}

void CDavodavuva::RaiseEvent(int event, float a, float b)
{
    if (m_EventCallback)
        m_EventCallback(event, a, b);
}

