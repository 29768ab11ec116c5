#pragma once
#include "app/Entry.h"

// The game until its real flow arrives: it logs its start-up line and runs timed frames.
class CStandInGame : public IAppGame {
public:
    void PreInitialize() override;
    bool Initialize(bool sound, bool splash) override;
    void DrawFrame() override {}
    void Update(float frameMilliseconds) override;
    void Teardown(bool final) override;

    int m_Frames = 0;
    float m_LastFrameMs = 0;
};
