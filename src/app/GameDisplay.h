#pragma once
#include <memory>

#include "app/GameWindowInput.h"
#include "render/GameRenderer.h"
#include "render/gl/GLBlobRenderer.h"

class CGame;
class CX11Window;

// The game's drawing side for a real window: the GL renderer, serving the game's renderer seam,
// and the window's events going to the game. Installed into the game for the lifetime of this
// object; each window it makes draws through it.
class CGameDisplay {
public:
    explicit CGameDisplay(CGame& game);
    ~CGameDisplay();
    CGameDisplay(const CGameDisplay&) = delete;
    CGameDisplay& operator=(const CGameDisplay&) = delete;

    std::unique_ptr<CX11Window> MakeWindow();
    GLBlobRenderer& Renderer() { return m_Renderer; }
    IWindowInput& Input() { return m_Input; }

private:
    CGame& m_Game;
    GLBlobRenderer m_Renderer;
    CGameRenderer m_GameRenderer;
    CGameWindowInput m_Input;
};
