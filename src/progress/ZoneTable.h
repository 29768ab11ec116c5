#pragma once
#include <cstdint>

// The zones of the game in menu order. A zone's position in the table is its number; its code
// prefixes score keys and names it in the statistics' warnings.
struct ZoneInfo {
    int m_Number;
    int m_LevelCount;       // kEndlessZone for zones that go on forever
    const wchar_t* m_Code;
    int m_UnlockedBy;       // completing this zone unlocks the entry; kNoUnlockingZone for none
    const wchar_t* m_NameKey;
};

inline constexpr int kZoneCount = 23;
inline constexpr int kEndlessZone = -1;
// The endless zones name no zone: they open once the final zones of every branch are done.
inline constexpr int kNoUnlockingZone = 23;

inline constexpr ZoneInfo kZoneTable[kZoneCount] = {
    {0, 1, L"M", 0, L"ZoneName_OptionsAndCredits"},
    {1, 2, L"I", 0, L"ZoneName_TwoIntroLevels"},
    {2, 2, L"A1", 1, L"ZoneName_AmbientWelcome"},
    {3, 4, L"A2", 18, L"ZoneName_AmbientTour"},
    {4, 3, L"A3A", 3, L"ZoneName_DeepAmbient"},
    {5, 3, L"A3B", 3, L"ZoneName_AmbientImpasse"},
    {6, 3, L"A3C", 3, L"ZoneName_AntiMatter"},
    {7, -1, L"A4A", 23, L"ZoneName_AmbientForever"},
    {8, -1, L"A4B", 23, L"ZoneName_AmbientImpasseForever"},
    {9, -1, L"A4C", 23, L"ZoneName_AntiMatterForever"},
    {10, 2, L"F1", 2, L"ZoneName_ForceReception"},
    {11, 3, L"F2", 18, L"ZoneName_ForceAscension"},
    {12, 3, L"F3A", 11, L"ZoneName_ZenAttractors"},
    {13, 3, L"F3B", 11, L"ZoneName_WarpedChaos"},
    {14, 3, L"F3C", 11, L"ZoneName_Epicycles"},
    {15, -1, L"F4A", 23, L"ZoneName_AttractorsForever"},
    {16, -1, L"F4B", 23, L"ZoneName_WarpedChaosForever"},
    {17, -1, L"F4C", 23, L"ZoneName_EpicyclesForever"},
    {18, 2, L"S1", 10, L"ZoneName_ArtificialLife"},
    {19, 3, L"S2", 18, L"ZoneName_SurvivalOfTheFittest"},
    {20, 3, L"S3", 19, L"ZoneName_DeadlyEcosystems"},
    {21, -1, L"S4", 23, L"ZoneName_DeadlyEcosystemsForever"},
    {22, -1, L"T", 0, L"test levels"},
};

constexpr bool IsValidZone(int zone) { return zone >= 0 && zone < kZoneCount; }
constexpr bool IsEndlessZone(int zone) { return IsValidZone(zone) && kZoneTable[zone].m_LevelCount == kEndlessZone; }

// Zone 0 is the world behind the main menu, zone 1 the introduction, zone 22 the test levels;
// the three branches lie in between.
constexpr bool IsAmbientZone(int zone) { return zone >= 2 && zone <= 9; }
constexpr bool IsForceZone(int zone) { return zone >= 10 && zone <= 17; }
constexpr bool IsSmartZone(int zone) { return zone >= 18 && zone <= 21; }

// The table entry of a zone, or null for a number outside the table.
const ZoneInfo* GetZoneInfo(int zone);
// The zone's code, or an empty text for a number outside the table.
const wchar_t* GetZoneCode(int zone);
