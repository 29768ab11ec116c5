/*
 * Binds the recording command to keys, sends key events and compares what the command received. A
 * key event only queues the text of its binding in the command controller; Fired executes that
 * queue, returns the recorded lines and clears them, so each check sees just the events since the
 * one before. Bindings, active sets and held keys are global; the fixture sets them up before each
 * of its tests and drops them afterwards.
 */
#include "console/KeyBindings.h"

#include "ConsoleTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace tarvo_test;
using namespace console_test;

namespace {

using Lines = std::vector<std::wstring>;

class KeyBindings : public CConsoleTest {
protected:
    void SetUp() override
    {
        CConsoleTest::SetUp();
        InitKeyBindings();
    }
    void Press(int code) { KeyEvent(code, true, false); }
    void Release(int code) { KeyEvent(code, false, false); }
    // Runs what the key events queued and returns it.
    Lines Fired()
    {
        Controller().ExecuteBuffer();
        // This must be a copy, since Ran returns a reference to the list that is cleared next.
        Lines out = Ran();
        Ran().clear();
        return out;
    }
};

TEST(KeyNames, CodesAndNames)
{
    // A single letter keeps its case, so "a" is 97 and "A" is 65, while longer names match in any
    // case. Empty, null and unknown names give -1.
    struct Case {
        const wchar_t* name;
        int code;
    } cases[] = {
        {L"a", 97}, {L"A", 65}, {L"1", 49}, {L";", 59}, {L"space", 32}, {L"SEMICOLON", 59}, {L"Escape", 27},
        {L"Mouse1", 200}, {L"MOUSE5", 204}, {L"mwheeldown", 242}, {L"F1", 139}, {L"F10", 148}, {L"F12", 150},
        {L"KP_0", 166}, {L"KP_9", 175}, {L"KP_RIGHTARROW", 186}, {L"JOY4", 208}, {L"AUX1", 209}, {L"AUX32", 240},
        {L"PGDN", 156}, {L"PGUP", 157}, {L"DEL", 127}, {L"", -1}, {nullptr, -1}, {L"nokey", -1}, {L"F13", -1},
        {L"\u20ac", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromName(c.name), c.code) << (c.name ? c.name : L"(null)");

    // Code 59 comes back as SEMICOLON although ";" is accepted as a name too. Codes that have no
    // name give null.
    struct Name {
        int code;
        const wchar_t* name;
    } names[] = {{97, L"a"}, {65, L"A"}, {59, L"SEMICOLON"}, {32, L"SPACE"}, {126, L"~"}, {200, L"MOUSE1"},
        {139, L"F1"}, {241, L"MWHEELUP"}, {151, nullptr}, {190, nullptr}, {255, nullptr}, {-3, nullptr}};
    for (const Name& n : names) {
        if (n.name)
            EXPECT_STREQ(KeyNameFromCode(n.code), n.name) << n.code;
        else
            EXPECT_EQ(KeyNameFromCode(n.code), nullptr) << n.code;
    }
    int count = 0;
    const KeyName* table = GetKeyNames(count);
    EXPECT_EQ(count, 18 + 12 + 13 + 10 + 11 + 5 + 4 + 32 + 2);
    EXPECT_STREQ(table[0].m_Name, L"TAB");
}

TEST_F(KeyBindings, PairsWorkBothWays)
{
    // The two strings are read in step, so characters at the same index form a pair and both must
    // stay equally long.
    const char* plain = "az1234567890-=,./;'[]`\\";
    const char* shifted = "AZ!@#$%^&*()_+<>?:\"{}~|";
    for (int i = 0; plain[i]; ++i) {
        EXPECT_EQ(GetPairedCode(plain[i]), shifted[i]) << plain[i];
        EXPECT_EQ(GetPairedCode(shifted[i]), plain[i]) << shifted[i];
    }
    // A key with no partner is paired with itself.
    EXPECT_EQ(GetPairedCode(kKeySpace), kKeySpace);
    EXPECT_EQ(GetPairedCode(kKeyMouse1), kKeyMouse1);
}

TEST_F(KeyBindings, UpperSetsShadowAndEmptyBindingsShowThrough)
{
    Run(L"bind ESCAPE rec base\nbind ESCAPE set=menu rec menu\nbind ESCAPE set=game\n");
    // The menu set has a binding by now but is not active, so base answers.
    Press(kKeyEscape);
    Release(kKeyEscape);
    EXPECT_EQ(Fired(), Lines({L"rec|base"}));

    ActivateBindingSet(L"menu");
    Press(kKeyEscape);
    EXPECT_EQ(Fired(), Lines({L"rec|menu"}));
    Release(kKeyEscape);

    ActivateBindingSet(L"game"); // an empty binding on top
    Press(kKeyEscape);
    EXPECT_EQ(Fired(), Lines({L"rec|menu"}));
    Release(kKeyEscape);

    DeactivateBindingSet(L"MENU");
    Press(kKeyEscape);
    EXPECT_EQ(Fired(), Lines({L"rec|base"}));
    Release(kKeyEscape);
    // Sets are listed from the bottom up. With menu gone, the empty binding in game let base
    // answer.
    EXPECT_EQ(GetActiveBindingSets(), CWideString(L"base game"));
}

TEST_F(KeyBindings, ActivatingMovesASetToTheTopAndBaseStays)
{
    ActivateBindingSet(L"menu");
    ActivateBindingSet(L"game");
    // A set that is already active is moved, not added twice: "base menu game" becomes "base game
    // menu", and the first spelling of the name stays.
    ActivateBindingSet(L"Menu");
    EXPECT_EQ(GetActiveBindingSets(), CWideString(L"base game menu"));
    // Base keeps its place at the bottom whether it is activated or deactivated, and an unknown
    // name is ignored.
    ActivateBindingSet(L"base");
    DeactivateBindingSet(L"base");
    DeactivateBindingSet(L"neverMade");
    EXPECT_EQ(GetActiveBindingSets(), CWideString(L"base game menu"));
}

TEST_F(KeyBindings, LettersCapitalsAndShift)
{
    Run(L"bind A rec capital\n");
    Press('a');
    EXPECT_EQ(Fired(), Lines({L"rec|capital"})) << "the capital's binding fires for the key";
    // Both codes stand for one physical key, so pressing the letter marks its capital as down too.
    EXPECT_TRUE(IsKeyDown('A'));
    Release('a');
    EXPECT_FALSE(IsKeyDown('A'));

    Run(L"bind a shift=1 rec shifted\n");
    Press(kKeyLeftShift);
    EXPECT_EQ(GetModifierMask(), kModShift);
    Press('a');
    EXPECT_EQ(Fired(), Lines({L"rec|shifted"})) << "with shift held only a shift binding matches";
    Release('a');
    Release(kKeyLeftShift);
    EXPECT_EQ(GetModifierMask(), 0u);
}

TEST_F(KeyBindings, HeldKeysFireOnceAndTheWheelEveryNotch)
{
    Run(L"bind x rec down\nbind -x rec up\nbind MWHEELUP rec in\nbind -MWHEELUP rec in-up\n");
    Press('x');
    // A repeated press raises the count but queues nothing, and the second release finds the key
    // already up.
    Press('x'); // repeats
    Press('x');
    EXPECT_EQ(GetKeyPressCount('x'), 3);
    Release('x');
    Release('x');
    EXPECT_EQ(Fired(), Lines({L"rec|down", L"rec|up"}));

    // Each notch is a press followed by a release, and both are bound, so two notches give four
    // lines.
    for (int i = 0; i < 2; ++i) {
        Press(kKeyMWheelUp);
        Release(kKeyMWheelUp);
    }
    EXPECT_EQ(Fired(), Lines({L"rec|in", L"rec|in-up", L"rec|in", L"rec|in-up"}));
}

TEST_F(KeyBindings, ModifierKeysLookUpTheirOwnBit)
{
    Run(L"bind LEFTSHIFT shift=1 rec shift-down\nbind -LEFTSHIFT rec shift-up\n");
    // The mask is updated before the lookup: going down, shift already counts and matches shift=1;
    // coming up, it is already gone and the plain binding matches.
    Press(kKeyLeftShift);
    Release(kKeyLeftShift);
    EXPECT_EQ(Fired(), Lines({L"rec|shift-down", L"rec|shift-up"}));

    // The other shift key still down: the release then looks up with shift.
    Run(L"bind -LEFTSHIFT shift=1 rec shift-up-still-shifted\n");
    Press(kKeyRightShift);
    Press(kKeyLeftShift);
    Release(kKeyLeftShift);
    Release(kKeyRightShift);
    EXPECT_EQ(Fired(), Lines({L"rec|shift-down", L"rec|shift-up-still-shifted"}));
}

TEST_F(KeyBindings, ReleaseUsesTheModifiersOfThePress)
{
    Run(L"bind MOUSE1 rec fire 1\nbind -MOUSE1 rec fire 0\n"
        L"bind MOUSE1 shift=1 rec fire 1\nbind -MOUSE1 shift=1 rec fire 0\n"
        L"bind q rec slow 1\nbind -q rec slow 0\n");
    // The q case shows why the mask of the press is kept: q has no ctrl or alt binding, so a
    // release looked up with the current modifiers would find nothing and "rec slow 0" would not
    // run.
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> events;
        Lines fired;
    } cases[] = {
        {"shift pressed while held", {{kKeyMouse1, true}, {kKeyLeftShift, true}, {kKeyMouse1, false},
             {kKeyLeftShift, false}}, {L"rec|fire|1", L"rec|fire|0"}},
        {"shift let go while held", {{kKeyLeftShift, true}, {kKeyMouse1, true}, {kKeyLeftShift, false},
             {kKeyMouse1, false}}, {L"rec|fire|1", L"rec|fire|0"}},
        {"ctrl and alt come and go", {{'q', true}, {kKeyLeftCtrl, true}, {kKeyRightAlt, true}, {'q', false},
             {kKeyLeftCtrl, false}, {kKeyRightAlt, false}}, {L"rec|slow|1", L"rec|slow|0"}},
    };
    for (const Case& c : cases) {
        for (auto [code, pressed] : c.events)
            KeyEvent(code, pressed, false);
        EXPECT_EQ(Fired(), c.fired) << c.what;
        EXPECT_EQ(GetModifierMask(), 0u);
    }
}

TEST_F(KeyBindings, ReleaseAllKeysRunsEveryReleaseBinding)
{
    // The letter and its capital each have a release binding, and both run for the one key. They
    // need shift, which was held at the press, so they match even if shift is let go first.
    Run(L"bind -a shift=1 rec a-up\nbind -A shift=1 rec A-up\nbind -LEFTSHIFT rec shift-up\n");
    Press(kKeyLeftShift);
    Press('a');
    ReleaseAllKeys();
    Lines fired = Fired();
    // Sorting keeps the check independent of the order in which keys are let go; capitals sort
    // before small letters.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, Lines({L"rec|A-up", L"rec|a-up", L"rec|shift-up"}));
    EXPECT_EQ(GetModifierMask(), 0u);
    EXPECT_FALSE(IsKeyDown('a'));
    EXPECT_FALSE(IsKeyDown(kKeyLeftShift));
    ReleaseAllKeys();
    EXPECT_TRUE(Fired().empty());
}

TEST_F(KeyBindings, BindGrammar)
{
    CScopedLogCapture log;
    // A minus before the key binds its release; a plus or no sign binds its press. Only known
    // modifier words are taken out of the command, so x=y stays in it, and the quotes around "a b"
    // are lost.
    Run(L"bind -SPACE rec released\nbind +SPACE rec pressed\nbind F1 ctrl=0 alt=false rec \"a b\" x=y\n"
        L"bind F2 set=menu SHIFT=yes rec menu\nbind\nbind nokey rec nothing\nbind F3 set= rec\n");
    EXPECT_TRUE(log.Contains(L"<no usage text>"));
    EXPECT_TRUE(log.Contains(L"WARNING: bind: \"nokey\" is not a valid key"));
    EXPECT_STREQ(FindBinding(kKeySpace, true, 0), L"rec pressed");
    EXPECT_STREQ(FindBinding(kKeySpace, false, 0), L"rec released");
    EXPECT_STREQ(FindBinding(kKeyF1, true, 0), L"rec a b x=y") << "modifier words are consumed, ctrl=0 sets none";
    EXPECT_EQ(FindBinding(kKeyF2, true, kModShift), nullptr) << "menu is not active";
    ActivateBindingSet(L"menu");
    EXPECT_STREQ(FindBinding(kKeyF2, true, kModShift), L"rec menu");
    // With no name after it, "set=" chooses no set and stays part of the command.
    EXPECT_STREQ(FindBinding(kKeyF3, true, 0), L"set= rec");
    Run(L"bind SPACE rec replaced\n");
    EXPECT_STREQ(FindBinding(kKeySpace, true, 0), L"rec replaced");

    log.Clear();
    // Given a key but no command, bind lists what the key has in each set and changes nothing.
    Run(L"bind F2\nbind F9\n");
    EXPECT_EQ(log.Text(), L" menu\n     +F2shift : \"rec menu\"\nF9 is unbound\n");
}

TEST_F(KeyBindings, Unbind)
{
    CScopedLogCapture log;
    Run(L"bind F1 rec base\nbind F1 set=menu rec menu\nbind -F1 set=menu rec menu-up\nbind F2 rec two\n");
    ActivateBindingSet(L"menu");
    // With no sign before the key, both its press and its release leave the named set, and the
    // base binding shows through again.
    Run(L"unbind F1 set=menu\n");
    EXPECT_STREQ(FindBinding(kKeyF1, true, 0), L"rec base");
    EXPECT_EQ(FindBinding(kKeyF1, false, 0), nullptr);
    Run(L"unbind nokey F2\n");
    EXPECT_TRUE(log.Contains(L"\"nokey\" is not a valid key"));
    EXPECT_EQ(FindBinding(kKeyF2, true, 0), nullptr) << "the other keys of the line still go";
    // This clears base and menu alike, unlike the unbind above that named one set.
    Run(L"bind F3 set=menu rec three\nunbind all\n");
    EXPECT_EQ(FindBinding(kKeyF1, true, 0), nullptr);
    EXPECT_EQ(FindBinding(kKeyF3, true, 0), nullptr);
    log.Clear();
    Run(L"unbind\n");
    EXPECT_EQ(log.Text(), L"<no usage text>\n");
}

TEST_F(KeyBindings, ABindingNeverRunsIntoTheNextCommandWhenTheBufferIsFull)
{
    CScopedLogCapture log;
    Run(L"bind F1 rec first\nbind F2 rec second\n");
    // The blanks take up room without running anything. What is left holds the 10 characters of
    // "rec first\n"; the 11 of "rec second\n" are then turned away whole, because a cut line
    // without its line break would join whatever text is queued next.
    std::wstring filler(CCommandController::kCommandBufferSize - 18, L' ');
    ASSERT_TRUE(Controller().AddText(filler.c_str()));
    Press(kKeyF1); // "rec first\n" fits exactly
    Press(kKeyF2); // does not fit at all
    EXPECT_TRUE(log.Contains(L"Command buffer overflow; 11 chars discarded."));
    EXPECT_EQ(Fired(), Lines({L"rec|first"}));
}

TEST_F(KeyBindings, SuppressedAndControllerlessEventsOnlyTrackKeys)
{
    Run(L"bind z rec z\nbind -z rec z-up\n");
    // A suppressed press is still tracked, so the later release finds the key down and runs its
    // binding.
    KeyEvent('z', true, true);
    EXPECT_TRUE(IsKeyDown('z'));
    EXPECT_TRUE(Fired().empty());
    Release('z');
    EXPECT_EQ(Fired(), Lines({L"rec|z-up"}));

    // This reference keeps the controller alive, with its commands, while the global pointer is
    // empty.
    CSmartPtr<CCommandController> keep = GetCommandController();
    GetCommandController().Release();
    Press('z');
    Release('z');
    KeyEvent(300, true, false);
    // KeyCodeFromName returns -1 for an unknown name, so such a code can arrive here and must be
    // ignored.
    KeyEvent(-1, true, false);
    // The controller has to be back before Fired, which dereferences it.
    GetCommandController() = keep;
    EXPECT_TRUE(Fired().empty());
}

TEST(KeyBindingsBeforeSetUp, NothingIsBound)
{
    // No fixture runs InitKeyBindings here, and shutting down first makes the result independent
    // of earlier tests.
    ShutdownKeyBindings();
    EXPECT_FALSE(KeyBindingsReady());
    KeyEvent('a', true, false);
    EXPECT_FALSE(IsKeyDown('a'));
    ReleaseAllKeys();
    // Without the set-up no pairs exist, so the result is -1 and not the key's own code.
    EXPECT_EQ(GetPairedCode('a'), -1);
}

} // namespace
