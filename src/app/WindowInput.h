#pragma once

// What the window reports to the game: keys and buttons as game key codes, the pointer, focus,
// size and the close request. Every operation does nothing (or consumes nothing) here.
class IWindowInput {
public:
    virtual ~IWindowInput() = default;
    // A key or mouse button went down or up (key codes of the key bindings).
    virtual void OnKey(int /*code*/, bool /*pressed*/) {}
    virtual void ReleaseAllKeys() {}
    // Window pixels, y downward from the top.
    virtual void OnPointerMove(int /*x*/, int /*y*/) {}
    // The left button went down; true when a menu or the game consumed the press (the button's
    // binding then does not fire).
    virtual bool OnPointerDown() { return false; }
    virtual void OnPointerUp() {}
    virtual void OnFocusChanged(bool /*gained*/) {}
    // Only when the size of the view really changed.
    virtual void OnWindowResized() {}
    // The user asked to close the window (or it was destroyed from outside).
    virtual void OnWindowClosed() {}
    // Any key or button press or release while a splash shows.
    virtual void SkipSplash() {}
    // The connection to the display is gone and the process ends right after this returns:
    // save what must not be lost, touching no window or graphics state.
    virtual void OnDisplayLost() {}
};
