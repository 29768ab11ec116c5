#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/WideString.h"
#include "progress/ZoneTable.h"

inline constexpr int kAchievementCount = 11;
inline constexpr int kStatsVersion = 3;
inline constexpr int kLevelDeathKinds = 4;
inline constexpr int kLevelTimeKinds = 4;
// 1e30 stands for "no result yet" in the best values.
inline constexpr float kNoBestValue = 1.0e30f;

// One level's play record. The same 64 bytes are stored in "Tarvo.sta", so the layout must not
// change.
struct LevelStats {
    int32_t levelNumber = 0; // 1-based
    uint8_t locked = 1;
    uint8_t reserved[3] = {0, 0, 0};
    uint32_t attempts = 0;
    uint32_t wins = 0;
    uint32_t variantsPlayed = 0;
    uint32_t variantsWon = 0;
    uint32_t deaths[kLevelDeathKinds] = {0, 0, 0, 0}; // by cause, chosen by the game flow
    float bestTime = kNoBestValue;
    float bestMassSpent = kNoBestValue;
    float TimeSpent[kLevelTimeKinds] = {0, 0, 0, 0}; // seconds, four kinds kept by the game flow
};

static_assert(sizeof(LevelStats) == 64);
static_assert(offsetof(LevelStats, levelNumber) == 0);
static_assert(offsetof(LevelStats, locked) == 4);
static_assert(offsetof(LevelStats, attempts) == 8);
static_assert(offsetof(LevelStats, wins) == 12);
static_assert(offsetof(LevelStats, variantsPlayed) == 16);
static_assert(offsetof(LevelStats, variantsWon) == 20);
static_assert(offsetof(LevelStats, deaths) == 24);
static_assert(offsetof(LevelStats, bestTime) == 40);
static_assert(offsetof(LevelStats, bestMassSpent) == 44);
static_assert(offsetof(LevelStats, TimeSpent) == 48);

// A zone's header in "Tarvo.sta", followed there by m_LevelCount LevelStats records. The same
// 12 bytes are read and written, so the layout must not change.
struct ZoneHeaderRecord {
    int32_t m_ZoneIndex = 0;
    uint8_t m_Locked = 1;
    uint8_t m_Completed = 0;
    uint8_t m_Mastered = 0;
    uint8_t m_Reserved = 0; // written 0, ignored when read
    int32_t m_LevelCount = 0;
};

static_assert(sizeof(ZoneHeaderRecord) == 12);
static_assert(offsetof(ZoneHeaderRecord, m_ZoneIndex) == 0);
static_assert(offsetof(ZoneHeaderRecord, m_Locked) == 4);
static_assert(offsetof(ZoneHeaderRecord, m_Completed) == 5);
static_assert(offsetof(ZoneHeaderRecord, m_Mastered) == 6);
static_assert(offsetof(ZoneHeaderRecord, m_Reserved) == 7);
static_assert(offsetof(ZoneHeaderRecord, m_LevelCount) == 8);

struct ZoneStats {
    int32_t m_ZoneIndex = kZoneCount; // set to the record's position by ResetStats and LoadStats
    uint8_t m_Locked = 1;
    uint8_t m_Completed = 0;
    uint8_t m_Mastered = 0;
    uint8_t m_Reserved = 0;
    int32_t m_LevelCount = 0; // always the size of m_Levels
    std::vector<LevelStats> m_Levels; // record i is level i + 1
    bool m_NewlyUnlocked = false;     // unlocked by a win since the last level start

    void Reset(int zoneIndex);
};

// The player's progress. One process-wide object (GetGameStats) is loaded at start-up and saved
// whenever something worth keeping happens; tests may make their own.
class CGameStats {
public:
    CGameStats();

    // Reset, back the file up under "Stats/Backup/", read it, then open zones 0 and 1. Remote
    // mode uses "Tarvo_Remote.sta", makes no backup, and SaveStatsIfLocal writes nothing.
    void LoadStats(bool remoteMode);
    void ResetStats();
    // Replaces the statistics file only once the whole new content is safely on disk; on any
    // failure the old file stays and the result is false. Refused until LoadStats has run: the
    // records would otherwise lock every zone.
    bool SaveStats();
    void SaveStatsIfLocal();

    // A number outside the table, or a level below 1, is logged and answered with a scratch
    // record that is not kept.
    ZoneStats& GetZoneStats(int zone);
    // Grows the zone's records up to the level; never fails for a valid zone and level >= 1.
    LevelStats& GetLevelStats(int zone, int level);

    // Books a win and unlocks what it opens; true when this win mastered the zone. Saves.
    bool RecordLevelWin(int zone, int level, bool mastered);
    bool AreFinalZonesCompleted() const;
    void ClearNewlyUnlocked();
    void SetAchievementFlag(int index, uint8_t value);

    bool IsLoaded() const { return m_Loaded; }
    const wchar_t* GetStatsFileName() const;

    // The file content as SaveStats writes it (native byte order, version 3).
    std::vector<uint8_t> WriteStatsBytes() const;
    // Reads a file's content over the current records; every fault is logged as a warning and
    // the result is false when there was one. Damage stays local: a zone whose header is
    // damaged (wrong index, flags other than 0 or 1, a count the file cannot hold) loses only
    // its own records, and reading picks up again at the next header that checks out; records
    // read whole are kept when the file ends early. What is not read keeps its values.
    bool ReadStatsBytes(const uint8_t* data, int size);
    // Reads a file from the user's directory; false when it is missing or not wholly valid.
    bool ReadStatsFile(const wchar_t* name);

    ZoneStats m_Zones[kZoneCount];
    uint8_t m_Achievements[kAchievementCount];
    bool m_NewUnlocks = false;
    bool m_RemoteMode = false;

private:
    void UnlockZone(int zone, bool withFirstLevel);
    void OpenStartZones();

    bool m_Loaded = false;
    ZoneStats m_ScratchZone;
    LevelStats m_ScratchLevel;
};

CGameStats& GetGameStats();

// The date part of a backup name: "Mar__3_2026_" for 3 March 2026 (month and day, then the year,
// as the C library's ctime lays them out, with blanks, control characters and ':' made '_').
CWideString MakeBackupDateText(const std::tm& localTime);

void SwapLevelStatsBytes(LevelStats& level);
