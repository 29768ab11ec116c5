/*
 * Checks how the language is chosen, how texts are stored and looked up, and how text files are
 * loaded. Tests that depend on LANG fix it first, then call InitLocalization() to settle the
 * language, and after that fill the table that Localize() reads, with LoadLocalization() or with
 * typed loc commands. A changed LANG or lang setting is followed by a new InitLocalization()
 * before the result is checked.
 */
#include "console/Localization.h"

#include "ConsoleTestSupport.h"
#include "console/Settings.h"

#include <cstdlib>
#include <string>

using namespace tarvo_test;
using namespace console_test;

namespace {

// Sets LANG (null: unset) for the test and puts the old value back.
class CScopedLang {
public:
    explicit CScopedLang(const char* value)
    {
        // The value is copied before setenv or unsetenv runs, since the pointer from getenv may
        // not stay valid once the environment changes.
        const char* old = getenv("LANG");
        m_Had = old != nullptr;
        m_Old = old ? old : "";
        if (value)
            setenv("LANG", value, 1);
        else
            unsetenv("LANG");
    }
    ~CScopedLang()
    {
        if (m_Had)
            setenv("LANG", m_Old.c_str(), 1);
        else
            unsetenv("LANG");
    }

private:
    // Keeps an unset LANG apart from an empty one, which m_Old alone stores the same way.
    bool m_Had;
    std::string m_Old;
};

class Localization : public CConsoleTest {};

TEST(LocalizationLanguage, FromLang)
{
    // The language is what stands before the first underscore or dot: "de_DE.UTF-8" gives "de".
    // When nothing is left, as with ".UTF-8", an empty value or an unset one, it is English.
    struct Case {
        const char* lang;
        const wchar_t* language;
    } cases[] = {
        {"de_DE.UTF-8", L"de"}, {"de_DE", L"de"}, {"de.UTF-8", L"de"}, {"C", L"C"}, {"fr", L"fr"},
        {"pt_BR", L"pt"}, {"C.UTF-8", L"C"}, {"", L"en"}, {nullptr, L"en"}, {".UTF-8", L"en"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LanguageFromLangVariable(c.lang).CStr(), c.language) << (c.lang ? c.lang : "(unset)");
}

TEST_F(Localization, LangSettingOverridesLangWhenLongerThanOneCharacter)
{
    CScopedLogCapture log;
    CScopedLang lang("de_DE.UTF-8");
    InitLocalization();
    EXPECT_STREQ(GetLanguage().CStr(), L"de");
    EXPECT_TRUE(log.Contains(L"Localization: using language \"de\""));
    Run(L"lang fr\n");
    InitLocalization();
    EXPECT_STREQ(GetLanguage().CStr(), L"fr");
    // One character is too short to count as a setting, so LANG decides again.
    Run(L"lang x\n");
    InitLocalization();
    EXPECT_STREQ(GetLanguage().CStr(), L"de");
    Run(L"lang ../../etc\n");
    InitLocalization();
    EXPECT_STREQ(GetLanguage().CStr(), L"en") << "a language is part of a file name";
    // Nested in the scope of lang: this object is destroyed first and puts the German value back,
    // then lang restores the value from before the test.
    CScopedLang empty("");
    Run(L"lang \"\"\n");
    InitLocalization();
    EXPECT_STREQ(GetLanguage().CStr(), L"en") << "LANG set but empty means English";
}

TEST_F(Localization, LocStoresTextsAndLocalizeFindsThemInAnyCase)
{
    CScopedLogCapture log;
    InitLocalization();
    Run(L"loc Menu_ControlsTitle \"Controls\"\n"
        L"loc Two \"first\\nsecond\"\n"
        L"loc Only \"\\n\"\n"
        L"loc Semi \"a; b\"\n"
        L"loc Twice one\nloc twice two\n"
        L"loc \"\" empty-key\nloc EmptyText \"\"\n");
    EXPECT_STREQ(Localize(L"menu_controlstitle"), L"Controls");
    EXPECT_STREQ(Localize(L"Two"), L"first\nsecond");
    EXPECT_STREQ(Localize(L"Only"), L"\n");
    EXPECT_STREQ(Localize(L"Semi"), L"a; b");
    EXPECT_STREQ(Localize(L"TWICE"), L"two");
    EXPECT_STREQ(Localize(L"EmptyText"), L"<?EmptyText?>");
    EXPECT_STREQ(Localize(L"Foo"), L"<?Foo?>");
    EXPECT_STREQ(Localize(nullptr), L"<?null_key?>");
    std::wstring longKey(400, L'k');
    std::wstring shown = Localize(longKey.c_str());
    // The placeholder is cut to 255 characters but keeps its end mark: two for "<?", 251 of the
    // 400 letters and two for "?>".
    EXPECT_EQ(shown.size(), 255u);
    EXPECT_EQ(shown.substr(shown.size() - 2), L"?>");
    // Menu_ControlsTitle, Two, Only, Semi and Twice. The second loc for Twice replaced the first,
    // and the empty key and the empty text are not counted.
    EXPECT_EQ(GetLocalizedTextCount(), 5);

    log.Clear();
    // One argument too few or too many brings the usage line instead of storing a text.
    Run(L"loc OnlyKey\nloc a b c\n");
    EXPECT_EQ(log.Text(), L"<no usage text>\n<no usage text>\n");
}

TEST_F(Localization, FallsBackToEnglish)
{
    CScopedLang lang("de_DE.UTF-8");
    CScopedLogCapture log;
    WriteInstallFile("Tarvo-en.loc", "loc Hello \"Hello\"\n");
    InitLocalization();
    LoadLocalization(L"Tarvo");
    EXPECT_STREQ(Localize(L"Hello"), L"Hello");
    EXPECT_TRUE(log.Contains(L"Localization: couldn't load Tarvo-de.loc\n"));
    EXPECT_TRUE(log.Contains(L"Localization: falling back to Tarvo-en.loc\n"));

    // A language file that holds no texts counts as missing.
    log.Clear();
    WriteInstallFile("Tarvo-de.loc", "// nothing here yet\n");
    InitLocalization();
    LoadLocalization(L"Tarvo");
    EXPECT_STREQ(Localize(L"Hello"), L"Hello");
    EXPECT_TRUE(log.Contains(L"Tarvo-de.loc holds no texts"));

    log.Clear();
    WriteInstallFile("Tarvo-de.loc", "loc Hello \"Hallo\"\n");
    InitLocalization();
    LoadLocalization(L"Tarvo");
    EXPECT_STREQ(Localize(L"hello"), L"Hallo");
    EXPECT_TRUE(log.Contains(L"Localization: loaded Tarvo-de.loc\n"));
}

TEST_F(Localization, NothingToLoad)
{
    // "C" is tried as a file name like any other language before English is.
    CScopedLang lang("C");
    CScopedLogCapture log;
    InitLocalization();
    LoadLocalization(L"Tarvo");
    EXPECT_TRUE(log.Contains(L"Localization: couldn't load Tarvo-C.loc\n"));
    EXPECT_TRUE(log.Contains(L"Localization: couldn't load Tarvo-en.loc\n"));
    EXPECT_STREQ(Localize(L"Anything"), L"<?Anything?>");
}

TEST_F(Localization, FilesLongerThanTheBufferLoadWhole)
{
    CScopedLang lang("en_GB.UTF-8");
    CScopedLogCapture log;
    std::string text = "// a long file\n";
    for (int i = 0; i < 3000; ++i)
        text += "loc Key" + std::to_string(i) + " \"Text number " + std::to_string(i) + "; with a semicolon\"\n";
    text += "loc HugeLine \"" + std::string(40000, 'x') + "\"\n"; // longer than the buffer: skipped
    text += "loc Last \"the end\"\n";
    text += "wait\nloc AfterWait \"still loaded\""; // no final newline
    ASSERT_GT(text.size(), 3u * CCommandController::kCommandBufferSize);
    WriteInstallFile("Tarvo-en.loc", text);
    // Still queued when loading begins, so it has to run ahead of the lines from the file.
    Controller().AddText(L"rec queued-before\n");
    InitLocalization();
    LoadLocalization(L"Tarvo");
    EXPECT_EQ(Ran(), std::vector<std::wstring>({L"rec|queued-before"})) << "the buffer runs at once";
    EXPECT_STREQ(Localize(L"Key0"), L"Text number 0; with a semicolon");
    EXPECT_STREQ(Localize(L"Key2999"), L"Text number 2999; with a semicolon");
    EXPECT_STREQ(Localize(L"Last"), L"the end");
    EXPECT_STREQ(Localize(L"HugeLine"), L"<?HugeLine?>");
    EXPECT_STREQ(Localize(L"AfterWait"), L"still loaded") << "the file runs to its end, past a wait";
    // 3000 numbered keys, Last and AfterWait; HugeLine was skipped.
    EXPECT_EQ(GetLocalizedTextCount(), 3002);
    EXPECT_FALSE(log.Contains(L"overflow")) << log.Text();
    EXPECT_TRUE(log.Contains(L"ERR: Tarvo-en.loc, line 3002: a line of 40015 characters is longer than the command "
                             L"buffer (32768); skipped\n"))
        << log.Text();
    EXPECT_FALSE(Controller().HasQueuedText());
}

} // namespace
