#pragma once
#include <memory>
#include <string>

#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace tarvo_test {

class CRecordingRenderer;

// Counts shared by the fake textures of one device.
struct FakeTextureCounts {
    int m_Uploads = 0;
    int m_Releases = 0;
    int m_Binds = 0;
};

// A texture that "uploads" by marking itself resident, or refuses to when told to fail; binds
// are reported to the recording renderer, if there is one.
class CFakeTexture : public CTexture {
public:
    CFakeTexture(std::shared_ptr<FakeTextureCounts> counts, CRecordingRenderer* recorder, bool failUploads, int serial);
    ~CFakeTexture() override;
    bool Upload() override;
    void Release() override;
    // The file name, or "#serial" for a texture made from pixels.
    std::string Label() const;
    int m_Uploads = 0;
    bool m_FailUploads;

protected:
    void BindResident() override;

private:
    std::shared_ptr<FakeTextureCounts> m_Counts;
    CRecordingRenderer* m_Recorder;
    int m_Serial;
};

// A render device without a graphics library: the view-size rules of every device, fake
// textures, and counts of what was asked of it. The textures may outlive the device (the
// resource store keeps its own); their counts stay valid, and the recorder must outlive them.
class CFakeRenderDevice : public CRenderDeviceBase {
public:
    explicit CFakeRenderDevice(CRecordingRenderer* recorder = nullptr) : m_Recorder(recorder) {}
    bool Init(int width, int height, int colorDepth, bool reserved, bool vsync) override;
    void Shutdown() override { ++m_Shutdowns; }
    std::unique_ptr<CTexture> CreateTexture() override;

    // Textures made from now on fail (or succeed) to upload.
    bool m_FailUploads = false;
    std::shared_ptr<FakeTextureCounts> m_SharedCounts = std::make_shared<FakeTextureCounts>();
    FakeTextureCounts& m_Counts = *m_SharedCounts;
    int m_SwapIntervalCalls = 0;
    int m_Shutdowns = 0;

protected:
    void ApplySwapInterval(bool on) override;

private:
    CRecordingRenderer* m_Recorder;
    int m_Serial = 0;
};

// Installs a fake device (with the view size) as the current one for its lifetime.
class CScopedFakeDevice {
public:
    explicit CScopedFakeDevice(int width = 800, int height = 600, CRecordingRenderer* recorder = nullptr);
    ~CScopedFakeDevice();
    CFakeRenderDevice& Device() { return *m_Device; }

private:
    CFakeRenderDevice* m_Device;
};

} // namespace tarvo_test
