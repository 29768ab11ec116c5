#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "progress/GameStats.h"
#include "support/TestSupport.h"

namespace stats_test {

using Bytes = std::vector<uint8_t>;

inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }
inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline void PutInt32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline int32_t GetInt32(const Bytes& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Offset of zone z's header in a little-endian version 3 file.
inline size_t ZoneOffset(const Bytes& file, int z)
{
    size_t at = 16;
    for (int i = 0; i < z; ++i)
        at += 12 + 64 * static_cast<size_t>(GetInt32(file, at + 8));
    return at;
}

// Offset of level record i (0-based) of zone z.
inline size_t LevelOffset(const Bytes& file, int z, int i) { return ZoneOffset(file, z) + 12 + 64 * static_cast<size_t>(i); }

// A statistics object in a state that uses every field: several zones with records, odd
// counters, achievements.
inline void FillRichState(CGameStats& s)
{
    s.ResetStats();
    for (int a = 0; a < kAchievementCount; ++a)
        s.m_Achievements[a] = static_cast<uint8_t>(a % 3 == 0 ? 1 : 0);
    s.m_Achievements[7] = 1;
    for (int z : {0, 1, 2, 3, 10, 18})
        s.m_Zones[z].m_Locked = 0;
    s.m_Zones[1].m_Completed = 1;
    s.m_Zones[1].m_Mastered = 1;
    s.m_Zones[2].m_Completed = 1;
    for (int z : {0, 1, 2, 3, 7, 10, 18}) {
        int levels = z == 7 ? 5 : (z == 3 ? 4 : 2);
        for (int l = 1; l <= levels; ++l) {
            LevelStats& r = s.GetLevelStats(z, l);
            r.locked = l > 1 && z == 3 ? 1 : 0;
            r.attempts = 10u * l + z;
            r.wins = 3u + l;
            r.variantsPlayed = 2;
            r.variantsWon = 1;
            r.deaths[0] = 1;
            r.deaths[1] = 2;
            r.deaths[2] = static_cast<uint32_t>(z % 3);
            r.deaths[3] = 0;
            r.bestTime = 12.5f + static_cast<float>(l);
            r.bestMassSpent = 0.25f / static_cast<float>(l);
            for (int k = 0; k < 4; ++k)
                r.TimeSpent[k] = 100.0f * static_cast<float>(l) + static_cast<float>(k) + 0.5f;
        }
    }
}

// Redirects standard error to /dev/null while alive: the fuzz tests log thousands of warnings.
class CQuietStderr {
public:
    CQuietStderr();
    ~CQuietStderr();

private:
    int m_Saved = -1;
};

} // namespace stats_test
