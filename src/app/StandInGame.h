#pragma once
#include "app/Entry.h"

// The game until its real flow arrives: it runs the console's start-up (configuration files,
// language), the command buffer every frame, and saves the settings at exit.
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
