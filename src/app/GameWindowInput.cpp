/*
 * Hands the window's events straight to the game's handlers, except for keys and buttons, which go
 * to the key bindings.
 */
#include "app/GameWindowInput.h"

#include "console/KeyBindings.h"
#include "game/Game.h"

void CGameWindowInput::OnKey(int code, bool pressed) { KeyEvent(code, pressed, false); }
// The leading :: picks the key bindings' function; without it this method would call itself
// without end.
void CGameWindowInput::ReleaseAllKeys() { ::ReleaseAllKeys(); }
void CGameWindowInput::OnPointerMove(int x, int y) { m_Game.OnPointerMove(x, y); }
bool CGameWindowInput::OnPointerDown() { return m_Game.OnPointerDown(); }
void CGameWindowInput::OnPointerUp() { m_Game.OnPointerUp(); }
void CGameWindowInput::OnFocusChanged(bool gained) { m_Game.OnFocusChanged(gained); }
void CGameWindowInput::OnWindowResized() { m_Game.OnWindowResized(); }
void CGameWindowInput::OnWindowClosed() { m_Game.OnWindowClosed(); }
void CGameWindowInput::SkipSplash() { m_Game.SkipSplash(); }
void CGameWindowInput::OnDisplayLost() { m_Game.SaveBeforeLostDisplay(); }
