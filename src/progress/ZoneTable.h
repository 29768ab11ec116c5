#pragma once
#include <cstdint>

// The zones of the game in menu order. A zone's position in the table is its number; its code
// prefixes score keys and names it in the statistics' warnings (its first letter names the
// branch: A ambient, F force, S smart); `changeLevel` enters it by its command name.
struct ZoneInfo {
    int m_Number;
    int m_LevelCount;       // kEndlessZone for zones that go on forever
    const wchar_t* m_Code;
    int m_UnlockedBy;       // completing this zone unlocks the entry; kNoUnlockingZone for none
    const wchar_t* m_NameKey;
    const wchar_t* m_CommandName; // null for the zones no command enters
};

inline constexpr int kZoneCount = 23;
inline constexpr int kEndlessZone = -1;
// The endless zones name no zone: they open once the final zones of every branch are done.
inline constexpr int kNoUnlockingZone = 23;

inline constexpr ZoneInfo kZoneTable[kZoneCount] = {
    {0, 1, L"M", 0, L"ZoneName_OptionsAndCredits", nullptr},
    {1, 2, L"I", 0, L"ZoneName_TwoIntroLevels", L"intro"},
    {2, 2, L"A1", 1, L"ZoneName_AmbientWelcome", L"ambient1"},
    {3, 4, L"A2", 18, L"ZoneName_AmbientTour", L"ambient2"},
    {4, 3, L"A3A", 3, L"ZoneName_DeepAmbient", L"ambient3a"},
    {5, 3, L"A3B", 3, L"ZoneName_AmbientImpasse", L"ambient3b"},
    {6, 3, L"A3C", 3, L"ZoneName_AntiMatter", L"ambient3c"},
    {7, -1, L"A4A", 23, L"ZoneName_AmbientForever", L"ambient4a"},
    {8, -1, L"A4B", 23, L"ZoneName_AmbientImpasseForever", L"ambient4b"},
    {9, -1, L"A4C", 23, L"ZoneName_AntiMatterForever", L"ambient4c"},
    {10, 2, L"F1", 2, L"ZoneName_ForceReception", L"force1"},
    {11, 3, L"F2", 18, L"ZoneName_ForceAscension", L"force2"},
    {12, 3, L"F3A", 11, L"ZoneName_ZenAttractors", L"force3a"},
    {13, 3, L"F3B", 11, L"ZoneName_WarpedChaos", L"force3b"},
    {14, 3, L"F3C", 11, L"ZoneName_Epicycles", L"force3c"},
    {15, -1, L"F4A", 23, L"ZoneName_AttractorsForever", L"force4a"},
    {16, -1, L"F4B", 23, L"ZoneName_WarpedChaosForever", L"force4b"},
    {17, -1, L"F4C", 23, L"ZoneName_EpicyclesForever", L"force4c"},
    {18, 2, L"S1", 10, L"ZoneName_ArtificialLife", L"smart1"},
    {19, 3, L"S2", 18, L"ZoneName_SurvivalOfTheFittest", L"smart2"},
    {20, 3, L"S3", 19, L"ZoneName_DeadlyEcosystems", L"smart3"},
    {21, -1, L"S4", 23, L"ZoneName_DeadlyEcosystemsForever", L"smart4"},
    {22, -1, L"T", 0, L"test levels", nullptr},
};

constexpr bool IsValidZone(int zone) { return zone >= 0 && zone < kZoneCount; }
constexpr bool IsEndlessZone(int zone) { return IsValidZone(zone) && kZoneTable[zone].m_LevelCount == kEndlessZone; }

// Zone 0 is the world behind the main menu, zone 1 the introduction, zone 22 the test levels;
// the three branches lie in between.
constexpr bool IsBranchZone(int zone, wchar_t branch) { return IsValidZone(zone) && kZoneTable[zone].m_Code[0] == branch; }
constexpr bool IsAmbientZone(int zone) { return IsBranchZone(zone, L'A'); }
constexpr bool IsForceZone(int zone) { return IsBranchZone(zone, L'F'); }
constexpr bool IsSmartZone(int zone) { return IsBranchZone(zone, L'S'); }

// A final zone has levels to complete and opens no zone of its own: the last of a branch before
// its endless zones. With every final zone completed the endless zones open.
constexpr bool IsFinalZone(int zone)
{
    if (!IsValidZone(zone) || IsEndlessZone(zone))
        return false;
    for (const ZoneInfo& other : kZoneTable)
        if (other.m_UnlockedBy == zone)
            return false;
    return true;
}

// The zone with this command name (exactly as written), or -1.
constexpr int ZoneNamed(const wchar_t* name)
{
    for (const ZoneInfo& zone : kZoneTable) {
        const wchar_t* a = zone.m_CommandName;
        const wchar_t* b = name;
        if (!a || !b)
            continue;
        while (*a && *a == *b)
            ++a, ++b;
        if (*a == *b)
            return zone.m_Number;
    }
    return -1;
}

// The zones the game's rules name.
inline constexpr int kZoneForceReception = ZoneNamed(L"force1");
inline constexpr int kZoneWarpedChaos = ZoneNamed(L"force3b");
static_assert(kZoneForceReception >= 0 && kZoneWarpedChaos >= 0);

// The table entry of a zone, or null for a number outside the table.
const ZoneInfo* GetZoneInfo(int zone);
// The zone's code, or an empty text for a number outside the table.
const wchar_t* GetZoneCode(int zone);
