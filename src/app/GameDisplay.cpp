#include "app/GameDisplay.h"

#include "app/X11Window.h"
#include "game/Game.h"

CGameDisplay::CGameDisplay(CGame& game) : m_Game(game), m_GameRenderer(m_Renderer), m_Input(game)
{
    m_Game.SetRenderer(&m_GameRenderer);
}

CGameDisplay::~CGameDisplay()
{
    m_Game.SetRenderer(nullptr);
    CloseSharedX11Display();
}

std::unique_ptr<CX11Window> CGameDisplay::MakeWindow() { return std::make_unique<CX11Window>(m_Input); }
