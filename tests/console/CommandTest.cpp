/*
 * Feeds text to the console's command buffer and compares what the recording command "rec"
 * received with what should have run. Each recorded entry is one command's words joined by "|", so
 * both the splitting and the order can be read from Ran(). Files go the same way: the tests write
 * .cfg files and queue them with exec, whose text joins the buffer behind what is already there. A
 * run stops at a wait, so the number of ExecuteBuffer calls is part of what is tested. Ran() keeps
 * growing within a test, and tests with several parts clear it in between.
 */
#include "console/Command.h"

#include "ConsoleTestSupport.h"
#include "console/Settings.h"

#include <string>
#include <vector>

using namespace tarvo_test;
using namespace console_test;

namespace {

using Lines = std::vector<std::wstring>;

class CommandBuffer : public CConsoleTest {};

TEST_F(CommandBuffer, SplitsLinesAtNewlinesAndUnquotedSemicolons)
{
    // The first word is recorded as it was typed, so "REC" stays upper case though it finds the
    // same command. An empty pair of quotes still counts as a word, hence the two bars in a row.
    struct Case {
        const wchar_t* text;
        Lines ran;
    } cases[] = {
        {L"rec a;rec b\n", {L"rec|a", L"rec|b"}},
        {L"rec \"a;b\"\n", {L"rec|a;b"}},
        {L"rec \"a\nrec b\"\n", {L"rec|a", L"rec|b\""}}, // a newline ends the line even in quotes
        {L"rec a // note; rec b\n", {L"rec|a", L"rec|b"}}, // the semicolon is seen before the comment
        {L"rec last", {L"rec|last"}},
        {L"REC Upper\n", {L"REC|Upper"}},
        {L"\n\n  \t\n// only a comment\n;;\n", {}},
        {L"rec \"\" x\n", {L"rec||x"}},
        {L"rec a\r\nrec b\r\n", {L"rec|a", L"rec|b"}},
        {L"rec \"x y\";rec z\n", {L"rec|x y", L"rec|z"}},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the lines of the case before must go first.
        Ran().clear();
        Run(c.text);
        EXPECT_EQ(Ran(), c.ran) << c.text;
        // Nothing may stay behind, not even for the text without a final newline: the end of the
        // buffer ends the last line.
        EXPECT_EQ(Controller().GetTextLength(), 0);
    }
}

TEST_F(CommandBuffer, WaitDelaysTheRestToTheNextRun)
{
    // The first run stops at the first wait. The second does "rec 2" and stops at the next wait,
    // the third uses up the last wait and runs nothing, and the fourth reaches "rec 3".
    Run(L"rec 1\nwait\nrec 2\nwait\nwait\nrec 3\n");
    EXPECT_EQ(Ran(), Lines({L"rec|1"}));
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran(), Lines({L"rec|1", L"rec|2"}));
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran().size(), 2u) << "two waits in a row delay by two runs";
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran(), Lines({L"rec|1", L"rec|2", L"rec|3"}));
}

TEST_F(CommandBuffer, OverflowRefusesTheWholeText)
{
    CScopedLogCapture log;
    // Exactly as many blanks as the buffer holds: a full buffer is still accepted, and the single
    // character after it is the first to be refused.
    std::wstring full(CCommandController::kCommandBufferSize, L' ');
    EXPECT_TRUE(Controller().AddText(full.c_str()));
    EXPECT_TRUE(log.Text().empty());
    EXPECT_FALSE(Controller().AddText(L"x"));
    EXPECT_EQ(log.Text(), L"ERR: Command buffer overflow; 1 chars discarded.\n");
    EXPECT_EQ(Controller().GetTextLength(), CCommandController::kCommandBufferSize);
    // Running the blanks empties the buffer for the next part and records nothing.
    Controller().ExecuteBuffer();

    EXPECT_TRUE(Controller().AddText(L"rec kept\n"));
    // "rec kept" and its newline take 9 characters, so these would end 4 past the limit. The text
    // is refused whole; a part of it could leave a cut-off command in the buffer.
    std::wstring big(CCommandController::kCommandBufferSize - 5, L' ');
    EXPECT_FALSE(Controller().AddText(big.c_str()));
    // Null and empty text count as success, since there is nothing to lose.
    EXPECT_TRUE(Controller().AddText(nullptr));
    EXPECT_TRUE(Controller().AddText(L""));
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran(), Lines({L"rec|kept"})) << "what was queued before stays";
    // The first six characters are "rec a" and its newline, so "rec b" never enters the buffer.
    EXPECT_TRUE(Controller().AddText(L"rec a\nrec b\n", 6)) << "a length takes part of the text";
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran().back(), L"rec|a");
}

TEST_F(CommandBuffer, UnknownWordsAreReportedAndNamesMatchAnyCase)
{
    CScopedLogCapture log;
    // The unknown word must not stop the lines behind it, and a setting's name followed by a value
    // assigns that value.
    Run(L"noSuchThing 1 2\nMAXFRAMERATE 60\nrec after\n");
    EXPECT_EQ(log.Text(), L"Unknown command \"noSuchThing\"\n");
    EXPECT_EQ(Ran(), Lines({L"rec|after"}));
    EXPECT_EQ(g_MaxFramerateVar.GetInt(), 60);
    EXPECT_NE(Controller().FindCommand(L"EXEC"), nullptr);
    // Names match in full: "execute" is not taken for "exec".
    EXPECT_EQ(Controller().FindCommand(L"execute"), nullptr);
}

TEST_F(CommandBuffer, RegistrationRefusesTakenNames)
{
    CSmartPtr<CCommand> c(new CRecordCommand);
    EXPECT_FALSE(Controller().RegisterCommand(L"exec", c));
    EXPECT_FALSE(Controller().RegisterCommand(L"Toggle", c));
    EXPECT_FALSE(Controller().RegisterCommand(L"maxframerate", c)) << "a setting's name is taken too";
    EXPECT_FALSE(Controller().RegisterCommand(L"", c));
    EXPECT_FALSE(Controller().RegisterCommand(nullptr, c));
    wchar_t name[] = L"temporaryName";
    EXPECT_TRUE(Controller().RegisterCommand(name, c, L"100% plain usage"));
    name[0] = L'X'; // the entry keeps its own copy of the name
    ASSERT_NE(Controller().FindCommand(L"temporaryName"), nullptr);
    // One reference is held here and one by the new entry, so none of the refused registrations
    // above kept one.
    EXPECT_EQ(c->GetRefCount(), 2);

    CScopedLogCapture log;
    // Passed to a printf-style function as the format, "% p" would be read as a conversion and
    // print something else.
    Controller().FindCommand(L"temporaryName")->m_Command->m_Usage = L"100% plain usage";
    Controller().FindCommand(L"temporaryName")->m_Command->PrintUsage();
    EXPECT_EQ(log.Text(), L"100% plain usage\n") << "usage texts are not formats";
}

TEST_F(CommandBuffer, ExecQueuesFilesInOrderBehindWhatIsQueued)
{
    WriteInstallFile("a.cfg", "rec a1\nexec c.cfg install\nrec a2\n");
    // When c.cfg is queued behind this text, its first line must not be glued to "rec b".
    WriteInstallFile("b.cfg", "rec b"); // no final newline
    WriteInstallFile("c.cfg", "rec c-install\n");
    WriteUserFile("c.cfg", "rec c-user\n"); // the player's copy wins
    // Both exec lines are already queued when a.cfg is read. Its own exec of c.cfg therefore puts
    // that file behind b.cfg, and "rec a2" runs before c.cfg does.
    Run(L"exec a.cfg install\nexec b.cfg install\n");
    EXPECT_EQ(Ran(), Lines({L"rec|a1", L"rec|a2", L"rec|b", L"rec|c-user"}));
}

// "rec <tag> <i>" lines, padded so that the file passes the buffer several times over.
std::string NumberedLines(const std::string& tag, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "rec " + tag + " " + std::to_string(i) + " " + std::string(40, 'p') + "\n";
    return text;
}

// What Ran() should hold after the text from NumberedLines has run. The two must change together,
// the padding of 40 included.
Lines NumberedRuns(const std::wstring& tag, int count)
{
    Lines lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(L"rec|" + tag + L"|" + std::to_wstring(i) + L"|" + std::wstring(40, L'p'));
    return lines;
}

// Files longer than the buffer, alone or together, run whole and in the order they were queued,
// with text queued behind them after them.
TEST_F(CommandBuffer, ExecFeedsLongFilesInPiecesInOrder)
{
    CScopedLogCapture log;
    WriteInstallFile("big.cfg", NumberedLines("big", 2000));   // about 110,000 characters
    WriteInstallFile("second.cfg", NumberedLines("second", 400)); // fits alone, not behind big.cfg
    // "rec queued" is in the buffer before exec adds any file text, so it runs ahead of both
    // files.
    Run(L"rec first\nexec big.cfg install\nexec second.cfg install\nrec queued\n");
    Lines expected{L"rec|first", L"rec|queued"};
    for (const std::wstring& l : NumberedRuns(L"big", 2000))
        expected.push_back(l);
    // second.cfg is small enough to fit once part of big.cfg has run, but it must not overtake the
    // rest of that file.
    for (const std::wstring& l : NumberedRuns(L"second", 400))
        expected.push_back(l);
    EXPECT_EQ(Ran(), expected);
    EXPECT_FALSE(log.Contains(L"overflow")) << log.Text();
    EXPECT_FALSE(Controller().HasQueuedText());
    EXPECT_FALSE(Controller().WasFileIncomplete(L"big.cfg"));

    // A wait inside: the rest (and what is added meanwhile) follows at the next runs, in order.
    Ran().clear();
    // About 51,000 characters, more than the buffer's 32768, so the wait and the line after it
    // arrive in a later piece.
    WriteInstallFile("waits.cfg", NumberedLines("w", 1000) + "wait\nrec after-wait\n");
    Run(L"exec waits.cfg install\n");
    EXPECT_EQ(Ran().size(), 1000u);
    // Added while the file still has a line to run, as a key press would be; it must come after
    // that line.
    EXPECT_TRUE(Controller().AddText(L"rec key\n"));
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran(), [] {
        Lines l = NumberedRuns(L"w", 1000);
        l.push_back(L"rec|after-wait");
        l.push_back(L"rec|key");
        return l;
    }());
}

// A single line longer than the whole buffer cannot run: it is refused with the file and line,
// the lines around it run, and the file is known not to have run whole.
TEST_F(CommandBuffer, OverlongLinesAreRefusedWithFileAndLine)
{
    struct Case {
        const char* name;
        size_t length;
    } cases[] = {
        {"just too long", CCommandController::kCommandBufferSize},
        {"ten megabytes", 10u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran().clear();
        // The record of incomplete files outlasts a run, so without this the second case could
        // pass on the first one's mark.
        Controller().ClearIncompleteFiles();
        // The comment line counts too, which puts the long line at 3.
        WriteInstallFile("long.cfg", "rec before\n// two\nrec " + std::string(c.length, 'x') + "\nrec after\n");
        CScopedLogCapture log;
        Run(L"exec long.cfg install\n");
        EXPECT_EQ(Ran(), Lines({L"rec|before", L"rec|after"}));
        // The 4 is for "rec " in front of the x's: the first case reports 32772 characters.
        EXPECT_TRUE(log.Contains(L"ERR: long.cfg, line 3: a line of " + std::to_wstring(c.length + 4) +
                                 L" characters is longer than the command buffer (32768); skipped\n"))
            << log.Text().substr(0, 300);
        EXPECT_TRUE(Controller().WasFileIncomplete(L"long.cfg"));
        // The mark is kept for each file by name, not for the run as a whole.
        EXPECT_FALSE(Controller().WasFileIncomplete(L"other.cfg"));
    }
}

// ExecuteAll runs everything queued, waits included, as one run for the exec limit.
TEST_F(CommandBuffer, ExecuteAllRunsPastWaitsAndStillStopsLoops)
{
    // The same text takes four calls of ExecuteBuffer; here a single call has to get through all
    // three waits.
    Controller().AddText(L"rec 1\nwait\nrec 2\nwait\nwait\nrec 3\n");
    Controller().ExecuteAll();
    EXPECT_EQ(Ran(), Lines({L"rec|1", L"rec|2", L"rec|3"}));
    EXPECT_FALSE(Controller().HasQueuedText());

    Ran().clear();
    CScopedLogCapture log;
    // With ExecuteBuffer each wait would end the run and the exec count would start again.
    // ExecuteAll keeps counting across the waits, and without that this file would never let it
    // return.
    WriteInstallFile("slow.cfg", "rec slow\nwait\nexec slow.cfg x\n");
    Controller().AddText(L"exec slow.cfg x\n");
    Controller().ExecuteAll();
    EXPECT_EQ(Ran().size(), static_cast<size_t>(CCommandController::kMaxExecsPerRun));
    EXPECT_TRUE(Controller().WasFileIncomplete(L"slow.cfg"));
}

TEST_F(CommandBuffer, ExecWithBadArgumentsOrMissingFiles)
{
    CScopedLogCapture log;
    WriteInstallFile("empty.cfg", "");
    Run(L"exec empty.cfg install\n");
    EXPECT_TRUE(log.Text().empty()) << "an empty file runs nothing and logs nothing";
    // With only a file name exec does not run the file but prints its usage, and this command has
    // none.
    Run(L"exec empty.cfg\n");
    EXPECT_EQ(log.Text(), L"<no usage text>\n");
    log.Clear();
    Run(L"exec missing.cfg install\nrec after\n");
    EXPECT_EQ(log.Text(), L"exec: couldn't find missing.cfg\n");
    EXPECT_EQ(Ran(), Lines({L"rec|after"}));
}

TEST_F(CommandBuffer, FilesThatRunThemselvesStop)
{
    CScopedLogCapture log;
    WriteInstallFile("loop.cfg", "rec loop\nexec loop.cfg install\n");
    Run(L"exec loop.cfg install\n");
    // Each accepted exec records one line, the one typed in Run included, so the number of lines
    // equals the cap.
    EXPECT_EQ(Ran().size(), static_cast<size_t>(CCommandController::kMaxExecsPerRun));
    EXPECT_TRUE(log.Contains(L"ERR: exec loop.cfg refused")) << log.Text();
    EXPECT_EQ(Controller().GetTextLength(), 0);

    // A cycle of two files, and the cap is counted afresh on the next run.
    Ran().clear();
    WriteInstallFile("ping.cfg", "rec ping\nexec pong.cfg x\n");
    WriteInstallFile("pong.cfg", "rec pong\nexec ping.cfg x\n");
    Run(L"exec ping.cfg x\n");
    // The cap is on all execs of a run together, not on each file: the two files alternate and
    // share it.
    EXPECT_EQ(Ran().size(), static_cast<size_t>(CCommandController::kMaxExecsPerRun));
    EXPECT_EQ(Ran()[1], L"rec|pong");

    // A file that waits before running itself again costs one line a frame, and never hangs.
    Ran().clear();
    WriteInstallFile("slow.cfg", "rec slow\nwait\nexec slow.cfg x\n");
    Run(L"exec slow.cfg x\n");
    // Run did one pass up to the wait, and this one does the next, which gives two lines. The cap
    // is not reached because each run starts its own count.
    Controller().ExecuteBuffer();
    EXPECT_EQ(Ran().size(), 2u);
}

TEST_F(CommandBuffer, BadFilesStillRunTheirGoodLines)
{
    CScopedLogCapture log;
    std::string garbage("\xff\xfe\x01\x02garbage\x80\x81\n", 12);
    // The length is given because the text holds NUL characters, which would otherwise end it at
    // once.
    garbage += std::string("\0\0\0\n", 4);
    // 3000 characters are over the limit of 1152 for one token. The line still runs, but with an
    // empty word in its place, hence the bare "rec|" below.
    std::string longLine = "rec " + std::string(3000, 'a') + "\n";
    WriteInstallFile("bad.cfg", garbage + "rec one\n" + longLine + "bind\nrec two\n");
    Run(L"exec bad.cfg install\n");
    EXPECT_EQ(Ran(), Lines({L"rec|one", L"rec|", L"rec|two"}));
    EXPECT_TRUE(log.Contains(L"not valid UTF-8")) << log.Text();
    EXPECT_TRUE(log.Contains(L"Token exceeded 1152 chars")) << log.Text();
}

TEST_F(CommandBuffer, ToggleFlipsSettings)
{
    CScopedLogCapture log;
    CConsoleVar five(L"testFive", L"5");
    CConsoleVar zero(L"testZero", L"0");
    CConsoleVar ro(L"testLocked", L"1", kConsoleVarReadOnly);
    Run(L"toggle\n");
    EXPECT_EQ(log.Text(), L"<no usage text>\n");
    // Read-only takes effect only while the list is locked. The list is shared by the whole
    // process, so it has to be unlocked again at the end.
    GetConsoleVarList().Lock();
    // The unknown name in the middle must not keep the settings after it from being flipped.
    // Anything but 0 becomes 0, so the 5 is not remembered, and 0 becomes 1.
    Run(L"toggle testFive nothing testZero testLocked\n");
    EXPECT_STREQ(five.GetString().CStr(), L"0");
    EXPECT_STREQ(zero.GetString().CStr(), L"1");
    EXPECT_STREQ(ro.GetString().CStr(), L"1") << "read-only once locked";
    GetConsoleVarList().Unlock();
}

TEST_F(CommandBuffer, CommandMayDropTheControllerWhileItRuns)
{
    class CDrop : public CCommand {
    public:
        // Drops the global reference while the controller is still in the middle of running its
        // buffer, so the run itself has to keep the controller alive until it is done.
        void Execute(CTokenizer&) override { GetCommandController().Release(); }
    };
    Controller().RegisterCommand(L"dropController", CSmartPtr<CCommand>(new CDrop));
    // Keeps the recording command reachable after the controller that it was registered with is
    // gone.
    CSmartPtr<CRecordCommand> record = m_Record;
    Run(L"dropController\nrec still\n");
    EXPECT_FALSE(GetCommandController());
    // The line queued behind the drop still ran, so the run finished its buffer before the
    // controller went away.
    EXPECT_EQ(record->m_Lines, Lines({L"rec|still"}));
}

} // namespace
