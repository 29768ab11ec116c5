/*
 * Checks console settings from three sides: how one setting stores and converts its value, when it
 * runs its callback, and how the global list finds settings by name, executes command lines on
 * them and writes the archived ones to a file. A setting built inside a test joins that list while
 * it lives and leaves it when destroyed, so a test can reach its own settings by name.
 */
#include "console/ConsoleVar.h"

#include "console/Settings.h"
#include "core/File.h"
#include "core/Tokenizer.h"
#include "support/TestSupport.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using namespace tarvo_test;

namespace {

// Keeps the previous and the current text of each notification. Reading the variable inside the
// callback shows that the new value is already in place when it runs.
class CRecorder : public CConsoleVarCallback {
public:
    void OnChanged(CConsoleVar* variable, const wchar_t* previousValue) override
    {
        m_Previous.emplace_back(previousValue);
        m_Seen.emplace_back(variable->GetString().CStr());
    }
    std::vector<std::wstring> m_Previous;
    std::vector<std::wstring> m_Seen;
};

// Hands one tokenized line straight to the list, without the command buffer. The result is false
// when the first word names no setting.
bool RunVarLine(const wchar_t* line)
{
    CTokenizer t;
    t.Tokenize(line);
    return GetConsoleVarList().ExecuteVarLine(t);
}

TEST(ConsoleVar, SetFromTextClampsAndKeepsUnclampedTextVerbatim)
{
    // The stored text is rewritten with six decimals only when clamping changes the number: "2000"
    // against a maximum of 1000 becomes "1000.000000", while "80.0" stays as typed. Parsing stops
    // at the first character that cannot belong to a number, so "0.9f" reads as 0.9 and "yes" as
    // 0.
    struct Case {
        const wchar_t* text;
        bool hasMin;
        float min;
        bool hasMax;
        float max;
        const wchar_t* stored;
        float f;
        int i;
    } cases[] = {
        {L"2000", true, 30, true, 1000, L"1000.000000", 1000, 1000},
        {L"10", true, 30, true, 1000, L"30.000000", 30, 30},
        {L"80.0", true, 30, true, 1000, L"80.0", 80, 80},
        {L"abc", true, 30, true, 1000, L"30.000000", 30, 30}, // no number is 0, then clamped
        {L"nan", true, 30, true, 1000, L"30.000000", 30, 30}, // NaN is no number either
        {L"inf", true, 30, true, 1000, L"1000.000000", 1000, 1000},
        {L"2.9", true, 2, true, 1000, L"2.9", 2.9f, 2},
        {L"yes", false, 0, false, 0, L"yes", 0, 0},
        {L"0.9f", true, 0, true, 0.999f, L"0.9f", 0.9f, 0},
        {L"1e3", false, 0, false, 0, L"1e3", 1000, 1000},
        {L"  -2.9xyz", false, 0, false, 0, L"  -2.9xyz", -2.9f, -2},
        {L"1e20", false, 0, false, 0, L"1e20", 1e20f, INT_MAX},
        {L"-1e300", false, 0, false, 0, L"-1e300", -INFINITY, INT_MIN},
        {L"", false, 0, false, 0, L"", 0, 0},
        {L"-5", true, -1, false, 0, L"-1.000000", -1, -1},
        {L"0.0005", true, 0.001f, false, 0, L"0.001000", 0.001f, 0},
    };
    for (const Case& c : cases) {
        CConsoleVar v(L"testSetting", L"0", 0, nullptr, c.hasMin, c.min, c.hasMax, c.max);
        v.SetString(c.text);
        EXPECT_STREQ(v.GetString().CStr(), c.stored) << c.text;
        EXPECT_FLOAT_EQ(v.GetFloat(), c.f) << c.text;
        // Integers are cut toward zero and held to the int range: -2.9 gives -2 and 1e20 gives
        // INT_MAX.
        EXPECT_EQ(v.GetInt(), c.i) << c.text;
        // The boolean follows the integer, not the float, so 0.9 reads as false.
        EXPECT_EQ(v.GetBool(), c.i != 0) << c.text;
    }
}

TEST(ConsoleVar, SetFloatSetIntAndToggle)
{
    CConsoleVar v(L"testSetting", L"1", 0, nullptr, true, 0, true, 1000);
    v.SetFloat(2.5f);
    EXPECT_STREQ(v.GetString().CStr(), L"2.500000");
    EXPECT_EQ(v.GetInt(), 2);
    v.SetFloat(-3);
    EXPECT_STREQ(v.GetString().CStr(), L"0.000000");
    // SetInt is clamped like SetFloat but keeps integer text, so 5000 is stored as "1000" and not
    // "1000.000000".
    v.SetInt(5000);
    EXPECT_STREQ(v.GetString().CStr(), L"1000");
    EXPECT_FLOAT_EQ(v.GetFloat(), 1000);
    v.SetInt(5);
    EXPECT_STREQ(v.GetString().CStr(), L"5");
    // 5 counts as on, so the first toggle stores 0; the second stores 1 and does not bring back
    // the 5.
    v.Toggle();
    EXPECT_STREQ(v.GetString().CStr(), L"0");
    v.Toggle();
    EXPECT_STREQ(v.GetString().CStr(), L"1");
    // NaN compares false against both limits, so a plain range check would let it through. It is
    // stored as 0 instead.
    v.SetFloat(NAN);
    EXPECT_STREQ(v.GetString().CStr(), L"0.000000");
    EXPECT_EQ(v.GetInt(), 0);
}

TEST(ConsoleVar, DefaultsAndUsage)
{
    CConsoleVar v(L"testSetting", nullptr);
    EXPECT_STREQ(v.GetDefault(), L"");
    EXPECT_STREQ(v.GetString().CStr(), L"");
    EXPECT_STREQ(v.GetUsage(), L"<no usage text>");
    EXPECT_STREQ(g_ConsoleSizeVar.GetUsage(), L"Controls the size of the console, in screen percentage");
}

TEST(ConsoleVar, CallbacksRunOnEveryNotifiedSet)
{
    CSmartPtr<CRecorder> rec(new CRecorder);
    {
        CConsoleVar v(L"testSetting", L"80", 0, nullptr, true, 30, true, 1000, CSmartPtr<CConsoleVarCallback>(rec));
        ASSERT_EQ(rec->m_Previous.size(), 1u) << "registration applies the default once";
        EXPECT_EQ(rec->m_Previous[0], L"");
        EXPECT_EQ(rec->m_Seen[0], L"80");

        v.SetString(L"90", false);
        EXPECT_EQ(rec->m_Previous.size(), 1u) << "no notification asked";
        v.SetString(L"90");
        ASSERT_EQ(rec->m_Previous.size(), 2u) << "the same text notifies too";
        // The silent set above did change the value, so the previous text is already 90 and not
        // 80.
        EXPECT_EQ(rec->m_Previous[1], L"90");

        // Names match in any case. A command line compares texts, not numbers: "90" equals the
        // stored text and is skipped, while "90.0" below differs and notifies. Words after the
        // value are ignored.
        ASSERT_TRUE(RunVarLine(L"TESTSETTING 90"));
        EXPECT_EQ(rec->m_Previous.size(), 2u) << "command text with the same text changes nothing";
        ASSERT_TRUE(RunVarLine(L"testsetting 90.0 ignored extra"));
        ASSERT_EQ(rec->m_Previous.size(), 3u);
        EXPECT_EQ(rec->m_Seen[2], L"90.0");

        CSmartPtr<CRecorder> other(new CRecorder);
        CSmartPtr<CConsoleVarCallback> old = v.SetCallback(CSmartPtr<CConsoleVarCallback>(other));
        EXPECT_EQ(old.Get(), rec.Get());
        ASSERT_EQ(other->m_Previous.size(), 1u) << "a new callback is applied at once";
        // The value does not change when a callback is attached, so the previous text is the
        // current 90.0, not empty as at construction.
        EXPECT_EQ(other->m_Previous[0], L"90.0");
        v.SetCallback(CSmartPtr<CConsoleVarCallback>(other));
        EXPECT_EQ(other->m_Previous.size(), 1u) << "the same callback again is not re-applied";
        // A null callback detaches the old one, so the set to 100 below reaches nobody.
        old = v.SetCallback(CSmartPtr<CConsoleVarCallback>());
        EXPECT_EQ(old.Get(), other.Get());
        v.SetString(L"100");
        EXPECT_EQ(other->m_Previous.size(), 1u);
    }
    // The one reference left is the test's own; old was declared inside the scope, so it cannot
    // hold another.
    EXPECT_EQ(rec->GetRefCount(), 1) << "the destroyed setting let go of its callback";
}

// A callback that puts the value back, as the display-depth one does.
class CResetTo32 : public CConsoleVarCallback {
public:
    void OnChanged(CConsoleVar* v, const wchar_t*) override
    {
        ++m_Calls;
        // This check ends the recursion: SetInt notifies again, and the nested call finds 32 and
        // returns.
        if (v->GetInt() != 32)
            v->SetInt(32);
    }
    int m_Calls = 0;
};

TEST(ConsoleVar, CallbackMaySetItsOwnVariable)
{
    CSmartPtr<CResetTo32> cb(new CResetTo32);
    CConsoleVar v(L"testDepth", L"32");
    v.SetCallback(CSmartPtr<CConsoleVarCallback>(cb));
    v.SetString(L"15");
    EXPECT_STREQ(v.GetString().CStr(), L"32");
    // One call comes from attaching the callback, one from the set to 15, and one, nested in that,
    // from the reset to 32.
    EXPECT_EQ(cb->m_Calls, 3);
}

TEST(ConsoleVar, VarLinesShowSetAndRespectTheLock)
{
    CTempHome home;
    CScopedLogCapture log;
    EXPECT_FALSE(RunVarLine(L"noSuchSetting 3"));
    EXPECT_TRUE(log.Text().empty());

    EXPECT_TRUE(RunVarLine(L"maxFramerate"));
    EXPECT_EQ(log.Text(), L"maxFramerate  \"80\" : \"80\"\n");
    EXPECT_STREQ(g_MaxFramerateVar.GetString().CStr(), L"80") << "showing changes nothing";

    CConsoleVar ro(L"testReadOnly", L"1", kConsoleVarReadOnly);
    EXPECT_TRUE(RunVarLine(L"testReadOnly 0"));
    EXPECT_EQ(ro.GetInt(), 0) << "start-up may still change it";
    GetConsoleVarList().Lock();
    EXPECT_TRUE(RunVarLine(L"testReadOnly 1"));
    EXPECT_EQ(ro.GetInt(), 0) << "ignored once locked";
    ro.SetInt(1);
    EXPECT_EQ(ro.GetInt(), 1) << "code may still set it";
    CConsoleVar rw(L"testWritable", L"1", 0, nullptr, true, 0, true, 10);
    log.Clear();
    EXPECT_TRUE(RunVarLine(L"testWritable 7"));
    EXPECT_EQ(rw.GetInt(), 7);
    EXPECT_TRUE(log.Text().empty());
    // 7 fits the range of 0 to 10 and is stored silently; 70 is clamped, and the warning gives
    // both the typed text and the value stored.
    EXPECT_TRUE(RunVarLine(L"testWritable 70"));
    EXPECT_EQ(log.Text(), L"WARNING: testWritable: \"70\" is out of range, set to 10.000000\n");
    // The lock is global and this test has no fixture to lift it, so it must be undone here.
    GetConsoleVarList().Unlock();
}

TEST(ConsoleVar, RegistryHoldsEverySettingWithArchivedOnesInConfigOrder)
{
    int count = 0;
    std::vector<std::wstring> archived;
    for (CConsoleVar* v = GetConsoleVarList().GetHead(); v; v = v->GetNext()) {
        ++count;
        if (v->GetFlags() & kConsoleVarArchive)
            archived.emplace_back(v->GetName());
    }
    EXPECT_EQ(count, GetSettingCount());
    // The fixed number makes adding or removing a setting fail here until it is updated as well.
    EXPECT_EQ(count, 69);
    std::vector<std::wstring> expected = {L"renderLOD", L"fullscreen", L"maxFramerate", L"displayDepth",
        L"allowAutoUpdates", L"promptAllowUpdatesOnStartup", L"promptFullscreenOnStartup", L"mouseOnly", L"vsync",
        L"drawOrbit", L"drawHUD", L"ss_EffectsGain", L"ss_MusicGain", L"streamMusic", L"soundDevice"};
    EXPECT_EQ(archived, expected);
    EXPECT_EQ(GetConsoleVarList().FindVar(L"MAXFRAMERATE"), &g_MaxFramerateVar);
    EXPECT_EQ(GetConsoleVarList().FindVar(L"SS_MUSICGAIN"), &g_SsMusicGainVar);
    EXPECT_EQ(GetConsoleVarList().FindVar(L"nothing"), nullptr);
    EXPECT_EQ(GetConsoleVarList().FindVar(nullptr), nullptr);
    EXPECT_EQ(g_StreamMusicVar.GetFlags(), kConsoleVarArchive | kConsoleVarReadOnly);
    // 0.9 lies under the maximum of 0.999, so the default text is kept with its trailing f.
    EXPECT_STREQ(g_ZoomSmoothnessVar.GetString().CStr(), L"0.9f");
    EXPECT_FLOAT_EQ(g_ZoomSmoothnessVar.GetMax(), 0.999f);
    EXPECT_FLOAT_EQ(g_AchievementFadeTimeVar.GetMin(), 0.001f);
    EXPECT_TRUE(g_SoundDeviceVar.HasMin());
    EXPECT_FALSE(g_SoundDeviceVar.HasMax());
    EXPECT_EQ(g_SoundDeviceVar.GetInt(), -1);
    EXPECT_TRUE(g_LangVar.GetString().IsEmpty());
}

TEST(ConsoleVar, DestroyedSettingLeavesTheRegistry)
{
    {
        CConsoleVar v(L"testTemporary", L"1");
        EXPECT_EQ(GetConsoleVarList().FindVar(L"testTemporary"), &v);
    }
    // A setting that stayed linked would leave the list pointing at a destroyed object.
    EXPECT_EQ(GetConsoleVarList().FindVar(L"testTemporary"), nullptr);
}

TEST(ConsoleVar, ArchivedValuesWithQuotesOrLineBreaksCannotBreakTheFile)
{
    CTempHome home;
    CScopedLogCapture log;
    CConsoleVar v(L"testSaved", L"x", kConsoleVarArchive);
    // Written as it is, this value would close its quotes early and put exitApp on the line as a
    // command of its own.
    v.SetString(L"a\";exitApp;\"b\nc");
    CTextFile f;
    ASSERT_TRUE(f.OpenWrite(L"out.cfg"));
    EXPECT_TRUE(GetConsoleVarList().WriteArchived(f));
    f.Close();
    std::string text = ReadFileBytes(home.UserDir() + "out.cfg");
    // The quotes and the line break are dropped and the semicolons stay, which leaves one quoted
    // value on one line. The setting built last is written first, ahead of renderLOD.
    EXPECT_EQ(text.rfind("/////////////////////////\n// variables\n\ntestSaved \"a;exitApp;bc\"\nrenderLOD \"0\"\n", 0),
              0u)
        << text;
    EXPECT_TRUE(log.Contains(L"WARNING: testSaved:")) << "the player is told";

    // This file was never opened, so the write has to report failure.
    CTextFile closed;
    EXPECT_FALSE(GetConsoleVarList().WriteArchived(closed));
}

} // namespace
