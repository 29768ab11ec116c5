#include "app/GameDisplay.h"

#include "app/X11Window.h"
#include "game/Game.h"

CGameDisplay::CGameDisplay(CGame& game) : m_Game(game), m_GameRenderer(m_Renderer), m_Input(game)
{
    m_Game.SetRenderer(&m_GameRenderer);
}

// The windows' connection to the X server stays until the process ends: closing it unloads the
// GL driver, which leaves a little of its memory behind.
CGameDisplay::~CGameDisplay() { m_Game.SetRenderer(nullptr); }

std::unique_ptr<CX11Window> CGameDisplay::MakeWindow() { return std::make_unique<CX11Window>(m_Input); }
