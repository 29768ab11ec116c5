/*
 * Splits command lines into tokens and checks the tokens, the untouched rest of the line, the
 * search and the limits. The Tokens helper runs a fresh CTokenizer and copies its results out for
 * the table. The other tests keep one tokenizer and call Tokenize on it repeatedly, each call
 * replacing the tokens of the one before.
 */
#include "core/Tokenizer.h"

#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Tokens(const wchar_t* line, std::wstring* rest = nullptr)
{
    CTokenizer t;
    t.Tokenize(line);
    std::vector<std::wstring> out;
    for (int i = 0; i < t.GetCount(); ++i)
        out.emplace_back(t.GetToken(i).CStr());
    if (rest)
        *rest = t.GetRest().CStr();
    return out;
}

using V = std::vector<std::wstring>;

TEST(Tokenizer, Table)
{
    // The rest is the raw line after the first token, with quotes and inner spaces kept. "//"
    // starts a comment only where a token would begin, so "a//b" stays whole; likewise a quote
    // inside x"y is an ordinary character.
    struct Case {
        const wchar_t* line;
        V tokens;
        const wchar_t* rest;
    } cases[] = {
        {L"bind x \"say a; b  c\"", {L"bind", L"x", L"say a; b  c"}, L"x \"say a; b  c\""},
        {L"a//b c", {L"a//b", L"c"}, L"c"},
        {L"// only a comment", {}, L""},
        {L"a //comment", {L"a"}, L"//comment"},
        {L"\"abc", {L"abc"}, L""},
        {L"x \"\" y", {L"x", L"", L"y"}, L"\"\" y"},
        {L"  lead\ttab  ", {L"lead", L"tab"}, L"tab"},
        {L"one", {L"one"}, L""},
        {L"first\nsecond", {L"first"}, L""},
        {L"a /b", {L"a", L"/b"}, L"/b"},
        {L"say x\"y", {L"say", L"x\"y"}, L"x\"y"},
        {L"", {}, L""},
    };
    for (const Case& c : cases) {
        std::wstring rest;
        EXPECT_EQ(Tokens(c.line, &rest), c.tokens) << c.line;
        // The rest is compared only for rows with at least two tokens.
        if (c.tokens.size() > 1) {
            EXPECT_EQ(rest, c.rest) << c.line;
        }
    }
}

TEST(Tokenizer, NullLineAndFindToken)
{
    CTokenizer t;
    t.Tokenize(nullptr);
    EXPECT_EQ(t.GetCount(), 0);
    // An index past the end gives an empty token.
    EXPECT_TRUE(t.GetToken(5).IsEmpty());
    t.Tokenize(L"window -x WINDOW nosound");
    // Passing true ignores case, so the search skips token 0 and "-x" and finds WINDOW at 2; with
    // false nothing matches.
    EXPECT_EQ(t.FindToken(L"window", true), 2) << "token 0 is never matched";
    EXPECT_EQ(t.FindToken(L"window", false), -1);
    EXPECT_EQ(t.FindToken(L"NOSOUND", true), 3);
}

TEST(Tokenizer, CountAndLengthLimits)
{
    std::wstring line;
    // Makes w0 to w80, one more than the 80 that are kept, so w79 is the last.
    for (int i = 0; i < 81; ++i)
        line += L"w" + std::to_wstring(i) + L" ";
    tarvo_test::CScopedLogCapture log;
    CTokenizer t;
    t.Tokenize(line.c_str());
    EXPECT_EQ(t.GetCount(), 80);
    EXPECT_TRUE(t.GetToken(79).Equals(L"w79"));
    EXPECT_TRUE(log.Text().empty()) << "extra tokens are dropped silently";

    // 1151 characters is the longest token that is kept; 1152 is already discarded.
    std::wstring ok(1151, L'k'), tooLong(1152, L'x');
    t.Tokenize((L"cmd " + ok + L" " + tooLong + L" tail").c_str());
    ASSERT_EQ(t.GetCount(), 4);
    EXPECT_EQ(t.GetToken(1).Length(), 1151);
    EXPECT_EQ(t.GetToken(2).Length(), 0) << "an over-long token still counts, empty";
    // The emptied token keeps its place, so the arguments after it don't move: tail is still
    // number 3.
    EXPECT_TRUE(t.GetToken(3).Equals(L"tail"));
    EXPECT_TRUE(log.Contains(L"WARNING: Token exceeded 1152 chars, discarded.\n"));

    log.Clear();
    // A quoted token is held to the same limit.
    t.Tokenize((L"\"" + tooLong + L"\"").c_str());
    EXPECT_TRUE(log.Contains(L"Token exceeded 1152 chars"));
}

} // namespace
