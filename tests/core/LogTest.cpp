/*
 * Drives the log through its print functions and checks what reaches a listener, the log file and
 * standard error. The log is shared by the whole process, so the tests that read the file call
 * DestroyLog first to end the run and complete its text. The next print after that starts a new
 * run, which adds to the same file. Lines printed before a console or a user folder is known are
 * held and delivered later in their order.
 */
#include "core/Log.h"

#include "core/File.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <unistd.h>

using namespace tarvo_test;

namespace {

TEST(Log, LinesPrefixesAndNewlines)
{
    CTempHome home;
    CScopedLogCapture log;
    // The result counts the message alone: "bad thing" is 9 characters, without "ERR: " or the
    // added newline.
    EXPECT_EQ(LogError(L"bad %ls", L"thing"), 9);
    // This message brings its own newline and gets no second one, while the others have one added.
    LogWarning(L"careful\n");
    LogPrint(L"plain %i", 3);
    EXPECT_EQ(LogError(L"%ls", L""), 0) << "an empty message logs nothing, not even the prefix";
    EXPECT_EQ(LogPrint(nullptr), 0);
    EXPECT_EQ(log.Text(), L"ERR: bad thing\nWARNING: careful\nplain 3\n");

    std::wstring huge(5000, L'h');
    log.Clear();
    // A dropped message returns 0, just as an empty one does.
    EXPECT_EQ(LogPrint(L"%ls", huge.c_str()), 0);
    EXPECT_TRUE(log.Text().empty()) << "too long: dropped whole, not cut";
}

TEST(Log, PendingLinesReachTheConsoleInOrder)
{
    CTempHome home;
    LogPrint(L"early one");
    LogPrint(L"early two");
    // This handle keeps the capture within reach, so m_Text can be read after the log has been
    // given its own handle.
    auto capture = CSmartPtr<CLogCapture>(new CLogCapture);
    GetLog().AttachConsole(CSmartPtr<ILogListener>(capture));
    LogPrint(L"later");
    std::wstring t = capture->m_Text;
    size_t a = t.find(L"early one\n"), b = t.find(L"early two\n"), c = t.find(L"later\n");
    ASSERT_NE(a, std::wstring::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // An empty handle detaches the capture, so lines from later tests don't go to it.
    GetLog().AttachConsole(CSmartPtr<ILogListener>());
}

TEST(Log, FileHoldsRunsFramedByBannersInUtf8)
{
    CTempHome home;
    LogPrint(L"first run \u00e4");
    // Ends the first run with its closing banner; the print that follows opens the second one.
    DestroyLog();
    LogPrint(L"second run");
    DestroyLog();
    std::string text = ReadFileBytes(home.UserDir() + "Tarvo.log");
    std::string dashes(100, '-');
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // file begins.
    EXPECT_EQ(text.rfind(dashes + "\nLog opened on ", 0), 0u);
    EXPECT_NE(text.find("first run \xC3\xA4\n"), std::string::npos);
    size_t closed = text.find("Log closed on ");
    size_t opened2 = text.find("Log opened on ", text.find("Log opened on ") + 1);
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(closed, opened2);
    // 101 is the 100 dashes and their newline, so nothing may follow the last banner.
    EXPECT_EQ(text.substr(text.size() - 101), dashes + "\n");
    // Two runs: two opening and two closing banners.
    int opens = 0;
    // Stepping one past each match keeps the search from finding the same banner again.
    for (size_t p = 0; (p = text.find("Log opened on ", p)) != std::string::npos; ++p)
        ++opens;
    EXPECT_EQ(opens, 2);
}

// Lines logged before the user's folder is known (a command line too long to read, say) are
// held and written to the log file once it is: none lands in the working folder.
TEST(Log, LinesBeforeTheUserFolderIsKnownAreWrittenToItsFile)
{
    CTempHome home;
    CTempDir cwd;
    // The working folder belongs to the whole process, so it is kept here and put back before the
    // checks, where a failed ASSERT would leave the test early.
    const std::string old = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    // The log goes first and the user folder second, so that the next line starts a log that has
    // no folder to write to.
    DestroyLog();
    ResetUserDirectory();
    LogWarning(L"early one");
    LogPrint(L"early two");
    EXPECT_FALSE(GetLog().HasFile());
    SetUserDirectory(CWideString::FromUtf8(home.UserDir()));
    LogPrint(L"later");
    EXPECT_TRUE(GetLog().HasFile());
    DestroyLog();
    std::filesystem::current_path(old);

    EXPECT_FALSE(PathExists(cwd / "Tarvo.log"));
    const std::string text = ReadFileBytes(home.UserDir() + "Tarvo.log");
    size_t opened = text.find("Log opened on "), a = text.find("WARNING: early one\n"),
           b = text.find("early two\n"), c = text.find("later\n");
    ASSERT_NE(a, std::string::npos) << text;
    EXPECT_LT(opened, a);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(text.find("WARNING: early one", a + 1), std::string::npos) << "written once";
}

TEST(Log, StandardErrorStaysByteOriented)
{
    CTempHome home;
    LogPrint(L"to stderr \u00e4");
    // A mode of 0 only asks for the orientation: negative is byte, 0 is not yet set, positive is
    // wide. Byte output no longer works on a stream once it is wide.
    EXPECT_LT(fwide(stderr, 0), 1) << "stderr must never become wide-oriented";
}

TEST(Log, RunsWithoutAFileWhenTheDirectoryIsMissing)
{
    CTempHome home;
    // Set before anything is printed here. The file can't be opened in a missing folder, but the
    // listener must still get the line.
    SetUserDirectory(CWideString(L"/nonexistent-tarvo-dir/"));
    CScopedLogCapture log;
    LogPrint(L"still works");
    EXPECT_FALSE(GetLog().HasFile());
    EXPECT_TRUE(log.Contains(L"still works\n"));
}

} // namespace
