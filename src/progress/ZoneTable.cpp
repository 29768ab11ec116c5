/*
 * Bounds-checked look-ups into kZoneTable, which index it directly by zone number; the
 * compile-time check below makes that indexing valid.
 */
#include "progress/ZoneTable.h"

static_assert([] {
    for (int i = 0; i < kZoneCount; ++i)
        if (kZoneTable[i].m_Number != i)
            return false;
    return true;
}(), "a zone's position in the table must be its number");

const ZoneInfo* GetZoneInfo(int zone) { return IsValidZone(zone) ? &kZoneTable[zone] : nullptr; }

const wchar_t* GetZoneCode(int zone) { return IsValidZone(zone) ? kZoneTable[zone].m_Code : L""; }
