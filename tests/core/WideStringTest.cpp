/*
 * Checks CWideString and the narrow/wide conversions on edge cases: null and empty text, arguments
 * that point into the string itself, a length limit in Format, malformed UTF-8 and a changed
 * locale. The tests share no objects, but the locale test changes process-wide state, so it ends
 * by restoring LANG and setting LC_CTYPE to "C". Buffers returned by the pointer-based conversions
 * belong to the caller, who frees them with delete[].
 */
#include "core/WideString.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <gtest/gtest.h>

namespace {

TEST(WideString, AssignAndAppendEdgeCases)
{
    CWideString s(L"abc");
    s.Assign(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(s.Equals(L"abc")) << "null leaves the string unchanged";
    s.Assign(L"");
    EXPECT_EQ(s.Length(), 0);
    // Null compares equal to empty text, although assigning null is not the same as assigning L"".
    EXPECT_TRUE(s.Equals(nullptr));
    EXPECT_TRUE(s.Equals(L""));

    s = L"hello world";
    // The source overlaps the destination: offset 6 is "world", cut to three characters. Releasing
    // or overwriting the buffer before copying would break this.
    s.Assign(s.CStr() + 6, 3); // a part of its own text
    EXPECT_TRUE(s.Equals(L"wor"));
    s.Append(s); // its own text
    EXPECT_TRUE(s.Equals(L"worwor"));
    // The pointer refers to the buffer that may have to grow, so the old text must stay readable
    // until it is copied; 6 characters become 12.
    s.Append(s.CStr());
    EXPECT_EQ(s.Length(), 12);
    EXPECT_FALSE(s.Equals(L""));

    CWideString t(L"Abc");
    EXPECT_EQ(t.Compare(L"aBC", false), 0);
    EXPECT_NE(t.Compare(L"aBC", true), 0);
    EXPECT_EQ(t.Find(L'c'), 2);
    EXPECT_EQ(t.Find(L'z'), -1);
    EXPECT_EQ(t.LastChar(), L'c');
    EXPECT_EQ(CWideString().LastChar(), 0);
    EXPECT_TRUE((t + L"def").Contains(L"cde"));
}

TEST(WideString, FormatLimits)
{
    CWideString s;
    EXPECT_TRUE(s.Format(L"%ls=%i %.2f", L"x", 5, 0.25));
    EXPECT_TRUE(s.Equals(L"x=5 0.25"));
    std::wstring long4095(4095, L'a');
    EXPECT_TRUE(s.Format(L"%ls", long4095.c_str()));
    EXPECT_EQ(s.Length(), 4095);
    std::wstring long4096(4096, L'a');
    // One character past the limit fails and empties the string, so neither a truncated result nor
    // the earlier 4095 characters remain.
    EXPECT_FALSE(s.Format(L"%ls", long4096.c_str()));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Utf8, RoundTripAndInvalidInput)
{
    const wchar_t text[] = L"Tarvo \u00e4\u00f6\u00fc \u20ac \U0001F600";
    std::string bytes = CWideString(text).ToUtf8();
    EXPECT_EQ(bytes, "Tarvo \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_TRUE(CWideString::FromUtf8(bytes).Equals(text));

    struct Case {
        std::string in;
        std::wstring out;
        // Equals the number of U+FFFD characters in the expected output of each row.
        int bad;
    } cases[] = {
        {"a\xFF" "b", L"a\uFFFDb", 1},             // stray byte
        {"\xC3", L"\uFFFD", 1},                    // truncated sequence
        {"\xC0\xAF", L"\uFFFD\uFFFD", 2},          // overlong form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", 3}, // surrogate
        {"ok", L"ok", 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so the valid row proves that a count of 0 is really
        // written.
        int bad = -1;
        EXPECT_EQ(DecodeUtf8(c.in.data(), c.in.size(), &bad), c.out) << c.in;
        EXPECT_EQ(bad, c.bad) << c.in;
    }
}

TEST(Conversions, GermanLocaleKeepsNumbersAndUtf8)
{
    // Whether or not a German locale is installed, numbers stay in the C locale and UTF-8
    // conversion works.
    const char* oldLang = getenv("LANG");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string saved = oldLang ? oldLang : "";
    setenv("LANG", "de_DE.UTF-8", 1);
    InitLocale();

    CWideString s;
    // A German numeric locale would print "1,000000" here, and wcstod below would stop at the
    // point and return 0.
    s.Format(L"%f", 1.0);
    EXPECT_TRUE(s.Equals(L"1.000000"));
    EXPECT_FLOAT_EQ(static_cast<float>(wcstod(L"0.15", nullptr)), 0.15f);

    // The literal is split before "e" because e is a hex digit and would otherwise be read as part
    // of the \x9F escape.
    CWideString w = NarrowToWideString("gr\xC3\xBC\xC3\x9F" "e", kConvertUser);
    EXPECT_TRUE(w.Equals(L"gr\u00fc\u00dfe"));
    EXPECT_EQ(WideToNarrowString(L"gr\u00fc\u00dfe", kConvertUtf8), "gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(WideToNarrowString(L"gr\u00fc\u00dfe", kConvertUser), "gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_TRUE(CWideString("\xC3\xA4", -1).Equals(L"\u00e4"));

    if (oldLang)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
    std::setlocale(LC_CTYPE, "C");
}

TEST(Conversions, NullAndLengths)
{
    EXPECT_EQ(WideToNarrow(nullptr, -1, kConvertUtf8), nullptr);
    EXPECT_EQ(NarrowToWide(nullptr, -1, kConvertUtf8), nullptr);
    // The length counts source characters, and the result is still null-terminated, as the string
    // comparison needs.
    char* n = WideToNarrow(L"abcdef", 3, kConvertUtf8);
    EXPECT_STREQ(n, "abc");
    delete[] n;
    wchar_t* w = NarrowToWide("abcdef", 2, kConvertUtf8);
    EXPECT_STREQ(w, L"ab");
    delete[] w;
}

} // namespace
