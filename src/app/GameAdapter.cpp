/*
 * Forwards each of the entry's calls straight to the game; a close request takes the same path
 * there as a closed window.
 */
#include "app/GameAdapter.h"

#include "game/Game.h"

void CAppGameAdapter::PreInitialize() { m_Game.PreInitialize(); }

bool CAppGameAdapter::Initialize(bool sound, bool splash) { return m_Game.Initialize(sound, splash); }

void CAppGameAdapter::DrawFrame() { m_Game.DrawFrame(); }

void CAppGameAdapter::Update(float frameMilliseconds) { m_Game.Update(frameMilliseconds); }

void CAppGameAdapter::Teardown(bool final) { m_Game.Teardown(final); }

void CAppGameAdapter::OnCloseRequest() { m_Game.OnWindowClosed(); }
