// The player's bests of a level: what the records answer, what a win does to them, and what
// the end of the level says of it.

#include "GameTestSupport.h"

#include "console/Localization.h"
#include "game/BestsNews.h"
#include "progress/PersonalBests.h"

using namespace tarvo_test;

namespace {

using Bests = CGameFixture;

// GetLevelStats, used for the setup, makes records as needed; GetLevelBests must answer for the
// same kind of numbers without doing so. Zones and levels outside the records therefore have to
// read as no best.
TEST_F(Bests, TheRecordsAnswerForEveryLevelAndGrowNone)
{
    LevelStats& won = m_Stats.GetLevelStats(2, 2);
    won.bestTime = 31.5f;
    won.bestMassSpent = 0.125f;
    m_Stats.GetLevelStats(2, 3).bestTime = -4.0f; // damaged
    // Taken after the setup has made its records, so any growth seen at the end comes from the
    // queries.
    const size_t levels = m_Stats.m_Zones[2].m_Levels.size();
    struct Case {
        int zone, level;
        float time, mass;
    } cases[] = {
        {2, 2, 31.5f, 0.125f},
        {2, 1, kNoBestValue, kNoBestValue}, // never won
        {2, 3, kNoBestValue, kNoBestValue},
        {2, 40, kNoBestValue, kNoBestValue}, // past the records
        {2, 0, kNoBestValue, kNoBestValue},
        {-1, 1, kNoBestValue, kNoBestValue},
        {kZoneCount, 1, kNoBestValue, kNoBestValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const LevelBests b = GetLevelBests(m_Stats, c.zone, c.level);
        EXPECT_EQ(b.m_Time, c.time);
        EXPECT_EQ(b.m_MassSpent, c.mass);
        EXPECT_EQ(b.IsEmpty(), c.time == kNoBestValue);
    }
    EXPECT_EQ(m_Stats.m_Zones[2].m_Levels.size(), levels);
}

// The wins build on each other, so their order matters. After "faster" the bests are 25.0 and
// still 0.2, since 0.25 was dearer; "cheaper" then lowers only the mass to 0.1, and "both" beats
// 25.0 and 0.1.
TEST_F(Bests, AWinSaysWhichBestsItBeat)
{
    CDavodavuva& w = *m_World;
    struct Win {
        const char* what;
        float time, mass;
        int32_t variant;
        bool beatTime, beatMass;
    } wins[] = {
        {"the first win: nothing to beat", 30.0f, 0.2f, 0, false, false},
        {"slower and dearer", 35.0f, 0.3f, 0, false, false},
        {"faster", 25.0f, 0.25f, 0, true, false},
        {"cheaper", 40.0f, 0.1f, 0, false, true},
        {"both", 20.0f, 0.05f, 0, true, true},
        {"a random variant's, better still", 1.0f, 0.01f, 42, false, false},
    };
    for (const Win& win : wins) {
        SCOPED_TRACE(win.what);
        w.m_Zone = 2;
        w.m_Level = 1;
        w.m_CountsForStats = true;
        w.m_VariantSeed = win.variant;
        w.m_ActiveTime = win.time;
        w.m_EjectedFraction = win.mass;
        m_Game->OnLevelWon(w);
        const BestsNews& news = m_Game->LastWinBests();
        EXPECT_EQ(news.m_BeatTime, win.beatTime);
        EXPECT_EQ(news.m_BeatMassSpent, win.beatMass);
    }
    // The variant's win changed no best.
    EXPECT_EQ(GetLevelBests(m_Stats, 2, 1).m_Time, 20.0f);

    // A replay playing a win is no news, and books nothing.
    m_Game->SetPlayback(true);
    // Back to no variant, or the win would be left out for that reason and the playback check
    // would prove nothing. Its 5.0 would beat the best of 20.0.
    w.m_VariantSeed = 0;
    w.m_ActiveTime = 5.0f;
    m_Game->OnLevelWon(w);
    EXPECT_FALSE(m_Game->LastWinBests().Any());
    m_Game->SetPlayback(false);
    EXPECT_EQ(GetLevelBests(m_Stats, 2, 1).m_Time, 20.0f);
}

// Values are shown with one decimal, and mass as a percentage: 12.36 reads 12.4 s, the earlier
// 15.04 reads 15.0 s, and 0.032 reads 3.2 %. Only the beaten bests get a line, time before mass.
TEST_F(Bests, TheEndOfTheLevelSaysWhatWasBeatenInThePlayersWords)
{
    SetLocalizedText(L"Bests_NewTime", L"Neue Bestzeit:");
    SetLocalizedText(L"Bests_NewMassSpent", L"Neuer Bestwert:");
    SetLocalizedText(L"Bests_Before", L"vorher");
    LevelBests before;
    before.m_Time = 15.04f;
    before.m_MassSpent = 0.06f;
    const CWideString time(L"Neue Bestzeit: 12.4 s (vorher 15.0 s)"), mass(L"Neuer Bestwert: 3.2 % (vorher 6.0 %)");
    struct Case {
        float time, mass;
        std::vector<CWideString> says;
    } cases[] = {
        {12.36f, 0.08f, {time}},
        {16.0f, 0.032f, {mass}},
        {12.36f, 0.032f, {time, mass}},
        {16.0f, 0.08f, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeBestsNews(CompareWithBests(before, c.time, c.mass)), c.says);
    // Without an earlier best there is nothing to beat, so a first win gives no line.
    EXPECT_TRUE(DescribeBestsNews(CompareWithBests(LevelBests(), 1.0f, 0.0f)).empty());
    EXPECT_EQ(FormatBestTime(kNoBestValue), CWideString(L"-"));
    // The texts are shared by the whole process and would otherwise reach later tests.
    ClearLocalizedTexts();
}

} // namespace
