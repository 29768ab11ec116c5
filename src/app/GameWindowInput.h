#pragma once
#include "app/WindowInput.h"

class CGame;

// The window's events as the game takes them: keys and buttons through the key bindings, the
// pointer, focus and window events to the game's handlers.
class CGameWindowInput : public IWindowInput {
public:
    explicit CGameWindowInput(CGame& game) : m_Game(game) {}
    void OnKey(int code, bool pressed) override;
    void ReleaseAllKeys() override;
    void OnPointerMove(int x, int y) override;
    bool OnPointerDown() override;
    void OnPointerUp() override;
    void OnFocusChanged(bool gained) override;
    void OnWindowResized() override;
    void OnWindowClosed() override;
    void SkipSplash() override;
    void OnDisplayLost() override;

private:
    CGame& m_Game;
};
