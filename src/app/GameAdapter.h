/*
 * Lets the entry's loops drive a CGame through IAppGame; the adapter keeps just a reference, so
 * the game must outlive it.
 */
#pragma once
#include "app/Entry.h"

class CGame;

// The game as the program's entry sees it.
class CAppGameAdapter : public IAppGame {
public:
    explicit CAppGameAdapter(CGame& game) : m_Game(game) {}
    void PreInitialize() override;
    bool Initialize(bool sound, bool splash) override;
    void DrawFrame() override;
    void Update(float frameMilliseconds) override;
    void Teardown(bool final) override;
    void OnCloseRequest() override;

private:
    CGame& m_Game;
};
