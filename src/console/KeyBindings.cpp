/*
 * Turns key presses and releases into command text. KeyEvent updates the key states and the
 * modifier mask, then looks for a matching binding in the active sets, topmost first, and adds its
 * text to the controller's buffer. Bindings come from AddBinding, which the "bind" command also
 * uses, and leave through "unbind" or shutdown. Everything shares one state object without locks,
 * so calls must stay on one thread. KeyEvent ignores input until InitKeyBindings has run.
 */
#include "console/KeyBindings.h"

#include "console/Command.h"
#include "core/Log.h"
#include "core/Tokenizer.h"

#include <cwchar>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct KeyState {
    bool m_Down = false;
    // 1 after the first press, one more for each repeat, 0 while the key is up.
    int m_PressCount = 0;
    // The key's own code means that it has no pair; -1 means that InitKeyBindings has not run.
    int m_PairedCode = -1;
    // The modifiers the key's press was looked up with; its release uses them too, so that
    // pressing or letting go of a modifier while the key is held cannot lose the release.
    uint32_t m_PressModifiers = 0;
};

// A node in the list of one key in one set. AddBinding keeps direction and modifiers unique within
// that list, so its order has no effect on lookup.
struct CKeyBinding {
    CWideString m_Text;
    bool m_Pressed = true;
    uint32_t m_Modifiers = 0;
    CKeyBinding* m_Next = nullptr;
};

// Owns its nodes through raw pointers, hence no copying: two copies would delete the same nodes.
struct CBindingSet {
    explicit CBindingSet(const wchar_t* name) : m_Name(name) {}
    CBindingSet(const CBindingSet&) = delete;
    CBindingSet& operator=(const CBindingSet&) = delete;
    ~CBindingSet()
    {
        for (int code = 0; code < kKeyCodeCount; ++code)
            Clear(code);
    }
    void Clear(int code)
    {
        while (m_Bindings[code]) {
            CKeyBinding* next = m_Bindings[code]->m_Next;
            delete m_Bindings[code];
            m_Bindings[code] = next;
        }
    }

    CWideString m_Name;
    CKeyBinding* m_Bindings[kKeyCodeCount] = {};
};

// m_Active borrows pointers from m_Sets. The unique_ptrs keep each set at its address when the
// vector grows, and sets are destroyed only when all of them go, so the borrowed pointers stay
// valid until then.
struct KeyBindingState {
    bool m_Ready = false;
    KeyState m_Keys[kKeyCodeCount];
    std::vector<std::unique_ptr<CBindingSet>> m_Sets; // in creation order
    std::vector<CBindingSet*> m_Active;               // bottom ("base") first
    uint32_t m_Modifiers = 0;
};

KeyBindingState& State()
{
    static KeyBindingState s_State;
    return s_State;
}

// ---- key names ----

struct KeyNameTable {
    KeyNameTable()
    {
        const KeyName fixed[] = {
            {L"TAB", kKeyTab}, {L"ENTER", kKeyEnter}, {L"ESCAPE", kKeyEscape}, {L"SPACE", kKeySpace},
            {L"BACKSPACE", kKeyBackspace}, {L"SEMICOLON", kKeySemicolon}, {L"DEL", kKeyDel},
            {L"UPARROW", kKeyUpArrow}, {L"DOWNARROW", kKeyDownArrow}, {L"LEFTARROW", kKeyLeftArrow},
            {L"RIGHTARROW", kKeyRightArrow}, {L"LEFTALT", kKeyLeftAlt}, {L"RIGHTALT", kKeyRightAlt},
            {L"LEFTCTRL", kKeyLeftCtrl}, {L"RIGHTCTRL", kKeyRightCtrl}, {L"LEFTSHIFT", kKeyLeftShift},
            {L"RIGHTSHIFT", kKeyRightShift}, {L"CAPSLOCK", kKeyCapsLock}};
        for (const KeyName& k : fixed)
            Add(k.m_Name, k.m_Code);
        AddNumbered(L"F", 1, 12, kKeyF1);
        const KeyName middle[] = {
            {L"SCROLLLOCK", kKeyScrollLock}, {L"PAUSE", kKeyPause}, {L"INS", kKeyIns}, {L"PGDN", kKeyPgDn},
            {L"PGUP", kKeyPgUp}, {L"HOME", kKeyHome}, {L"END", kKeyEnd}, {L"KP_ENTER", kKeyKpEnter},
            {L"KP_PLUS", kKeyKpPlus}, {L"KP_MINUS", kKeyKpMinus}, {L"KP_MULTIPLY", kKeyKpMultiply},
            {L"KP_DIVIDE", kKeyKpDivide}, {L"NUMLOCK", kKeyNumLock}};
        for (const KeyName& k : middle)
            Add(k.m_Name, k.m_Code);
        AddNumbered(L"KP_", 0, 9, kKeyKp0);
        const KeyName keypad[] = {
            {L"KP_DECIMAL", kKeyKpDecimal}, {L"KP_HOME", kKeyKpHome}, {L"KP_END", kKeyKpEnd},
            {L"KP_PGUP", kKeyKpPgUp}, {L"KP_PGDN", kKeyKpPgDn}, {L"KP_INS", kKeyKpIns}, {L"KP_DEL", kKeyKpDel},
            {L"KP_UPARROW", kKeyKpUpArrow}, {L"KP_DOWNARROW", kKeyKpDownArrow},
            {L"KP_LEFTARROW", kKeyKpLeftArrow}, {L"KP_RIGHTARROW", kKeyKpRightArrow}};
        for (const KeyName& k : keypad)
            Add(k.m_Name, k.m_Code);
        AddNumbered(L"MOUSE", 1, 5, kKeyMouse1);
        AddNumbered(L"JOY", 1, 4, kKeyJoy1);
        AddNumbered(L"AUX", 1, 32, kKeyAux1);
        Add(L"MWHEELUP", kKeyMWheelUp);
        Add(L"MWHEELDOWN", kKeyMWheelDown);
        // Character pointers are taken only after the last Add: a growing vector moves its
        // strings, and a short string may hold its characters inside the object, so earlier
        // pointers could dangle.
        for (size_t i = 0; i < m_Texts.size(); ++i)
            m_Names.push_back({m_Texts[i].c_str(), m_Codes[i]});
        // Two-character strings for the printable codes, so that KeyNameFromCode can return a
        // lasting pointer for them too.
        for (int c = 33; c <= 126; ++c) {
            m_Single[c][0] = static_cast<wchar_t>(c);
            m_Single[c][1] = 0;
        }
    }
    void Add(const std::wstring& name, int code)
    {
        m_Texts.push_back(name);
        m_Codes.push_back(code);
    }
    // prefix + first .. prefix + last, the first of them with code `firstCode`.
    void AddNumbered(const wchar_t* prefix, int first, int last, int firstCode)
    {
        // With "KP_", 0, 9 and 166, n = 3 adds "KP_3" with code 169. The codes of a numbered group
        // must therefore be consecutive.
        for (int n = first; n <= last; ++n)
            Add(prefix + std::to_wstring(n), firstCode + n - first);
    }

    std::vector<std::wstring> m_Texts;
    std::vector<int> m_Codes;
    std::vector<KeyName> m_Names;
    wchar_t m_Single[128][2] = {};
};

const KeyNameTable& Names()
{
    static const KeyNameTable s_Table;
    return s_Table;
}

// A name for messages, also for codes without one.
CWideString DisplayName(int code)
{
    const wchar_t* name = KeyNameFromCode(code);
    if (name)
        return CWideString(name);
    CWideString text;
    // Code 250 has no name and shows as the character with that number; code 1 shows as "#1".
    if (code > 32 && code < kKeyCodeCount)
        text.AppendChar(static_cast<wchar_t>(code));
    else
        text.Format(L"#%i", code);
    return text;
}

// The modifier bit that the key itself contributes while held, or 0 for an ordinary key.
uint32_t OwnModifier(int code)
{
    switch (code) {
    case kKeyLeftCtrl:
    case kKeyRightCtrl:
        return kModCtrl;
    case kKeyLeftAlt:
    case kKeyRightAlt:
        return kModAlt;
    case kKeyLeftShift:
    case kKeyRightShift:
        return kModShift;
    default:
        return 0;
    }
}

void RecomputeModifiers()
{
    KeyBindingState& s = State();
    // Rebuilt from the key states instead of toggling one bit, so letting go of left Ctrl keeps
    // the bit while right Ctrl is still down.
    uint32_t m = 0;
    if (s.m_Keys[kKeyLeftCtrl].m_Down || s.m_Keys[kKeyRightCtrl].m_Down)
        m |= kModCtrl;
    if (s.m_Keys[kKeyLeftAlt].m_Down || s.m_Keys[kKeyRightAlt].m_Down)
        m |= kModAlt;
    if (s.m_Keys[kKeyLeftShift].m_Down || s.m_Keys[kKeyRightShift].m_Down)
        m |= kModShift;
    s.m_Modifiers = m;
}

CBindingSet* FindSet(const wchar_t* name)
{
    if (!name)
        return nullptr;
    for (auto& set : State().m_Sets)
        if (set->m_Name.Compare(name, false) == 0)
            return set.get();
    return nullptr;
}

// The name must not be null, as it would reach the constructor of the new set; the callers check
// this. A new set is not active yet.
CBindingSet* FindOrCreateSet(const wchar_t* name)
{
    CBindingSet* set = FindSet(name);
    if (!set) {
        State().m_Sets.push_back(std::make_unique<CBindingSet>(name));
        set = State().m_Sets.back().get();
    }
    return set;
}

// The set "base" is put at the bottom by InitKeyBindings, and the activation functions use this
// test to leave it there.
bool IsBase(const CBindingSet* set) { return set->m_Name.Compare(L"base", false) == 0; }

// Stopping at the first match is enough, because activation removes a set before pushing it and so
// it is in the stack at most once.
void RemoveFromStack(CBindingSet* set)
{
    auto& active = State().m_Active;
    for (auto it = active.begin(); it != active.end(); ++it) {
        if (*it == set) {
            active.erase(it);
            return;
        }
    }
}

// Splits name=value; false unless both parts are there.
bool SplitAssignment(const CWideString& token, CWideString& name, CWideString& value)
{
    // "ctrl=1" has its sign at 4 and length 6, so 4 < 5 passes and gives "ctrl" and "1". "=1" and
    // "ctrl=" fail and are treated as ordinary words.
    int eq = token.Find(L'=');
    if (eq <= 0 || eq >= token.Length() - 1)
        return false;
    name.Assign(token.CStr(), eq);
    value.Assign(token.CStr() + eq + 1);
    return true;
}

// Only these two spellings switch a modifier off; any other value, such as "ctrl=no", switches it
// on.
bool IsFalse(const CWideString& value) { return value.Compare(L"false", false) == 0 || value.Compare(L"0", true) == 0; }

// Uses the controller unchecked, so the caller must know that there is one; KeyEvent tests it
// first.
void QueueBinding(int code, bool pressed, uint32_t modifiers)
{
    const wchar_t* text = FindBinding(code, pressed, modifiers);
    if (!text)
        return;
    // Text and newline go in as one piece: when the buffer is full, the whole line is refused
    // rather than half of it running into the next command.
    CWideString line(text);
    line.AppendChar(L'\n');
    GetCommandController()->AddText(line.CStr(), line.Length());
}

// bind [+|-]key [set=name] [ctrl=1] [alt=1] [shift=1] text...
class CBindKey : public CCommand {
public:
    void Execute(CTokenizer& tokens) override
    {
        if (tokens.GetCount() < 2) {
            PrintUsage();
            return;
        }
        const CWideString& keyToken = tokens.GetToken(1);
        bool pressed = true;
        const wchar_t* keyName = keyToken.CStr();
        // A leading sign is always taken as the direction. The plus key itself is therefore
        // written "++", while a lone "+" leaves an empty name, which is refused.
        if (keyName[0] == L'+' || keyName[0] == L'-') {
            pressed = keyName[0] == L'+';
            ++keyName;
        }
        int code = KeyCodeFromName(keyName);
        if (code < 0) {
            LogWarning(L"bind: \"%ls\" is not a valid key", keyToken.CStr());
            return;
        }
        if (tokens.GetCount() == 2) {
            List(code);
            return;
        }
        CWideString setName(L"base");
        uint32_t modifiers = 0;
        CWideString text;
        // Options may stand anywhere after the key, and the remaining words are joined by single
        // spaces: "bind F1 ctrl=1 say hi shift=0" binds "say hi" with Ctrl alone. An assignment
        // with an unknown name, such as "a=b", belongs to the text.
        for (int i = 2; i < tokens.GetCount(); ++i) {
            const CWideString& token = tokens.GetToken(i);
            CWideString name, value;
            if (SplitAssignment(token, name, value)) {
                uint32_t bit = 0;
                if (name.Compare(L"set", false) == 0) {
                    setName = value;
                    continue;
                }
                if (name.Compare(L"ctrl", false) == 0)
                    bit = kModCtrl;
                else if (name.Compare(L"alt", false) == 0)
                    bit = kModAlt;
                else if (name.Compare(L"shift", false) == 0)
                    bit = kModShift;
                if (bit) {
                    if (!IsFalse(value))
                        modifiers |= bit;
                    continue;
                }
            }
            if (!text.IsEmpty())
                text.AppendChar(L' ');
            text.Append(token);
        }
        // Options without any words give an empty text, which blanks an existing binding so that
        // lower sets show through.
        AddBinding(setName.CStr(), code, pressed, modifiers, text.CStr());
    }

private:
    static void List(int code)
    {
        CWideString keyName = DisplayName(code);
        bool listed = false;
        for (auto& set : State().m_Sets) {
            bool header = false;
            for (CKeyBinding* b = set->m_Bindings[code]; b; b = b->m_Next) {
                // Blanked bindings are passed over, so a key that has nothing else is reported as
                // unbound.
                if (b->m_Text.IsEmpty())
                    continue;
                if (!header) {
                    LogPrint(L" %ls", set->m_Name.CStr());
                    header = true;
                }
                CWideString mods;
                if (b->m_Modifiers & kModCtrl)
                    mods.Append(L"ctrl ");
                if (b->m_Modifiers & kModAlt)
                    mods.Append(L"alt ");
                if (b->m_Modifiers & kModShift)
                    mods.Append(L"shift ");
                LogPrint(L"     %lc%ls%ls: \"%ls\"", static_cast<wint_t>(b->m_Pressed ? L'+' : L'-'), keyName.CStr(),
                         mods.CStr(), b->m_Text.CStr());
                listed = true;
            }
        }
        if (!listed)
            LogPrint(L"%ls is unbound", keyName.CStr());
    }
};

// unbind key... | all [set=name]
class CUnbindKey : public CCommand {
public:
    void Execute(CTokenizer& tokens) override
    {
        if (tokens.GetCount() < 2) {
            PrintUsage();
            return;
        }
        int setToken = -1;
        bool all = false;
        // A first pass over all words, since "set=" and "all" may follow the keys they apply to.
        // Only the first "set=" counts; a later one is tried as a key name below.
        for (int i = 1; i < tokens.GetCount(); ++i) {
            const CWideString& t = tokens.GetToken(i);
            CWideString name, value;
            if (setToken < 0 && SplitAssignment(t, name, value) && name.Compare(L"set", false) == 0)
                setToken = i;
            else if (t.Compare(L"all", false) == 0)
                all = true;
        }
        std::vector<CBindingSet*> sets;
        CWideString name, setName;
        if (setToken >= 0)
            SplitAssignment(tokens.GetToken(setToken), name, setName);
        // Without "set=" every set is chosen, active or not. An unknown set name chooses none, and
        // unlike "bind" it creates none.
        for (auto& set : State().m_Sets)
            if (setToken < 0 || set->m_Name.Compare(setName, false) == 0)
                sets.push_back(set.get());

        // Any keys named beside "all" are ignored. The sets lose their bindings but keep their
        // places in the active stack.
        if (all) {
            for (CBindingSet* set : sets)
                for (int code = 0; code < kKeyCodeCount; ++code)
                    set->Clear(code);
            return;
        }
        for (int i = 1; i < tokens.GetCount(); ++i) {
            if (i == setToken)
                continue;
            int code = KeyCodeFromName(tokens.GetToken(i).CStr());
            if (code < 0) {
                LogPrint(L"\"%ls\" is not a valid key", tokens.GetToken(i).CStr());
                continue;
            }
            // Removes presses and releases with every modifier combination for this code alone:
            // unbinding "a" leaves "A" bound.
            for (CBindingSet* set : sets)
                set->Clear(code);
        }
    }
};

} // namespace

const KeyName* GetKeyNames(int& count)
{
    // The array belongs to a static table that never changes once built, so callers may keep the
    // pointer but must not free it.
    count = static_cast<int>(Names().m_Names.size());
    return Names().m_Names.data();
}

int KeyCodeFromName(const wchar_t* name)
{
    if (!name || !name[0])
        return -1;
    // Single characters keep their case, so "a" is 97 and "A" is 65, whereas longer names match in
    // either case.
    if (!name[1]) {
        int code = static_cast<int>(name[0]);
        return code > 0 && code < kKeyCodeCount ? code : -1;
    }
    for (const KeyName& k : Names().m_Names)
        if (wcscasecmp(k.m_Name, name) == 0)
            return k.m_Code;
    return -1;
}

const wchar_t* KeyNameFromCode(int code)
{
    if (code >= 33 && code <= 126 && code != kKeySemicolon)
        return Names().m_Single[code];
    for (const KeyName& k : Names().m_Names)
        if (k.m_Code == code)
            return k.m_Name;
    return nullptr;
}

void InitKeyBindings()
{
    KeyBindingState& s = State();
    if (s.m_Ready)
        return;
    s.m_Ready = true;
    // "base" must exist and be active before any lookup, because FindBinding searches active sets
    // only.
    CBindingSet* base = FindOrCreateSet(L"base");
    s.m_Active.clear();
    s.m_Active.push_back(base);

    // Each key starts as its own pair, which KeyEvent reads as having none; the calls below then
    // link the real pairs in both directions.
    for (int code = 0; code < kKeyCodeCount; ++code)
        s.m_Keys[code].m_PairedCode = code;
    auto pair = [&s](int a, int b) {
        s.m_Keys[a].m_PairedCode = b;
        s.m_Keys[b].m_PairedCode = a;
    };
    for (int c = 'a'; c <= 'z'; ++c)
        pair(c, c - 'a' + 'A');
    // The two strings run in step, as on a US keyboard: index 1 pairs '2' with '@'. They must stay
    // equally long, since only the first one ends the loop.
    const char* plain = "1234567890-=,./;'[]`\\";
    const char* shifted = "!@#$%^&*()_+<>?:\"{}~|";
    for (int i = 0; plain[i]; ++i)
        pair(plain[i], shifted[i]);

    // The controller should exist by now: m_Ready is already set, so a repeated call would return
    // early without registering the commands.
    CSmartPtr<CCommandController>& controller = GetCommandController();
    if (controller) {
        controller->RegisterCommand(L"bind", CSmartPtr<CCommand>(new CBindKey));
        controller->RegisterCommand(L"unbind", CSmartPtr<CCommand>(new CUnbindKey));
    }
}

void ShutdownKeyBindings()
{
    KeyBindingState& s = State();
    // The borrowed pointers go before the sets that they point to.
    s.m_Active.clear();
    s.m_Sets.clear();
    // This also resets the pairs to -1; InitKeyBindings sets them again.
    for (KeyState& k : s.m_Keys)
        k = KeyState();
    s.m_Modifiers = 0;
    s.m_Ready = false;
}

bool KeyBindingsReady() { return State().m_Ready; }

void KeyEvent(int code, bool pressed, bool suppress)
{
    KeyBindingState& s = State();
    if (!s.m_Ready || code < 0 || code >= kKeyCodeCount)
        return;
    bool wheel = code == kKeyMWheelUp || code == kKeyMWheelDown;

    // The key itself: a press fires when it was up (so a repeat does not), a release when it
    // was down.
    KeyState& key = s.m_Keys[code];
    // Wheel codes skip the up or down test, so a notch fires even when no release came after the
    // previous one.
    bool keyFires = wheel || (pressed ? !key.m_Down : key.m_Down);
    uint32_t keyPressModifiers = key.m_PressModifiers;
    if (pressed) {
        key.m_PressCount = key.m_Down ? key.m_PressCount + 1 : 1;
        key.m_Down = true;
    } else {
        key.m_Down = false;
        key.m_PressCount = 0;
    }
    // Runs after the key's own state has changed, so a modifier counts itself: pressing left Ctrl
    // looks for a binding made with ctrl=1.
    RecomputeModifiers();
    uint32_t now = s.m_Modifiers;
    uint32_t own = OwnModifier(code);
    uint32_t keyModifiers;
    // A repeat does not overwrite the modifiers stored at the first press. If F1 goes down with
    // Ctrl and Ctrl is let go first, the release of F1 is still looked up with Ctrl: (1 & ~0) | (0
    // & 0) = 1.
    if (pressed || wheel) {
        keyModifiers = now;
        if (pressed && keyFires)
            key.m_PressModifiers = now;
    } else {
        // A modifier key's own bit follows the keys (its release looks up without it).
        keyModifiers = (keyPressModifiers & ~own) | (now & own);
    }

    // Its pair (the same physical key in the other shift state) goes down and up with it.
    int pair = key.m_PairedCode;
    bool pairFires = false;
    uint32_t pairModifiers = now;
    // Pressing "a" also marks "A" as down and may fire its binding. If Shift changes meanwhile and
    // the release arrives as "A", "a" is let go too and cannot stay stuck. The up or down test
    // keeps either of them from firing twice.
    if (pair != code && pair >= 0) {
        KeyState& p = s.m_Keys[pair];
        pairFires = pressed ? !p.m_Down : p.m_Down;
        if (pressed) {
            p.m_PressCount = p.m_Down ? p.m_PressCount + 1 : 1;
            p.m_Down = true;
            if (pairFires)
                p.m_PressModifiers = now;
        } else {
            // No own bit is needed as above, because InitKeyBindings pairs only characters, never
            // modifier keys.
            pairModifiers = p.m_PressModifiers;
            p.m_Down = false;
            p.m_PressCount = 0;
        }
    }

    // Comes after the state updates, so the key states stay right even when nothing may be queued.
    // A suppressed press still counts as down, and its release fires unless that is suppressed
    // too.
    if (suppress || !GetCommandController())
        return;
    if (keyFires)
        QueueBinding(code, pressed, keyModifiers);
    if (pair != code && pair >= 0 && pairFires)
        QueueBinding(pair, pressed, pairModifiers);
}

void ReleaseAllKeys()
{
    KeyBindingState& s = State();
    if (!s.m_Ready)
        return;
    // KeyEvent lets go of the pair as well, so the loop finds it already up and does not release
    // it twice. Modifier keys have higher codes than characters, but the stored press modifiers
    // make the lookups independent of that order.
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (s.m_Keys[code].m_Down)
            KeyEvent(code, false, false);
    // Fields are cleared one by one because assigning a fresh KeyState would also lose
    // m_PairedCode.
    for (KeyState& k : s.m_Keys) {
        k.m_Down = false;
        k.m_PressCount = 0;
        k.m_PressModifiers = 0;
    }
    s.m_Modifiers = 0;
}

void ActivateBindingSet(const wchar_t* name)
{
    if (!name || !name[0])
        return;
    CBindingSet* set = FindOrCreateSet(name);
    if (IsBase(set))
        return;
    // Activating a set again moves it to the top instead of listing it twice.
    RemoveFromStack(set);
    State().m_Active.push_back(set);
}

void DeactivateBindingSet(const wchar_t* name)
{
    // Only takes the set off the stack; its bindings stay and work again after the next
    // activation.
    CBindingSet* set = FindSet(name);
    if (set && !IsBase(set))
        RemoveFromStack(set);
}

void AddBinding(const wchar_t* setName, int code, bool pressed, uint32_t modifiers, const wchar_t* text)
{
    if (code < 0 || code >= kKeyCodeCount || !setName || !setName[0])
        return;
    CBindingSet* set = FindOrCreateSet(setName);
    for (CKeyBinding* b = set->m_Bindings[code]; b; b = b->m_Next) {
        // Replaces the text in place, even by an empty one, so the node stays in the list.
        if (b->m_Pressed == pressed && b->m_Modifiers == modifiers) {
            b->m_Text = text ? text : L"";
            return;
        }
    }
    auto* b = new CKeyBinding;
    b->m_Text = text ? text : L"";
    b->m_Pressed = pressed;
    b->m_Modifiers = modifiers;
    b->m_Next = set->m_Bindings[code];
    set->m_Bindings[code] = b;
}

const wchar_t* FindBinding(int code, bool pressed, uint32_t modifiers)
{
    if (code < 0 || code >= kKeyCodeCount)
        return nullptr;
    const auto& active = State().m_Active;
    // The newest activated set wins. If the top set binds F1 only with Ctrl, a plain F1 falls
    // through to the sets below. The returned text belongs to the binding and is valid only until
    // that is changed or removed, so QueueBinding copies it first.
    for (auto it = active.rbegin(); it != active.rend(); ++it) {
        for (CKeyBinding* b = (*it)->m_Bindings[code]; b; b = b->m_Next) {
            if (b->m_Pressed != pressed || b->m_Modifiers != modifiers)
                continue;
            if (!b->m_Text.IsEmpty())
                return b->m_Text.CStr();
            break; // an empty binding lets the sets below show through
        }
    }
    return nullptr;
}

uint32_t GetModifierMask() { return State().m_Modifiers; }

bool IsKeyDown(int code) { return code >= 0 && code < kKeyCodeCount && State().m_Keys[code].m_Down; }

int GetKeyPressCount(int code) { return code >= 0 && code < kKeyCodeCount ? State().m_Keys[code].m_PressCount : 0; }

// Gives the code itself for a key without a pair, and -1 outside the range or before
// InitKeyBindings.
int GetPairedCode(int code) { return code >= 0 && code < kKeyCodeCount ? State().m_Keys[code].m_PairedCode : -1; }

CWideString GetActiveBindingSets()
{
    CWideString names;
    for (CBindingSet* set : State().m_Active) {
        if (!names.IsEmpty())
            names.AppendChar(L' ');
        names.Append(set->m_Name);
    }
    return names;
}
