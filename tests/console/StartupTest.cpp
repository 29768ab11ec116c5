/*
 * Runs the whole console start-up against a temporary home and the shipped data folder, then looks
 * at the settings, bindings, texts, saved Config.cfg and log it leaves. Start() hands
 * RegisterGameCommands to RunConsoleStartup, so game commands end up in one recorder instead of a
 * game. The console, settings and texts are process-wide, which is why TearDown() clears them and
 * why a test that starts twice shuts down and resets in between. The tests that need no console
 * read the shipped files straight from the source tree.
 */
#include "console/Startup.h"

#include "ConsoleTestSupport.h"
#include "console/Command.h"
#include "console/Console.h"
#include "console/KeyBindings.h"
#include "console/Localization.h"
#include "console/Settings.h"
#include "core/File.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <fstream>
#include <cctype>
#include <sstream>
#include <set>
#include <string>
#include <vector>

using namespace tarvo_test;
using namespace console_test;

namespace {

// The game's own commands, as the game registers them.
const wchar_t* const kGameCommands[] = {L"cycleStatMode", L"changeLevel", L"multiTouch", L"fireMass", L"timeWarp",
    L"timeWarpDirection", L"advanceScriptText", L"exitApp", L"updateTarvo", L"gotoMainMenu", L"gotoAchievements",
    L"zoom", L"zoomRatio", L"timeDilation", L"smoothTimeDilation", L"timeRamp", L"zoomRamp", L"randomizeLevel",
    L"cycleLOD", L"togglePause", L"giveUp", L"restartLevel", L"setMenuMode", L"launchURL", L"gotoPauseMenu",
    L"screenshot"};

// The sets the game switches, and "base".
const wchar_t* const kBindingSets[] = {L"base", L"game", L"menu", L"splash", L"main", L"pause", L"sounds",
    L"visuals", L"controls", L"touchcontrols", L"exit", L"credits", L"achievements"};

// Created by SetUp() before any Start() and released in TearDown() only after the console, whose
// commands share it, is shut down.
CSmartPtr<CRecordCommand> g_GameRecord;

// Registers one shared recorder under each name, so m_Lines keeps the calls of different commands
// in the order they ran, written as "zoom|1".
void RegisterGameCommands(CCommandController& controller)
{
    for (const wchar_t* name : kGameCommands)
        controller.RegisterCommand(name, CSmartPtr<CCommand>(g_GameRecord));
}

// What WriteConfig() has to produce after a first start, byte for byte. The order is that of the
// archived variables, which ConfigReadsBackIntoTheSameSettings also relies on for its index 7, so
// a new archived setting or a changed default has to be entered here too.
const char* const kDefaultConfig =
    "/////////////////////////\n"
    "// variables\n"
    "\n"
    "renderLOD \"0\"\n"
    "fullscreen \"0\"\n"
    "maxFramerate \"80\"\n"
    "displayDepth \"32\"\n"
    "allowAutoUpdates \"1\"\n"
    "promptAllowUpdatesOnStartup \"1\"\n"
    "promptFullscreenOnStartup \"1\"\n"
    "mouseOnly \"0\"\n"
    "vsync \"0\"\n"
    "drawOrbit \"0\"\n"
    "drawHUD \"1\"\n"
    "ss_EffectsGain \"1.0\"\n"
    "ss_MusicGain \"1.0\"\n"
    "streamMusic \"1\"\n"
    "soundDevice \"-1\"\n";

// A temporary home with the shipped data folder as the installation directory.
class Startup : public ::testing::Test {
protected:
    // LANG is fixed so that the machine's own language cannot choose the text file. It is saved
    // ahead of the ASSERT, because TearDown() still runs when SetUp() fails there and puts LANG
    // back from these fields.
    void SetUp() override
    {
        const char* lang = getenv("LANG");
        m_HadLang = lang != nullptr;
        m_OldLang = lang ? lang : "";
        setenv("LANG", "en_US.UTF-8", 1);
        m_Home = std::make_unique<CTempHome>();
        ASSERT_FALSE(SourceDir().empty()) << "TARVO_SOURCE_DIR is not set";
        SetInstallDirectory(CWideString::FromUtf8(SourceDir() + "/data/"));
        g_GameRecord = new CRecordCommand;
    }
    // The console goes first, while the recorder its commands use and the temporary home still
    // exist. Settings are globals and would otherwise carry one test's values into the next.
    void TearDown() override
    {
        ShutdownConsole();
        ClearLocalizedTexts();
        ResetAllSettings();
        g_GameRecord.Release();
        m_Home.reset();
        if (m_HadLang)
            setenv("LANG", m_OldLang.c_str(), 1);
        else
            unsetenv("LANG");
    }
    void Start() { RunConsoleStartup(RegisterGameCommands); }
    std::string UserFile(const char* name) { return m_Home->UserDir() + name; }
    // Destroys the log before reading its file, so anything a test wants to find must have been
    // logged by then.
    std::string LogText()
    {
        DestroyLog();
        return ReadFileBytes(UserFile("Tarvo.log"));
    }

    std::unique_ptr<CTempHome> m_Home;
    bool m_HadLang = false;
    std::string m_OldLang;
};

TEST_F(Startup, RunsTheShippedFilesAndWritesConfigByteForByte)
{
    Start();
    ASSERT_TRUE(GetCommandController());
    ASSERT_TRUE(GetConsole());
    EXPECT_TRUE(GetConsoleVarList().IsLocked());
    EXPECT_STREQ(GetLanguage().CStr(), L"en");
    EXPECT_STRNE(Localize(L"Menu_Controls_Zoom"), L"<?Menu_Controls_Zoom?>");
    EXPECT_EQ(GetCommandController()->GetTextLength(), 0);

    // Play: the fire button held while shift comes and goes, the wheel, the menu key.
    ActivateBindingSet(L"game");
    KeyEvent(kKeyMouse1, true, false);
    KeyEvent(kKeyLeftShift, true, false);
    // Shift is down now but was not at the press; the release still has to send fireMass 0, or the
    // press would never be ended.
    KeyEvent(kKeyMouse1, false, false);
    KeyEvent(kKeyLeftShift, false, false);
    KeyEvent(kKeyMWheelUp, true, false);
    KeyEvent(kKeyMWheelUp, false, false);
    KeyEvent(kKeySpace, true, false);
    KeyEvent(kKeySpace, false, false);
    KeyEvent(kKeyEscape, true, false);
    KeyEvent(kKeyEscape, false, false);
    GetCommandController()->ExecuteBuffer();
    // Ten key events give five lines: shift has no command here, and the releases of wheel, space
    // and escape add nothing.
    EXPECT_EQ(g_GameRecord->m_Lines, std::vector<std::wstring>({L"fireMass|1", L"fireMass|0", L"zoom|1",
                                         L"advanceScriptText", L"togglePause"}));

    EXPECT_TRUE(WriteConfig());
    EXPECT_EQ(ReadFileBytes(UserFile("Config.cfg")), kDefaultConfig);
    EXPECT_FALSE(PathExists(UserFile("Config.cfg.tmp")));

    ShutdownConsole();
    EXPECT_FALSE(GetConsole());
    EXPECT_FALSE(GetCommandController());
    std::string log = LogText();
    EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
    EXPECT_EQ(log.find("WARNING: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Unknown command"), std::string::npos) << log;
    EXPECT_NE(log.find("Localization: using language \"en\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Localization: loaded Tarvo-en.loc\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Writing config to Config.cfg\n"), std::string::npos) << log;
}

TEST_F(Startup, ConfigReadsBackIntoTheSameSettings)
{
    Start();
    g_MaxFramerateVar.SetInt(144);
    g_FullscreenVar.SetString(L"1");
    g_SsMusicGainVar.SetFloat(0.25f);
    g_DisplayDepthVar.SetString(L"24");
    g_RenderLODVar.SetInt(2);
    g_StreamMusicVar.SetInt(0); // code may, even after the lock
    g_SoundDeviceVar.SetString(L"2");
    g_MouseOnlyVar.SetString(L"has \"quotes\" and ; semicolons");
    std::vector<std::wstring> saved;
    for (CConsoleVar* v = GetConsoleVarList().GetHead(); v; v = v->GetNext())
        if (v->GetFlags() & kConsoleVarArchive)
            saved.emplace_back(v->GetString().CStr());
    ASSERT_TRUE(WriteConfig());
    ShutdownConsole();
    // Clears the changed values, so that those compared after the second start have to come from
    // Config.cfg.
    ResetAllSettings();

    Start();
    std::vector<std::wstring> loaded;
    for (CConsoleVar* v = GetConsoleVarList().GetHead(); v; v = v->GetNext())
        if (v->GetFlags() & kConsoleVarArchive)
            loaded.emplace_back(v->GetString().CStr());
    // The eighth archived variable, as in kDefaultConfig. The semicolon survives because the value
    // is written between quotes, where it does not end a command.
    saved[7] = L"has quotes and ; semicolons"; // mouseOnly: the quotes are dropped when saved
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(g_StreamMusicVar.GetInt(), 0) << "read-only settings still load from Config.cfg";

    // SetInt(0) above worked although the list was locked, but a change typed as text must not:
    // the lock holds for console text, not for code.
    GetCommandController()->AddText(L"streamMusic 1\n");
    GetCommandController()->ExecuteBuffer();
    EXPECT_EQ(g_StreamMusicVar.GetInt(), 0) << "typed after start-up it is ignored";
    EXPECT_EQ(g_GameRecord->m_Lines.size(), 0u) << "nothing in the saved file ran a command";
}

TEST_F(Startup, PlayersOwnBindingsComeLastAndFailedWritesKeepTheOldConfig)
{
    // SPACE has a shipped binding in this set, advanceScriptText, so finding fireMass 1 shows that
    // this file ran after the shipped one. The lang line shows that the language is settled only
    // after the configuration files have run.
    WriteFileBytes(UserFile("UserBindings.cfg"), "bind SPACE set=game fireMass 1\nlang \"xx\"\n");
    WriteFileBytes(UserFile("Config.cfg"), "maxFramerate \"60\"\n");
    Start();
    ActivateBindingSet(L"game");
    EXPECT_STREQ(FindBinding(kKeySpace, true, 0), L"fireMass 1");
    EXPECT_EQ(g_MaxFramerateVar.GetInt(), 60);
    EXPECT_STREQ(GetLanguage().CStr(), L"xx") << "lang set by a configuration file";
    EXPECT_STRNE(Localize(L"Menu_Controls_Zoom"), L"<?Menu_Controls_Zoom?>") << "English when xx is missing";

    // The temporary file cannot be made: the write fails, is reported, and the old file stays.
    std::filesystem::create_directory(UserFile("Config.cfg.tmp"));
    // A directory already sits at the temporary name, so it cannot be opened for writing, and
    // Config.cfg must not have been touched by then.
    EXPECT_FALSE(WriteConfig());
    EXPECT_EQ(ReadFileBytes(UserFile("Config.cfg")), "maxFramerate \"60\"\n");
    std::filesystem::remove(UserFile("Config.cfg.tmp"));
    SetUserDirectory(CWideString(L"/nonexistent-tarvo-dir/"));
    EXPECT_FALSE(WriteConfig());
    SetUserDirectory(CWideString::FromUtf8(m_Home->UserDir()));
    std::string log = LogText();
    EXPECT_NE(log.find("ERR: Couldn't write Config.cfg\n"), std::string::npos) << log;
}

// A Config.cfg far larger than the buffer (long comments, say), with a UserBindings.cfg that
// together with it passes the buffer again: every line of both takes effect, in order, and the
// settings are saved at exit as usual.
TEST_F(Startup, LargeConfigurationFilesRunWhole)
{
    // Config.cfg comes to 31124 characters and UserBindings.cfg to 14831, 45955 together against a
    // buffer of 32768. The lines that matter stand at the very end of each file, where cut-off
    // text would lose them.
    std::string config, bindings;
    for (int i = 0; i < 400; ++i)
        config += "// " + std::string(70, 'c') + " " + std::to_string(i) + "\n";
    config += "maxFramerate \"61\"\nstreamMusic \"0\"\n";
    for (int i = 0; i < 200; ++i)
        bindings += "// " + std::string(70, 'b') + "\n";
    bindings += "bind SPACE set=game fireMass 1\n";
    ASSERT_GT(config.size(), 26000u);
    WriteFileBytes(UserFile("Config.cfg"), config);
    WriteFileBytes(UserFile("UserBindings.cfg"), bindings);
    Start();
    EXPECT_EQ(g_MaxFramerateVar.GetInt(), 61);
    EXPECT_EQ(g_StreamMusicVar.GetInt(), 0);
    ActivateBindingSet(L"game");
    EXPECT_STREQ(FindBinding(kKeySpace, true, 0), L"fireMass 1") << "the player's bindings still come last";
    EXPECT_TRUE(WriteConfig());
    EXPECT_NE(ReadFileBytes(UserFile("Config.cfg")).find("maxFramerate \"61\"\n"), std::string::npos);
    std::string log = LogText();
    EXPECT_EQ(log.find("overflow"), std::string::npos) << log;
}

// A Config.cfg that could not be run whole keeps its place: the settings it would have set are
// not overwritten by the defaults at exit, and the log says why.
TEST_F(Startup, ConfigThatCouldNotRunWholeIsNeverOverwritten)
{
    struct Case {
        const char* name;
        // Puts the troublesome Config.cfg at path. It returns void, as an ASSERT inside a lambda
        // needs, and such an ASSERT leaves only the lambda, not the test.
        std::function<void(const std::string& path)> make;
        bool setsFramerate;
    } cases[] = {
        {"a line longer than the buffer",
         [](const std::string& path) {
             // The middle line has 40003 characters and is refused; the lines on both sides of it
             // still run.
             WriteFileBytes(path, "maxFramerate \"62\"\n// " + std::string(40000, 'x') + "\nmouseOnly \"1\"\n");
         },
         true},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = UserFile("Config.cfg");
        // The round before leaves its file here, and mkfifo fails on a name that exists.
        std::filesystem::remove(path);
        c.make(path);
        // Opening a pipe nobody writes to would block, so its content is not read here. Start-up
        // meets the same pipe and must get past it without hanging.
        const std::string before = std::filesystem::is_fifo(path) ? "" : ReadFileBytes(path);
        Start();
        EXPECT_EQ(g_MaxFramerateVar.GetInt(), c.setsFramerate ? 62 : 80);
        EXPECT_EQ(GetCommandController()->GetTextLength(), 0);
        // Differs from both 62 and 80, so a save that went ahead would change the file.
        g_MaxFramerateVar.SetInt(100);
        EXPECT_FALSE(WriteConfig());
        if (c.setsFramerate) {
            EXPECT_EQ(g_MouseOnlyVar.GetInt(), 1) << "the lines after the refused one ran";
            EXPECT_EQ(ReadFileBytes(path), before);
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(path));
        }
        // SetUp() and TearDown() run once for the whole loop, so each round cleans up after
        // itself; without the reset the 100 would reach the next round, which expects 80.
        ShutdownConsole();
        ResetAllSettings();
        std::string log = LogText();
        EXPECT_NE(log.find("WARNING: Config.cfg is kept as it is and the settings are not saved: it could not be "
                           "run whole at start-up\n"),
                  std::string::npos)
            << log;
    }
}

// A "wait" in a start-up file does not push the rest of start-up past the lock of the start-up
// settings: the files run to their end first.
TEST_F(Startup, WaitsInStartUpFilesAreUsedUpBeforeTheLock)
{
    // Text that sets streamMusic is ignored once the settings are locked, so it would keep its
    // default 1 if the first wait put off the rest of the file.
    WriteFileBytes(UserFile("Config.cfg"), "wait\nstreamMusic \"0\"\nwait\nwait\nmaxFramerate \"70\"\n");
    WriteFileBytes(UserFile("UserBindings.cfg"), "wait\nbind SPACE set=game fireMass 1\n");
    // Written to the user directory; its text is the one found below, not that of the shipped
    // Tarvo-en.loc.
    WriteFileBytes(UserFile("Tarvo-en.loc"), "wait\nloc Menu_Controls_Zoom \"Zoom after a wait\"\n");
    Start();
    EXPECT_TRUE(GetConsoleVarList().IsLocked());
    EXPECT_EQ(g_StreamMusicVar.GetInt(), 0) << "a start-up setting from Config.cfg, set before the lock";
    EXPECT_EQ(g_MaxFramerateVar.GetInt(), 70);
    ActivateBindingSet(L"game");
    EXPECT_STREQ(FindBinding(kKeySpace, true, 0), L"fireMass 1");
    EXPECT_STREQ(Localize(L"Menu_Controls_Zoom"), L"Zoom after a wait");
    EXPECT_FALSE(GetCommandController()->HasQueuedText()) << "nothing of start-up is left for the first frame";
}

// ---- the shipped files ----

TEST_F(Startup, ShippedBindingsUseKnownCommandsAndEveryHoldHasItsRelease)
{
    Start();
    std::set<std::wstring> known;
    for (const wchar_t* name : kGameCommands)
        known.insert(name);
    for (const wchar_t* name : {L"exec", L"toggle", L"wait", L"bind", L"unbind", L"loc"})
        known.insert(name);

    // A command that stays on while its key is down, with the text that ends it. Both directions
    // of a ramp end in 0: a key with timeRamp -1 needs timeRamp 0 on its release.
    struct Hold {
        const wchar_t* press;
        const wchar_t* release;
    } holds[] = {{L"fireMass 1", L"fireMass 0"}, {L"timeWarp 1", L"timeWarp 0"}, {L"timeRamp 1", L"timeRamp 0"},
        {L"timeRamp -1", L"timeRamp 0"}, {L"zoomRamp 1", L"zoomRamp 0"}, {L"zoomRamp -1", L"zoomRamp 0"}};

    // Counts what was found, so the loops cannot pass merely because no binding was loaded.
    int bound = 0;
    for (const wchar_t* set : kBindingSets) {
        // All listed sets go off first, base included, so each text found belongs to the set named
        // in the message.
        for (const wchar_t* other : kBindingSets)
            DeactivateBindingSet(other);
        ActivateBindingSet(set);
        for (int code = 0; code < kKeyCodeCount; ++code) {
            for (bool pressed : {true, false}) {
                const wchar_t* text = FindBinding(code, pressed, 0);
                if (!text)
                    continue;
                ++bound;
                CTokenizer t;
                t.Tokenize(text);
                bool isCommand = known.count(t.GetToken(0).CStr()) > 0 ||
                                 (t.GetToken(0).Compare(L"toggle", true) == 0 &&
                                     GetConsoleVarList().FindVar(t.GetToken(1).CStr()));
                EXPECT_TRUE(isCommand) << "set " << set << ": " << text;
                for (const Hold& h : holds) {
                    // The whole text is compared, and the release has to sit on the same key in
                    // the same set.
                    if (pressed && CWideString(text) == CWideString(h.press)) {
                        const wchar_t* release = FindBinding(code, false, 0);
                        EXPECT_TRUE(release && CWideString(release) == CWideString(h.release))
                            << "set " << set << ", key " << KeyNameFromCode(code) << ": " << text;
                    }
                }
            }
        }
    }
    EXPECT_GT(bound, 40);
    // The keys the game cannot do without.
    ActivateBindingSet(L"game");
    EXPECT_STREQ(FindBinding(kKeyMouse1, true, 0), L"fireMass 1");
    EXPECT_STREQ(FindBinding(kKeyMouse1, false, 0), L"fireMass 0");
    EXPECT_STREQ(FindBinding(kKeySpace, true, 0), L"advanceScriptText");
    EXPECT_STREQ(FindBinding(kKeyEscape, true, 0), L"togglePause");
    EXPECT_STREQ(FindBinding(kKeyMWheelUp, true, 0), L"zoom 1");
    EXPECT_STREQ(FindBinding(kKeyMWheelDown, true, 0), L"zoom -1");
    EXPECT_STREQ(FindBinding(kKeyBackspace, true, 0), L"giveUp");
    EXPECT_STREQ(FindBinding(kKeyF12, true, 0), L"screenshot");
    for (const wchar_t* page : {L"menu", L"main", L"pause", L"sounds", L"visuals", L"controls", L"touchcontrols",
             L"exit", L"credits", L"achievements"}) {
        ActivateBindingSet(page);
        EXPECT_NE(FindBinding(kKeyEscape, true, 0), nullptr) << page << " has a way out";
    }
}

std::string ReadShipped(const char* name) { return ReadFileBytes(SourceDir() + "/data/" + name); }

TEST(ShippedFiles, CommentsHoldNoStraySemicolonsAndTheStartUpFilesLeaveRoom)
{
    for (const char* name : {"bindings.cfg", "defaults.cfg", "Tarvo-en.loc"}) {
        std::string text = ReadShipped(name);
        ASSERT_FALSE(text.empty()) << name;
        std::istringstream lines(text);
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            ++n;
            size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line.compare(start, 2, "//") != 0)
                continue;
            // Begins anew on each line. In // say "a; b" the semicolon falls between quotes and is
            // allowed; in // a; b it is reported, since b would run.
            bool quoted = false;
            for (char c : line) {
                if (c == '"')
                    quoted = !quoted;
                // A semicolon ends a command even in a comment: what follows it would run.
                EXPECT_FALSE(c == ';' && !quoted) << name << ":" << n << ": " << line;
            }
        }
    }
    // Lengths are counted after conversion from UTF-8, in characters rather than bytes. With a
    // buffer of 32768 the two files must stay below 16384 together.
    CWideString bindings = CWideString::FromUtf8(ReadShipped("bindings.cfg"));
    CWideString defaults = CWideString::FromUtf8(ReadShipped("defaults.cfg"));
    // All four start-up files are queued together: the shipped two must leave the player's
    // files most of the buffer.
    EXPECT_LT(bindings.Length() + defaults.Length(), CCommandController::kCommandBufferSize / 2);
}

// The literal keys of every Localize(L"...") call in a source text.
std::vector<std::string> LocalizeKeys(const std::string& text)
{
    // A plain text scan, no parser: after each hit it wants an opening bracket and then L", with
    // spaces and line breaks allowed before and after the bracket, and otherwise moves on.
    // Localize(key) has no literal and adds nothing.
    std::vector<std::string> keys;
    const std::string word = "Localize";
    // The cast matters: isalnum is undefined for negative char values, which bytes of UTF-8 text
    // can be.
    auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        if (at > 0 && ident(text[at - 1]))
            continue;
        size_t p = at + word.size();
        auto skipSpace = [&] {
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
        };
        skipSpace();
        if (p >= text.size() || text[p] != '(')
            continue;
        ++p;
        skipSpace();
        if (text.compare(p, 2, "L\"") != 0)
            continue;
        p += 2;
        std::string key;
        while (p < text.size() && text[p] != '"') {
            // Takes the backslash here and the character behind it on the next line, so an escaped
            // quote does not end the key. The key keeps its source spelling, with an escape left
            // as two characters.
            if (text[p] == '\\' && p + 1 < text.size())
                key += text[p++];
            key += text[p++];
        }
        keys.push_back(key);
    }
    return keys;
}

TEST(ShippedFiles, LocalizeKeysAreFoundInSources)
{
    EXPECT_EQ(LocalizeKeys("a = Localize( L\"Menu_One\"); b = Localize(L\"Two\"); MyLocalize(L\"No\"); "
                           "Localize(key); Localize\n(L\"Three\")"),
              std::vector<std::string>({"Menu_One", "Two", "Three"}));
}

// Every literal key the code passes to Localize has an English text.
TEST_F(Startup, EveryLocalizeKeyInTheSourcesHasAnEnglishText)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> keys; // key, where
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() + "/src")) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        for (const std::string& key : LocalizeKeys(ReadFileBytes(entry.path().string())))
            keys.emplace_back(key, entry.path().filename().string());
    }
    Start();
    ASSERT_GT(GetLocalizedTextCount(), 0);
    for (const auto& [key, where] : keys) {
        CWideString wide = CWideString::FromUtf8(key);
        // Builds the placeholder Localize() returns for an unknown key, Foo giving <?Foo?>; any
        // other result counts as a text.
        CWideString missing;
        missing.Format(L"<?%ls?>", wide.CStr());
        EXPECT_NE(CWideString(Localize(wide.CStr())), missing) << key << " (used in " << where << ")";
    }
}

} // namespace
