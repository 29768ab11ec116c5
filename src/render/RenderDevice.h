#pragma once
#include <memory>

class CTexture;

// The thin layer between the window and the graphics library: the size of the drawable view,
// vertical synchronisation, and the texture objects. There is one current device; the window
// makes a new one for every GL context it creates.
class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;
    // After the context is current. Width, height, depth and the reserved flag are the window's
    // (the GL device ignores them); vsync is applied but not recorded (see SetVSync).
    virtual bool Init(int width, int height, int colorDepth, bool reserved, bool vsync) = 0;
    // Before the context is destroyed.
    virtual void Shutdown() = 0;
    // A new, empty texture of this device; the caller owns it.
    virtual std::unique_ptr<CTexture> CreateTexture() = 0;
    virtual void SetVSync(bool on) = 0;
    // The view is never smaller than 800 x 600 logical pixels: a smaller window shows the lower
    // left part of it, and the pads say how much is missing in each direction.
    virtual void SetViewSize(int width, int height) = 0;
    virtual void GetViewSize(int& width, int& height) const = 0;
    virtual bool CanRender() const = 0;
    virtual int GetVerticalPad() const = 0;
    virtual int GetHorizontalPad() const = 0;
};

// What every device shares: the view size with its pads, and the swap interval applied only
// when it changes.
class CRenderDeviceBase : public IRenderDevice {
public:
    static constexpr int kMinViewWidth = 800;
    static constexpr int kMinViewHeight = 600;

    void SetVSync(bool on) override;
    void SetViewSize(int width, int height) override;
    void GetViewSize(int& width, int& height) const override
    {
        width = m_Width;
        height = m_Height;
    }
    bool CanRender() const override { return true; }
    int GetVerticalPad() const override { return m_VerticalPad; }
    int GetHorizontalPad() const override { return m_HorizontalPad; }
    bool GetVSync() const { return m_VSync; }

protected:
    // Sets the swap interval of the current context (1 on, 0 off).
    virtual void ApplySwapInterval(bool on) = 0;

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_HorizontalPad = 0;
    int m_VerticalPad = 0;
    bool m_VSync = false;
};

// The current device, null before the first window. SetRenderDevice destroys the previous one
// first (so that exactly one exists) and takes ownership of the new one; null leaves none.
IRenderDevice* GetRenderDevice();
void SetRenderDevice(std::unique_ptr<IRenderDevice> device);
