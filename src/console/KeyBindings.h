#pragma once
#include <cstdint>

#include "core/WideString.h"

// Key codes: 0..127 are characters (letters lower case, the space bar 32), the named keys and
// the mouse follow. The window turns its own key symbols into these codes.
enum EKeyCode {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeySemicolon = 59,
    kKeyDel = 127,
    kKeyUpArrow = 128,
    kKeyDownArrow = 129,
    kKeyLeftArrow = 130,
    kKeyRightArrow = 131,
    kKeyLeftAlt = 132,
    kKeyRightAlt = 133,
    kKeyLeftCtrl = 134,
    kKeyRightCtrl = 135,
    kKeyLeftShift = 136,
    kKeyRightShift = 137,
    kKeyCapsLock = 138,
    kKeyF1 = 139,
    kKeyF2 = 140,
    kKeyF3 = 141,
    kKeyF4 = 142,
    kKeyF5 = 143,
    kKeyF6 = 144,
    kKeyF7 = 145,
    kKeyF8 = 146,
    kKeyF9 = 147,
    kKeyF10 = 148,
    kKeyF11 = 149,
    kKeyF12 = 150,
    kKeyScrollLock = 152,
    kKeyPause = 153,
    kKeyIns = 154,
    kKeyPgDn = 156,
    kKeyPgUp = 157,
    kKeyHome = 158,
    kKeyEnd = 159,
    kKeyKpEnter = 160,
    kKeyKpPlus = 161,
    kKeyKpMinus = 162,
    kKeyKpMultiply = 163,
    kKeyKpDivide = 164,
    kKeyNumLock = 165,
    kKeyKp0 = 166, // KP_0..KP_9 are 166..175
    kKeyKpDecimal = 176,
    kKeyKpHome = 177,
    kKeyKpEnd = 178,
    kKeyKpPgUp = 179,
    kKeyKpPgDn = 180,
    kKeyKpIns = 181,
    kKeyKpDel = 182,
    kKeyKpUpArrow = 183,
    kKeyKpDownArrow = 184,
    kKeyKpLeftArrow = 185,
    kKeyKpRightArrow = 186,
    kKeyMouse1 = 200, // MOUSE1..MOUSE5 are 200..204
    kKeyMouse2 = 201,
    kKeyMouse3 = 202,
    kKeyMouse4 = 203,
    kKeyMouse5 = 204,
    kKeyJoy1 = 205,  // JOY1..JOY4 are 205..208
    kKeyAux1 = 209,  // AUX1..AUX32 are 209..240
    kKeyMWheelUp = 241,
    kKeyMWheelDown = 242,
    kKeyCodeCount = 256,
};

// Modifier bits; a binding fires only for exactly the modifiers it was made with.
constexpr uint32_t kModCtrl = 1;
constexpr uint32_t kModAlt = 2;
constexpr uint32_t kModShift = 4;

struct KeyName {
    const wchar_t* m_Name;
    int m_Code;
};
// The named keys, for the window's key table and for tools.
const KeyName* GetKeyNames(int& count);

// -1 for a null or empty text or an unknown name; a single character is its own code.
int KeyCodeFromName(const wchar_t* name);
// Printable characters name themselves (59 is "SEMICOLON"); null for a code without a name.
const wchar_t* KeyNameFromCode(int code);

// Creates the set "base", the key pairs, and registers "bind" and "unbind" on the game's
// controller. Later calls do nothing until ShutdownKeyBindings.
void InitKeyBindings();
// Forgets every set, binding and key state (for a second start-up in the same process).
void ShutdownKeyBindings();
bool KeyBindingsReady();

// A key or button went down or up. Repeats of a held key do not fire again; the wheel fires on
// every notch. suppress updates the key states only.
void KeyEvent(int code, bool pressed, bool suppress);
// Lets go of every held key, running its release bindings (focus lost, new window).
void ReleaseAllKeys();

void ActivateBindingSet(const wchar_t* name);
void DeactivateBindingSet(const wchar_t* name);

// Makes or replaces a binding: the same key, direction and modifiers in a set have one text.
void AddBinding(const wchar_t* setName, int code, bool pressed, uint32_t modifiers, const wchar_t* text);
// The text that a key event would queue now, or null.
const wchar_t* FindBinding(int code, bool pressed, uint32_t modifiers);

uint32_t GetModifierMask();
bool IsKeyDown(int code);
int GetKeyPressCount(int code);
int GetPairedCode(int code);
// Names of the active sets, bottom ("base") first, separated by spaces.
CWideString GetActiveBindingSets();
