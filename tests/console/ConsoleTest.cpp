/*
 * Prints text into a console object and checks what its rows, column, input line, notify slots and
 * log connection report afterwards. Each test builds its own console with a null command
 * controller. Two tests also touch global state, the notify time setting and the log's listener,
 * and put it back before they end.
 */
#include "console/Console.h"

#include "ConsoleTestSupport.h"
#include "console/Settings.h"

#include <string>

using namespace tarvo_test;

namespace {

// Rows are filled with blanks to the full width, so expected text is too. The text must fit in
// kLineWidth: the subtraction is unsigned and would wrap to a huge count.
std::wstring Padded(const std::wstring& s) { return s + std::wstring(CConsole::kLineWidth - s.size(), L' '); }

CSmartPtr<CConsole> MakeConsole() { return CSmartPtr<CConsole>(new CConsole(CSmartPtr<CCommandController>(), false)); }

TEST(Console, StartsBlankWithThePrompt)
{
    auto c = MakeConsole();
    EXPECT_EQ(c->GetCurrentLine(), 272);
    EXPECT_EQ(c->GetDisplayLine(), 272);
    EXPECT_STREQ(c->GetInput(), L"]");
    EXPECT_EQ(std::wstring(c->GetRow(100).CStr()), Padded(L""));
}

TEST(Console, LinesRowsAndWrapping)
{
    auto c = MakeConsole();
    c->Print(L"abc\n");
    c->Print(L"def\n");
    EXPECT_EQ(std::wstring(c->GetRow(0).CStr()), Padded(L"abc"));
    EXPECT_EQ(std::wstring(c->GetRow(1).CStr()), Padded(L"def"));
    EXPECT_EQ(c->GetColumn(), 0);
    EXPECT_EQ(c->GetDisplayLine(), c->GetCurrentLine()) << "the view follows new text";

    auto w = MakeConsole();
    // 250 characters fill two rows of 120 and leave 10 in the third; with no line break the column
    // stays there.
    w->Print(std::wstring(250, L'x').c_str());
    EXPECT_EQ(std::wstring(w->GetRow(0).CStr()), std::wstring(120, L'x'));
    EXPECT_EQ(std::wstring(w->GetRow(1).CStr()), std::wstring(120, L'x'));
    EXPECT_EQ(std::wstring(w->GetRow(2).CStr()), Padded(std::wstring(10, L'x')));
    EXPECT_EQ(w->GetColumn(), 10);
}

TEST(Console, CarriageReturnRewritesTheLineAcrossPrints)
{
    auto c = MakeConsole();
    c->Print(L"abc\r");
    c->Print(L"x\n");
    EXPECT_EQ(std::wstring(c->GetRow(0).CStr()), Padded(L"x"));
    EXPECT_EQ(std::wstring(c->GetRow(1).CStr()), Padded(L""));
}

TEST(Console, RingWrapsAfterItsLastRow)
{
    auto c = MakeConsole();
    for (int i = 0; i < CConsole::kLineCount; ++i)
        c->Print((L"line " + std::to_wstring(i) + L"\n").c_str());
    c->Print(L"line 273\n");
    EXPECT_EQ(std::wstring(c->GetRow(0).CStr()), Padded(L"line 273"));
    EXPECT_EQ(std::wstring(c->GetRow(1).CStr()), Padded(L"line 1"));
}

TEST(Console, NotifySlotsTakeTheNotifyTime)
{
    g_ConsoleNotifyTimeVar.SetString(L"2.5", false);
    auto c = MakeConsole();
    c->Print(L"one\n");
    int slot = c->GetCurrentLine() % CConsole::kNotifyLines;
    EXPECT_FLOAT_EQ(c->GetNotifyTime(slot), 2.5f);
    EXPECT_EQ(c->GetNotifyAlpha(slot), 255);
    g_ConsoleNotifyTimeVar.SetString(g_ConsoleNotifyTimeVar.GetDefault(), false);
}

TEST(Console, ReceivesTheLogOnceAttached)
{
    CTempHome home;
    LogPrint(L"before the console");
    auto c = MakeConsole();
    GetLog().AttachConsole(CSmartPtr<ILogListener>(c));
    LogPrint(L"after");
    // Detaching keeps the global log from feeding this console during later tests.
    GetLog().AttachConsole(CSmartPtr<ILogListener>());
    bool before = false, after = false;
    for (int r = 0; r < CConsole::kLineCount; ++r) {
        std::wstring row = c->GetRow(r).CStr();
        before = before || row.rfind(L"before the console", 0) == 0;
        after = after || row.rfind(L"after", 0) == 0;
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
}

} // namespace
