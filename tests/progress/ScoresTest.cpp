/*
 * Records wins through a score table whose user folder lies in a temporary home, then checks both
 * the bytes on disk and the players, levels and entries in memory. Each test gets a fresh home and
 * table from the fixture, so the first recorded win is also what creates the file. Sizes are
 * checked by arithmetic on the format, and the smallest file is compared byte for byte. The last
 * test blocks the folder to show that saving and keeping an entry in memory are separate.
 */
#include "progress/Scores.h"

#include "support/TestSupport.h"

using namespace tarvo_test;

namespace {

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: 0.25f contains the byte 80, and as a negative char its shift
    // would give a negative index into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class ScoresTest : public ::testing::Test {
protected:
    std::string ScorePath() const { return m_Home.UserDir() + "Stats/LocalPlayer.sco"; }
    CTempHome m_Home;
    CScoreTable m_Table;
};

TEST_F(ScoresTest, TheFirstWinWritesTheWholeLittleEndianFileAndCreatesTheFolder)
{
    ASSERT_FALSE(PathExists(m_Home.UserDir() + "Stats"));
    ASSERT_TRUE(m_Table.RecordScore(CWideString(), L"F3A-1", ScoreEntry{0.25f, 30.0f}));
    const std::string file = ReadFileBytes(ScorePath());
    // 1 byte order byte + 4 version + 4 level count + 4 key length + 20 key + 4 entry count + 8
    // entry = 45.
    ASSERT_EQ(file.size(), 45u);
    EXPECT_EQ(Hex(file),
              "00"       // written little-endian
              "02000000" // version
              "01000000" // one level
              "14000000" // its key is 20 bytes long:
              "46000000"
              "33000000"
              "41000000"
              "2d000000"
              "31000000"   // F3A-1 in UTF-32LE
              "01000000"   // one entry
              "0000803e"   // 0.25 of the mass ejected
              "0000f041"); // in 30 seconds
}

TEST_F(ScoresTest, LaterWinsGrowTheirLevelOrAppendANewOneAndTheFileFollows)
{
    ASSERT_TRUE(m_Table.RecordScore(CWideString(), L"F3A-1", ScoreEntry{0.25f, 30.0f}));
    ASSERT_TRUE(m_Table.RecordScore(CWideString(), L"F3A-1", ScoreEntry{0.5f, 12.0f}));
    // A second entry for a known level adds just its two floats: 45 + 8 = 53.
    EXPECT_EQ(ReadFileBytes(ScorePath()).size(), 53u);
    ASSERT_TRUE(m_Table.RecordScore(CWideString(), L"I-2", ScoreEntry{0.125f, 8.0f}));
    const std::string file = ReadFileBytes(ScorePath());
    // The new level adds its key length, three characters of 4 bytes, an entry count and one
    // entry: 53 + 28 = 81.
    EXPECT_EQ(file.size(), 53u + 4 + 12 + 4 + 8);
    // Offset 5 is the low byte of the level count, after the order byte and the version.
    EXPECT_EQ(file[5], '\x02'); // two levels now, in order of first use
    const ScorePlayer& player = *m_Table.GetPlayers().at(0);
    EXPECT_EQ(player.m_PlayerName, CWideString(L"LocalPlayer"));
    ASSERT_EQ(player.m_Levels.size(), 2u);
    EXPECT_EQ(player.m_Levels[0]->m_Entries.size(), 2u);
    EXPECT_EQ(player.m_Levels[1]->m_Key, CWideString(L"I-2"));
    // Keys and names compare with case: another spelling is another level.
    m_Table.FindOrAddLevel(*m_Table.GetPlayers()[0], L"i-2");
    EXPECT_EQ(player.m_Levels.size(), 3u);
}

TEST_F(ScoresTest, AStatsFolderThatCannotBeMadeIsLoggedAndTheEntryKept)
{
    // Something else stands where the folder should be.
    WriteFileBytes(m_Home.UserDir() + "Stats", "not a folder");
    CScopedLogCapture log;
    EXPECT_FALSE(m_Table.RecordScore(CWideString(), L"I-1", ScoreEntry{0.5f, 3.0f}));
    EXPECT_TRUE(log.Contains(L"score folder")) << CWideString(log.Text().c_str()).ToUtf8();
    // The false result reports the failed save; the entry was added to the table all the same.
    EXPECT_EQ(m_Table.GetPlayers().at(0)->m_Levels.at(0)->m_Entries.size(), 1u);
}

} // namespace
