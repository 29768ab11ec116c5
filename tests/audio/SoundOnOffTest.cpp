// The sound only listens to the game: a level played with the real sound system and one played
// without sound end in the same world, to the bit.
#include <cstring>
#include <gtest/gtest.h>

#include "../game/GameTestSupport.h"
#include "DeviceTestSupport.h"
#include "audio/GameSound.h"
#include "core/Math.h"
#include "sim/SimGlobals.h"

using namespace tarvo_test;

namespace {

// One game of the game tests' kind, made and dropped inside a test.
class CGameRun : public CGameFixture {
public:
    void TestBody() override {}

    // Plays a level for a while with shots now and then; a hash of the world at the end.
    uint64_t Play(IGameSound* sound)
    {
        if (sound)
            m_Game->SetSound(sound);
        Flags().m_SoundEnabled = sound != nullptr;
        FinishStartup();
        Enter(L"ambient2", 1);
        for (int i = 0; i < 2400; ++i) {
            if (i % 120 == 0) {
                m_Game->OnPointerMove(400 + (i * 7) % 500, 200 + (i * 13) % 300);
                Run(L"fireMass 1");
            } else if (i % 120 == 1) {
                Run(L"fireMass 0");
            }
            Frame();
        }
        const uint64_t hash = Fingerprint();
        m_Game->Teardown(true);
        m_Game->SetSound(nullptr);
        return hash;
    }

    uint64_t Fingerprint()
    {
        uint64_t h = 0xcbf29ce484222325ull;
        auto put = [&h](const void* data, size_t n) {
            const auto* p = static_cast<const unsigned char*>(data);
            for (size_t k = 0; k < n; ++k)
                h = (h ^ p[k]) * 0x100000001b3ull;
        };
        CDavodavuva& world = m_Game->World();
        put(&world.m_BlobCount, sizeof world.m_BlobCount);
        for (int i = 0; i < world.m_BlobCount; ++i) {
            const CBlob& b = world.Blob(i);
            for (float f : {b.m_X, b.m_Y, b.m_VX, b.m_VY, b.m_Mass, b.m_Radius})
                put(&f, sizeof f);
        }
        const RandomState random = GetRandomState();
        put(&random.m_State, sizeof random.m_State);
        put(&g_SimClock, sizeof g_SimClock);
        return h;
    }
};

class SoundOnOffTest : public CDeviceTest {};

TEST_F(SoundOnOffTest, ALevelPlaysTheSameWithSoundOnAndOff)
{
    TARVO_USE_DEVICE("null");
    uint64_t silent = 0, sounding = 0;
    {
        CGameRun run;
        silent = run.Play(nullptr);
    }
    int absorbs = 0;
    {
        CGameSound sound;
        sound.System().SetEffectObserver([&](int type, int, float, float, int) { absorbs += type == 8; });
        CGameRun run;
        sounding = run.Play(&sound);
    }
    EXPECT_GT(absorbs, 10); // the random choice of the absorb sound was made many times
    EXPECT_EQ(sounding, silent);
}

} // namespace
