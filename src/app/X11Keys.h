#pragma once

// The game key code of an X key symbol looked up unshifted, or -1 for a key the game does not
// know: 0..127 are the characters themselves (letters arrive lower case), the named keys come
// from the window's key table. The keypad's symbols are not in it.
int TranslateKeySym(unsigned long keysym);
// The game key code of mouse button 1 to 5 (left, middle, right, wheel up, wheel down), or -1.
int TranslateButton(unsigned button);
