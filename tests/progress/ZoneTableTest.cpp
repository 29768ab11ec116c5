/*
 * Checks the static zone table against the functions that read it: lookup by number and by command
 * name, the endless and final zones, and the three branches. Most tests walk the whole table and
 * collect matching zone numbers in a set, so an extra zone fails as surely as a lost one. Another
 * follows the unlocking links from zone 1 to prove that no zone with fixed levels is cut off.
 */
#include "progress/ZoneTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ZoneTable, PositionsCodesAndEndlessZones)
{
    std::set<std::wstring> codes;
    for (int z = 0; z < kZoneCount; ++z) {
        // Zones are looked up by index, so a row's position has to equal its number.
        EXPECT_EQ(kZoneTable[z].m_Number, z);
        EXPECT_TRUE(codes.insert(kZoneTable[z].m_Code).second) << "codes name zones in warnings and score keys";
        EXPECT_EQ(GetZoneInfo(z), &kZoneTable[z]);
        bool endless = kZoneTable[z].m_LevelCount == kEndlessZone;
        // Zone 22 is endless too but is left out of the unlocking check below.
        EXPECT_EQ(IsEndlessZone(z), endless);
        // An endless zone is opened by the final-zones rule, never by one zone.
        if (endless && z != 22) {
            EXPECT_EQ(kZoneTable[z].m_UnlockedBy, kNoUnlockingZone) << z;
        }
        if (!endless) {
            EXPECT_GE(kZoneTable[z].m_LevelCount, 1) << z;
        }
    }
    EXPECT_EQ(std::set<int>({7, 8, 9, 15, 16, 17, 21, 22}), [] {
        std::set<int> s;
        for (int z = 0; z < kZoneCount; ++z)
            if (IsEndlessZone(z))
                s.insert(z);
        // Comparing whole sets pins the endless zones exactly; a loop over the expected numbers
        // would miss a surplus one.
        return s;
    }());
    EXPECT_STREQ(GetZoneCode(2), L"A1");
    EXPECT_STREQ(GetZoneCode(22), L"T");
    EXPECT_STREQ(GetZoneCode(23), L"");
    EXPECT_EQ(GetZoneInfo(-1), nullptr);
    EXPECT_EQ(GetZoneInfo(kZoneCount), nullptr);
    EXPECT_FALSE(IsEndlessZone(kZoneCount));
}

// Completing zones from the introduction on reaches every zone of the three branches that has
// a fixed number of levels.
TEST(ZoneTable, EveryBranchZoneCanBeReachedFromTheIntroduction)
{
    std::set<int> completed = {1};
    // Repeats the pass until one adds nothing, so an unlocking zone may stand later in the table
    // than the zone it opens. It ends because a zone is inserted at most once.
    for (bool grew = true; grew;) {
        grew = false;
        for (int z = 2; z < kZoneCount; ++z)
            if (!IsEndlessZone(z) && !completed.count(z) && completed.count(kZoneTable[z].m_UnlockedBy))
                grew = completed.insert(z).second;
    }
    for (int z = 2; z <= 21; ++z)
        if (!IsEndlessZone(z)) {
            EXPECT_TRUE(completed.count(z)) << "zone " << z;
        }
}

TEST(ZoneTable, BranchTests)
{
    // The cases take both ends of each branch, 2 to 9, 10 to 17 and 18 to 21, plus the neighbours
    // 1 and 22 and two numbers outside the table.
    struct Case {
        int zone;
        bool ambient, force, smart;
    } cases[] = {
        {0, false, false, false},  {1, false, false, false}, {2, true, false, false},  {9, true, false, false},
        {10, false, true, false},  {17, false, true, false}, {18, false, false, true}, {21, false, false, true},
        {22, false, false, false}, {-1, false, false, false}, {23, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAmbientZone(c.zone), c.ambient) << c.zone;
        EXPECT_EQ(IsForceZone(c.zone), c.force) << c.zone;
        EXPECT_EQ(IsSmartZone(c.zone), c.smart) << c.zone;
    }
}

// What the rules read from the table: the final zones, whose completion opens the endless
// ones, and the names `changeLevel` enters the zones by.
TEST(ZoneTable, FinalZonesAndCommandNames)
{
    std::set<int> finals;
    std::set<std::wstring> names;
    for (int z = 0; z < kZoneCount; ++z) {
        if (IsFinalZone(z))
            finals.insert(z);
        const wchar_t* name = kZoneTable[z].m_CommandName;
        EXPECT_EQ(name != nullptr, z >= 1 && z <= 21) << "the menu's world and the test levels have no name";
        if (name) {
            // Names must be unique, or the lookup from name back to zone could not return every
            // number.
            EXPECT_TRUE(names.insert(name).second) << "zone " << z;
            EXPECT_EQ(ZoneNamed(name), z);
        }
    }
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(finals, (std::set<int>{4, 5, 6, 12, 13, 14, 20}));
    EXPECT_EQ(ZoneNamed(L"force3b"), 13);
    // A name must match as a whole: neither a bare beginning such as "force" nor a name with a
    // letter added finds a zone.
    for (const wchar_t* unknown : {L"force", L"force1x", L"menu", L"test", L""})
        EXPECT_EQ(ZoneNamed(unknown), -1) << unknown;
    EXPECT_EQ(ZoneNamed(nullptr), -1);
}

} // namespace
