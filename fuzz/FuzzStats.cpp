// The statistics file, as a damaged disk or an edited file could leave it: loaded as at the
// game's start (in remote mode, which reads the same way and makes no dated backup per input),
// any bytes give sane records, and whatever was kept saves and reads back to the same bytes.
#include "FuzzSupport.h"

#include "progress/GameStats.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvo_fuzz::UseScratchDirectories("");
    tarvo_fuzz::DropLogLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvo_fuzz::WriteScratchFile("user/Tarvo_Remote.sta", data, size);
    CGameStats stats;
    stats.LoadStats(true);
    // The menu's world and the introduction are always open.
    for (int z : {0, 1}) {
        TARVO_FUZZ_CHECK(stats.m_Zones[z].m_Locked == 0);
        TARVO_FUZZ_CHECK(!stats.m_Zones[z].m_Levels.empty() && stats.m_Zones[z].m_Levels[0].locked == 0);
    }
    for (int z = 0; z < kZoneCount; ++z) {
        TARVO_FUZZ_CHECK(stats.m_Zones[z].m_ZoneIndex == z);
        TARVO_FUZZ_CHECK(stats.m_Zones[z].m_LevelCount == static_cast<int>(stats.m_Zones[z].m_Levels.size()));
    }
    const std::vector<uint8_t> saved = stats.WriteStatsBytes();
    CGameStats again;
    TARVO_FUZZ_CHECK(again.ReadStatsBytes(saved.data(), static_cast<int>(saved.size())));
    TARVO_FUZZ_CHECK(again.WriteStatsBytes() == saved);
    return 0;
}
