/*
 * Checks how an earned achievement travels from the unlock call into the statistics and their
 * file, and then onto the screen as a notification. The achievement database works on the
 * statistics object it is built with, and unlocking both saves that object and queues the index
 * for announcement. Time passes only through the update calls, so the tests drive the queue with
 * chosen steps and read back what is shown, how faded it is and where it sits. The display
 * settings are globals shared by the tests, so the fixture sets them before each one.
 */
#include "progress/Achievements.h"

#include "console/Settings.h"
#include "progress/GameStats.h"
#include "support/TestSupport.h"

#include <filesystem>

using namespace tarvo_test;

namespace {

class AchievementsTest : public ::testing::Test {
protected:
    AchievementsTest() : m_DB(m_Stats)
    {
        // The folders have to exist before anything is loaded from or saved to the temporary home.
        std::filesystem::create_directories(m_Home.UserDir() + "Stats/Backup");
        m_Stats.LoadStats(false);
        g_AchievementNotifyTimeVar.SetString(L"8.0");
        g_AchievementFadeTimeVar.SetString(L"1.0");
        g_AchievementAnimateNotifyVar.SetString(L"1");
        m_DB.RegisterAll();
    }
    // One test turns the animation off, and the setting outlives the fixture.
    ~AchievementsTest() override { g_AchievementAnimateNotifyVar.SetString(L"1"); }

    std::string StatsPath() const { return m_Home.UserDir() + "Tarvo.sta"; }

    // The order of these members matters: the home directory is built first and destroyed last,
    // and the database takes a reference to the statistics above it.
    CTempHome m_Home;
    CGameStats m_Stats;
    CAchievementDB m_DB;
};

TEST_F(AchievementsTest, EarningSetsTheStatisticsByteSavesAndAnnouncesOnce)
{
    // Index 3 was registered by the fixture, so this second attempt is refused and the count stays
    // at 11.
    EXPECT_FALSE(m_DB.RegisterAchievement(L"again", L"", L"", L"", 3, nullptr, nullptr));
    EXPECT_EQ(m_DB.GetCount(), 11);
    m_DB.UnlockAchievement(4);
    EXPECT_TRUE(m_DB.IsAchievementEarned(4));
    EXPECT_EQ(m_Stats.m_Achievements[4], 1);
    // Reading the file into a fresh object shows that the byte reached the disk and not just
    // memory.
    CGameStats reread;
    ASSERT_TRUE(reread.ReadStatsFile(L"Tarvo.sta"));
    EXPECT_EQ(reread.m_Achievements[4], 1);

    // Already earned: no second save, no second announcement.
    std::filesystem::remove(StatsPath());
    m_DB.UnlockAchievement(4);
    EXPECT_FALSE(PathExists(StatsPath()));
    EXPECT_EQ(m_DB.GetPending(), std::vector<int>{4});
    // Unknown indexes do nothing.
    for (int index : {-1, 11, 1000})
        m_DB.UnlockAchievement(index);
    EXPECT_EQ(m_DB.GetPending().size(), 1u);
    EXPECT_FALSE(m_DB.IsAchievementEarned(11));
}

TEST_F(AchievementsTest, TheLastEarnedIsAnnouncedFirstEachForItsFullLength)
{
    m_DB.UnlockAchievement(2);
    m_DB.UnlockAchievement(5);
    m_DB.UpdateNotifications(0.0f); // a step of 0 starts nothing
    EXPECT_EQ(m_DB.GetCurrent(), -1);
    // The step that starts a notification is not taken off its time, so the full 10 s remain.
    m_DB.UpdateNotifications(0.01f);
    EXPECT_EQ(m_DB.GetCurrent(), 5);
    EXPECT_FLOAT_EQ(m_DB.GetTimeLeft(), 10.0f); // 8 s shown, 1 s to fade in, 1 s out
    m_DB.UpdateNotifications(9.9f);
    EXPECT_EQ(m_DB.GetCurrent(), 5) << "still inside its ten seconds";
    // Only 0.1 s was left, so this step ends the first notification and starts the next one in the
    // same call.
    m_DB.UpdateNotifications(0.2f);
    EXPECT_EQ(m_DB.GetCurrent(), 2);
    m_DB.UpdateNotifications(10.1f);
    EXPECT_EQ(m_DB.GetCurrent(), -1);
}

TEST_F(AchievementsTest, FadeAndPlaceOfTheNotification)
{
    // Fading in, the factor is 10 minus the time left (9.5 gives 0.5); in the last second it is
    // the time left itself. Times outside 0 to 10 give 0.
    struct Case {
        float timeLeft, fade;
    } cases[] = {{10.0f, 0.0f}, {9.5f, 0.5f},   {9.0f, 1.0f},  {5.0f, 1.0f},
                 {1.0f, 1.0f},  {0.25f, 0.25f}, {-3.0f, 0.0f}, {99.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CAchievementDB::FadeFactor(c.timeLeft), c.fade) << c.timeLeft;

    m_DB.UnlockAchievement(0);
    m_DB.UpdateNotifications(1.01f); // starts it
    m_DB.UpdateNotifications(1.0f);  // fully in
    CAchievementDB::NotificationPlace place = m_DB.GetNotificationPlace(1280, 720);
    EXPECT_EQ(place.m_X, 760);
    EXPECT_EQ(place.m_Y, 620); // 40 pixels below the top
    EXPECT_FLOAT_EQ(place.m_Alpha, 1.0f);
    // The panel starts 520 pixels from the right edge, 1280 - 520 = 760. A window 500 wide would
    // put it at -20, so x is held at 0.
    EXPECT_EQ(m_DB.GetNotificationPlace(500, 600).m_X, 0);

    g_AchievementAnimateNotifyVar.SetString(L"0");
    EXPECT_EQ(m_DB.GetNotificationPlace(1280, 720).m_Y, 40);

    // The clickable area is 480 pixels wide even where the panel is drawn narrower; the
    // pointer's y is measured from the top.
    EXPECT_TRUE(m_DB.NotificationHit(520, 720 - 70, 800, 720, false));
    EXPECT_TRUE(m_DB.NotificationHit(280 + 480, 720 - 40, 800, 720, false));
    EXPECT_FALSE(m_DB.NotificationHit(280 + 481, 720 - 70, 800, 720, false));
    EXPECT_FALSE(m_DB.NotificationHit(520, 720 - 39, 800, 720, false));
    EXPECT_FALSE(m_DB.NotificationHit(520, 720 - 70, 800, 720, true)) << "not while the screen is open";
}

} // namespace
