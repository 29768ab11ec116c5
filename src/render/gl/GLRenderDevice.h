#pragma once
#include "render/RenderDevice.h"

// The render device of a GLX context. The window makes one right after its context is current
// and calls Shutdown before the context goes.
class GLRenderDevice : public CRenderDeviceBase {
public:
    // Logs the GL version; sets the pixel rows to be read and written tightly packed; applies
    // the swap interval. True.
    bool Init(int width, int height, int colorDepth, bool reserved, bool vsync) override;
    void Shutdown() override {}
    std::unique_ptr<CTexture> CreateTexture() override;

protected:
    void ApplySwapInterval(bool on) override;
};
