// The game's levels drawn with their particles: the clouds and sparks reach the frame, and
// drawing them (the renderer removes sparks that leave the screen) changes nothing in the world.

#include "GameTestSupport.h"
#include "core/File.h"
#include "core/Math.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "render/GameRenderer.h"
#include "render/ResourceTables.h"
#include "render/Resources.h"
#include "sim/SimTestSupport.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

uint64_t Hash(const std::string& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// One game, drawn through the recording renderer with the build's pictures, or not drawn at all.
class CPlayedGame : public tarvo_test::CGameFixture {
public:
    explicit CPlayedGame(bool drawn)
    {
        if (drawn) {
            SetInstallDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/"));
            m_Game->SetRenderer(&m_Adapter);
        }
    }
    ~CPlayedGame() override { m_Game->SetRenderer(nullptr); }
    void TestBody() override {}

    // The world after every frame of a level played with a shot every 20 frames.
    std::vector<uint64_t> Play(const wchar_t* zone, int level, int frames)
    {
        m_Game->Initialize(false, false);
        FinishStartup();
        Enter(zone, level);
        std::vector<uint64_t> states;
        for (int k = 0; k < frames; ++k) {
            if (k % 20 == 0)
                Run(L"fireMass 1");
            else if (k % 20 == 1)
                Run(L"fireMass 0");
            if (k == frames - 1)
                m_Renderer.ClearRecord(); // the last frame's drawing is kept for a look
            Frame();
            std::string state = sim_test::DumpBlobs(*m_World);
            const RandomState random = GetRandomState();
            state.append(reinterpret_cast<const char*>(&random), sizeof random);
            states.push_back(Hash(state));
        }
        return states;
    }

    tarvo_test::CRecordingRenderer m_Renderer;
    // The size the game gives its view without a renderer: the pointer aims the same.
    tarvo_test::CScopedFakeDevice m_Device{1280, 720, &m_Renderer};
    CGameRenderer m_Adapter{m_Renderer};
};

TEST(ParticleGame, LevelsPlayTheSameToTheBitDrawnOrNotAndShowTheirClouds)
{
    ASSERT_FALSE(tarvo_test::GameDir().empty());
    struct Case {
        const wchar_t* zone;
        int level;
        ETexture cloud; // the creatures' cloud, drawn additively
        bool ribbons;
        const char* what;
    } cases[] = {
        {L"smart1", 2, kTexParticleAtomic, true, "a biophobe in its sparks"},
        {L"smart4", 10, kTexParticleFerax, false, "eleven feraxes in their haze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint64_t> drawn, undrawn;
        std::set<const CTexture*> additive;
        size_t strips = 0;
        {
            CPlayedGame game(true);
            drawn = game.Play(c.zone, c.level, 240);
            for (const tarvo_test::DrawnBatch& d : game.m_Renderer.m_Draws)
                if (d.dst == BLEND_ONE && !d.vertices.empty())
                    additive.insert(d.texture);
            strips = game.m_Renderer.m_Strips.size();
        }
        {
            CPlayedGame game(false);
            undrawn = game.Play(c.zone, c.level, 240);
        }
        ASSERT_EQ(drawn.size(), undrawn.size());
        for (size_t k = 0; k < drawn.size(); ++k)
            ASSERT_EQ(drawn[k], undrawn[k]) << "the worlds part at frame " << k;
        EXPECT_TRUE(additive.count(GetResources().GetTexture(c.cloud)));
        EXPECT_TRUE(additive.count(GetResources().GetTexture(kTexParticleAtomic))); // the player's haze
        EXPECT_EQ(strips > 0, c.ribbons);
    }
}

} // namespace
