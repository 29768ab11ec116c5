/*
 * Checks what booking a won level changes: level and zone statistics, score entries, achievements
 * and the screens shown afterwards. The fixture puts a world into the state of a win with Won(),
 * sets earlier progress with Complete() and WinLevels(), and calls Book(), which hands the world,
 * the statistics and two recording doubles to BookLevelWin(). The table tests reuse one world and
 * one set of statistics, so each case has to restore what it depends on before booking. The last
 * test takes the long way instead and lets CGame and world steps reach the win.
 */
#include "GameTestSupport.h"

#include "game/StatsAchievements.h"
#include "game/WinBookkeeping.h"

#include <algorithm>
#include <initializer_list>

using namespace tarvo_test;

namespace {

// The bookkeeping on its own: a world that has just won, statistics in a temporary HOME.
class WinBookkeeping : public ::testing::Test {
protected:
    WinBookkeeping()
    {
        m_Stats.LoadStats(false);
        Won(3, 1);
    }

    // The world as it stands on the step that wins (zone, level).
    void Won(int zone, int level, bool last = false)
    {
        CDavodavuva& w = *m_World;
        w.m_Zone = zone;
        w.m_Level = level;
        w.m_RunStartLevel = 1;
        w.m_Failures = 0;
        w.m_VariantSeed = 0;
        w.m_VariantWinCounted = false;
        w.m_CountsForStats = true;
        w.m_LastLevelOfZone = last;
        w.m_Won = w.m_Finished = true;
        w.m_ShowBonus = w.m_ShowCongrats = w.m_ZonePairMilestone = w.m_TutorialCompletePending = false;
        // Zone 3, level 1 gives A2-1, the key the tests expect among the scores.
        w.m_ScoreKey.Format(L"%ls-%d", GetZoneCode(zone), level);
        // Only the achievements are emptied; m_Scores and m_Stats keep earlier bookings, which
        // lets a test count two wins.
        m_Achievements.m_Unlocked.clear();
    }
    void Book() { BookLevelWin(*m_World, m_Stats, m_Achievements, m_Scores); }
    void Complete(const std::vector<int>& zones)
    {
        for (int z : zones) {
            m_Stats.m_Zones[z].m_Locked = 0;
            m_Stats.m_Zones[z].m_Completed = 1;
        }
    }
    void WinLevels(int zone, int count)
    {
        for (int l = 1; l <= count; ++l) {
            LevelStats& s = m_Stats.GetLevelStats(zone, l);
            s.attempts = std::max(s.attempts, 1u);
            s.wins = std::max(s.wins, 1u);
        }
    }
    bool Unlocked(int index) const
    {
        const std::vector<int>& u = m_Achievements.m_Unlocked;
        return std::find(u.begin(), u.end(), index) != u.end();
    }

    // Declared first so that the temporary HOME exists before the other members and before
    // LoadStats() in the constructor body, and outlives them at destruction.
    CTempHome m_Home;
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    CGameStats m_Stats;
    CRecordingAchievements m_Achievements;
    CRecordingScores m_Scores;
};

TEST_F(WinBookkeeping, ACountedWinEntersItsResults)
{
    m_World->m_EjectedFraction = 0.25f;
    m_World->m_ActiveTime = 30.0f;
    // This and m_HoldToFire start away from the values expected after booking, so the checks below
    // show that Book() wrote them.
    m_World->m_EndFadeAlpha = 0.2f;
    m_World->m_HoldToFire = false;
    Book();
    ASSERT_EQ(m_Scores.m_Keys, std::vector<std::string>{"A2-1"});
    EXPECT_EQ(m_Scores.m_Results[0], std::make_pair(0.25f, 30.0f));
    LevelStats& record = m_Stats.GetLevelStats(3, 1);
    EXPECT_EQ(record.wins, 1u);
    EXPECT_FLOAT_EQ(record.bestTime, 30.0f);
    EXPECT_FLOAT_EQ(record.bestMassSpent, 0.25f);
    EXPECT_EQ(m_Stats.GetLevelStats(3, 2).locked, 0); // the next level opens
    EXPECT_FLOAT_EQ(m_World->m_EndFadeDelay, 5.0f);
    EXPECT_FLOAT_EQ(m_World->m_EndFadeAlpha, 1.0f);
    EXPECT_TRUE(m_World->m_HoldToFire);

    // Only a better result replaces the best ones.
    Won(3, 1);
    // One value is better and one worse: each best is judged by itself, so 0.25 gives way to 0.1
    // while 30 s stands against 45 s.
    m_World->m_EjectedFraction = 0.1f;
    m_World->m_ActiveTime = 45.0f;
    Book();
    EXPECT_FLOAT_EQ(record.bestTime, 30.0f);
    EXPECT_FLOAT_EQ(record.bestMassSpent, 0.1f);
    EXPECT_EQ(record.wins, 2u);
    EXPECT_EQ(m_Scores.m_Keys.size(), 2u);
}

TEST_F(WinBookkeeping, AVariantWinCountsOnceAndEntersNoScore)
{
    // A seed other than 0 makes this a variant. The first booking sets m_VariantWinCounted, which
    // keeps variantsWon at 1 in the second, while wins still rises to 2.
    m_World->m_VariantSeed = 1234;
    m_World->m_ActiveTime = 5.0f;
    Book();
    Book(); // the same level's win booked again (a second win of the variant)
    LevelStats& record = m_Stats.GetLevelStats(3, 1);
    EXPECT_EQ(record.variantsWon, 1u);
    EXPECT_TRUE(m_World->m_VariantWinCounted);
    EXPECT_EQ(record.wins, 2u);
    EXPECT_TRUE(m_Scores.m_Keys.empty());
    EXPECT_FLOAT_EQ(record.bestTime, kNoBestValue);
    // The menu world's wins are not counted either.
    Won(3, 2);
    // Won() has put the seed back to 0, so it is this flag that has to keep the score list empty.
    m_World->m_CountsForStats = false;
    Book();
    EXPECT_TRUE(m_Scores.m_Keys.empty());
}

TEST_F(WinBookkeeping, MasteryNeedsAFlawlessRunFromTheFirstLevel)
{
    struct Case {
        int failures, runStart;
        bool mastered;
    } cases[] = {{0, 1, true}, {1, 1, false}, {0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures * 10 + c.runStart);
        // A fresh record keeps the mastery earned in the first case out of the next two. Won()
        // does not reset m_LevelMastered, so booking has to write false there itself.
        m_Stats.m_Zones[10] = ZoneStats();
        m_Stats.m_Zones[10].Reset(10);
        Won(10, 2, true);
        m_World->m_Failures = c.failures;
        m_World->m_RunStartLevel = c.runStart;
        Book();
        EXPECT_EQ(m_World->m_LevelMastered, c.mastered);
        EXPECT_EQ(m_Stats.m_Zones[10].m_Mastered != 0, c.mastered);
        EXPECT_EQ(m_Stats.m_Zones[10].m_Completed, 1);
    }
}

TEST_F(WinBookkeeping, ScreensAndMilestones)
{
    // completedBefore and winsBefore describe the state before the win, the four flags the state
    // after booking. The bonus rows show the rule: with 4, 5, 6, 12, 13 and 14 complete, winning
    // 20 fills the set and shows the bonus; with 20 already complete nothing new is finished and
    // it stays off.
    struct Case {
        const char* what;
        int zone, level;
        bool last;
        std::vector<int> completedBefore;
        int winsBefore;
        bool milestone, congrats, tutorialDone, bonus;
    } cases[] = {
        {"first win of the second ambient zone", 3, 4, true, {}, 0, true, false, false, false},
        {"a second win of it", 3, 4, true, {}, 1, false, false, false, false},
        {"not the last level", 11, 2, false, {}, 0, false, false, false, false},
        {"the last level of the second smart zone", 19, 3, true, {}, 0, true, false, false, false},
        {"the first smart zone", 18, 2, true, {}, 0, false, true, false, false},
        {"the first smart zone after the others", 18, 2, true, {2, 10}, 0, false, true, true, false},
        {"the main game's last zone", 20, 3, true, {4, 5, 6, 12, 13, 14}, 0, false, false, false, true},
        {"the main game already complete", 20, 3, true, {4, 5, 6, 12, 13, 14, 20}, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int z = 0; z < kZoneCount; ++z)
            m_Stats.m_Zones[z].Reset(z);
        Complete(c.completedBefore);
        m_Stats.GetLevelStats(c.zone, c.level).wins = static_cast<uint32_t>(c.winsBefore);
        m_Stats.GetLevelStats(c.zone, c.level).attempts = static_cast<uint32_t>(c.winsBefore + 1);
        Won(c.zone, c.level, c.last);
        Book();
        EXPECT_EQ(m_World->m_ZonePairMilestone, c.milestone);
        EXPECT_EQ(m_World->m_ShowCongrats, c.congrats);
        EXPECT_EQ(m_World->m_TutorialCompletePending, c.tutorialDone);
        EXPECT_EQ(m_World->m_ShowBonus, c.bonus);
    }
}

TEST_F(WinBookkeeping, AchievementConditions)
{
    // A branch counts when this win completes it: zones 4 and 6 done plus a win in 5 unlock 2. In
    // the last row 12, 13, 14 and 20 are done already, yet only 2 and 5 are expected, since the
    // won zone 6 belongs to neither of those branches.
    struct Case {
        const char* what;
        int zone, level;
        bool last;
        std::vector<int> completedBefore;
        std::vector<int> expected;
    } cases[] = {
        {"one zone of a pair", 3, 4, true, {}, {}},
        {"all three second zones", 11, 3, true, {3, 19}, {1}},
        {"the ambient branch", 5, 3, true, {4, 6}, {2}},
        {"two of the ambient branch", 5, 3, true, {4}, {}},
        {"the force branch", 14, 3, true, {12, 13}, {3}},
        {"the smart branch", 20, 3, true, {}, {4}},
        {"not the last level", 20, 2, false, {}, {}},
        {"the whole main game", 6, 3, true, {4, 5, 12, 13, 14, 20}, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int z = 0; z < kZoneCount; ++z)
            m_Stats.m_Zones[z].Reset(z);
        Complete(c.completedBefore);
        Won(c.zone, c.level, c.last);
        Book();
        std::vector<int> got = m_Achievements.m_Unlocked;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(WinBookkeeping, MasteringTheEndlessZonesOnceTheMainGameIsDone)
{
    // Three won levels in each ambient zone give nothing, four give 6. The row with six everywhere
    // wins in zone 21 and still expects 6 and 7, whereas a win in zone 3 brings nothing with the
    // same counts.
    struct Case {
        const char* what;
        bool mainGameDone;
        int zone;
        int ambientLevels, forceLevels, smartLevels; // won levels in each endless zone before
        std::vector<int> expected;
    } cases[] = {
        {"three levels each is not enough", true, 7, 3, 0, 0, {}},
        {"four in each ambient zone", true, 7, 4, 0, 0, {6}},
        {"but not before the main game", false, 7, 4, 0, 0, {}},
        {"four in each force zone", true, 16, 0, 4, 0, {7}},
        {"four in the smart zone", true, 21, 0, 0, 4, {8}},
        {"six everywhere", true, 21, 6, 6, 6, {6, 7, 8, 9}},
        {"a win elsewhere does not count", true, 3, 6, 6, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int z = 0; z < kZoneCount; ++z)
            m_Stats.m_Zones[z].Reset(z);
        if (c.mainGameDone)
            Complete({4, 5, 6, 12, 13, 14, 20});
        for (int z : {7, 8, 9})
            WinLevels(z, c.ambientLevels);
        for (int z : {15, 16, 17})
            WinLevels(z, c.forceLevels);
        WinLevels(21, c.smartLevels);
        // The winning level is one already won: the counts above stay as they are.
        Won(c.zone, 1);
        // The attempt this win belongs to, entered by hand because no level is started here.
        m_Stats.GetLevelStats(c.zone, 1).attempts += 1;
        Book();
        std::vector<int> got = m_Achievements.m_Unlocked;
        // With the main game complete this index may come up too; the rows list only the
        // achievements of the endless zones.
        got.erase(std::remove(got.begin(), got.end(), kAchCompleteGame), got.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(WinBookkeeping, TheCollapseOfTheSecondForceZone)
{
    // Each row after the first changes one condition of it, so a wrong result points at that
    // condition. The mass limit lies between 119 and 121 reference masses.
    struct Case {
        const char* what;
        int zone, level;
        bool gravityBody, dead;
        float massOfBlob1; // in reference masses
        bool unlocked;
    } cases[] = {
        {"a collapsed system", 11, 3, true, false, 121.0f, true},
        {"not heavy enough", 11, 3, true, false, 119.0f, false},
        {"no attractor left", 11, 3, false, false, 121.0f, false},
        {"the player is dead", 11, 3, true, true, 121.0f, false},
        {"another level", 11, 2, true, false, 121.0f, false},
        {"another zone", 12, 3, true, false, 121.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDavodavuva& w = *m_World;
        w.m_Zone = c.zone;
        w.m_Level = c.level;
        w.m_PlayerDead = c.dead;
        w.m_CollapseMassRef = 10.0f;
        w.m_BlobCount = 3;
        for (int i = 0; i < 3; ++i)
            w.Blob(i).Reset(i);
        // With a reference mass of 10, 121 becomes a mass of 1210 and 119 one of 1190.
        w.Blob(1).SetMass(c.massOfBlob1 * 10.0f, 2.0f);
        w.Blob(2).m_IsCarrier = c.gravityBody;
        // Won() is not used here, so the list has to be emptied by hand between cases.
        m_Achievements.m_Unlocked.clear();
        TestCollapse(w, m_Achievements);
        EXPECT_EQ(Unlocked(kAchCollapseSystem), c.unlocked);
    }
}

TEST_F(WinBookkeeping, AchievementsKeptInTheStatisticsAreEarnedOnce)
{
    CStatsAchievements achievements(m_Stats);
    achievements.Unlock(4);
    achievements.Unlock(4);
    // Neither 11 nor -1 is accepted: the list checked below holds 4 alone.
    achievements.Unlock(11);
    achievements.Unlock(-1);
    EXPECT_EQ(achievements.m_Unlocked, std::vector<int>{4});
    EXPECT_TRUE(achievements.IsEarned(4));
    EXPECT_FALSE(achievements.IsEarned(5));
    // Saved at once: a fresh load finds it.
    CGameStats again;
    again.LoadStats(false);
    EXPECT_EQ(again.m_Achievements[4], 1);
}

TEST_F(WinBookkeeping, TheWorldStepBooksTheWinThroughTheGame)
{
    CGame game(*m_World, m_Stats);
    CRecordingScores scores;
    game.SetScores(&scores);
    m_World->m_Zone = 3;
    game.EnterLevel(1);
    m_World->m_GoalFlags = kGoalBiggest; // the player is the only blob left
    // Removing from the end leaves index 0, the player.
    while (m_World->m_BlobCount > 1)
        m_World->RemoveBlob(m_World->m_BlobCount - 1);
    m_World->m_SimSpeed = 1.0f;
    // The fixture's constructor left m_Won set, so the loop runs only if entering the level has
    // cleared it. Ten steps cover 0.125 s, and the loop stops at the win.
    for (int i = 0; i < 10 && !m_World->m_Won; ++i)
        m_World->Step(0.0125f, true);
    ASSERT_TRUE(m_World->m_Won);
    EXPECT_EQ(m_Stats.GetLevelStats(3, 1).wins, 1u);
    EXPECT_EQ(scores.m_Keys, std::vector<std::string>{"A2-1"});
}

} // namespace
