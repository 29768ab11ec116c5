/*
 * Holds the one current render device and the bookkeeping devices share: a swap interval applied
 * on change and a view size with a lower limit.
 */
#include "render/RenderDevice.h"

#include <algorithm>

namespace {

std::unique_ptr<IRenderDevice>& CurrentDevice()
{
    static std::unique_ptr<IRenderDevice> s_Device;
    return s_Device;
}

} // namespace

void CRenderDeviceBase::SetVSync(bool on)
{
    if (on == m_VSync)
        return;
    m_VSync = on;
    ApplySwapInterval(on);
}

void CRenderDeviceBase::SetViewSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // A 640 x 700 window gives an 800 x 700 view, a horizontal pad of 160 and a vertical pad of 0.
    m_Width = std::max(width, kMinViewWidth);
    m_Height = std::max(height, kMinViewHeight);
    m_HorizontalPad = std::max(0, kMinViewWidth - width);
    m_VerticalPad = std::max(0, kMinViewHeight - height);
}

IRenderDevice* GetRenderDevice() { return CurrentDevice().get(); }

void SetRenderDevice(std::unique_ptr<IRenderDevice> device)
{
    CurrentDevice().reset();
    CurrentDevice() = std::move(device);
}
