/*
 * Translates X key symbols and mouse button numbers into the game's key codes by table lookup.
 * Both functions are stateless and answer -1 for input that has no code, which callers must drop.
 */
#include "app/X11Keys.h"

#include "console/KeyBindings.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

struct KeyTableEntry {
    unsigned long m_KeySym;
    int m_Code;
};

// X key symbols 0xFF08 to 0xFFFF the game knows; every other symbol maps to no key.
constexpr KeyTableEntry kX11KeyTable[] = {
    {XK_BackSpace, kKeyBackspace},
    {XK_Tab, kKeyTab},
    {XK_Return, kKeyEnter},
    {XK_Pause, kKeyPause},
    {XK_Scroll_Lock, kKeyScrollLock},
    {XK_Escape, kKeyEscape},
    {XK_Home, kKeyHome},
    {XK_Left, kKeyLeftArrow},
    {XK_Up, kKeyUpArrow},
    {XK_Right, kKeyRightArrow},
    {XK_Down, kKeyDownArrow},
    {XK_Prior, kKeyPgUp},
    {XK_Next, kKeyPgDn},
    {XK_End, kKeyEnd},
    {XK_Insert, kKeyIns},
    {XK_F1, kKeyF1},
    {XK_F2, kKeyF2},
    {XK_F3, kKeyF3},
    {XK_F4, kKeyF4},
    {XK_F5, kKeyF5},
    {XK_F6, kKeyF6},
    {XK_F7, kKeyF7},
    {XK_F8, kKeyF8},
    {XK_F9, kKeyF9},
    {XK_F10, kKeyF10},
    {XK_F11, kKeyF11},
    {XK_F12, kKeyF12},
    {XK_Shift_L, kKeyLeftShift},
    {XK_Shift_R, kKeyRightShift},
    {XK_Control_L, kKeyLeftCtrl},
    {XK_Control_R, kKeyRightCtrl},
    {XK_Caps_Lock, kKeyCapsLock},
    {XK_Alt_L, kKeyLeftAlt},
    {XK_Alt_R, kKeyRightAlt},
    {XK_Delete, kKeyDel},
};

// Indexed by X button number less one, so the order must stay that of X: left, middle, right,
// wheel up, wheel down.
constexpr int kButtonCodes[] = {kKeyMouse1, kKeyMouse2, kKeyMouse3, kKeyMWheelUp, kKeyMWheelDown};

} // namespace

int TranslateKeySym(unsigned long keysym)
{
    // NoSymbol is 0 and would otherwise pass the character test below as key code 0.
    if (keysym == NoSymbol)
        return -1; // a key code the keyboard map leaves empty
    // The symbols X shares with ASCII have the same values, so XK_a comes back as 97.
    if (keysym <= 127)
        return static_cast<int>(keysym);
    for (const KeyTableEntry& entry : kX11KeyTable)
        if (entry.m_KeySym == keysym)
            return entry.m_Code;
    return -1;
}

int TranslateButton(unsigned button)
{
    // Rejects 0, which would index before the table, and buttons above 5, such as those for
    // sideways scrolling.
    if (button < 1 || button > sizeof kButtonCodes / sizeof kButtonCodes[0])
        return -1;
    return kButtonCodes[button - 1];
}
