/*
 * Imitates textures and a render device by keeping a resident flag and counting calls. The device
 * hands its shared counts, recorder and failure setting to each texture it creates, and the scoped
 * helper installs such a device as the current one.
 */
#include "fakes/FakeRenderDevice.h"

#include "fakes/RecordingRenderer.h"

namespace tarvo_test {

CFakeTexture::CFakeTexture(std::shared_ptr<FakeTextureCounts> counts, CRecordingRenderer* recorder, bool failUploads,
                           int serial)
    : m_FailUploads(failUploads), m_Counts(std::move(counts)), m_Recorder(recorder), m_Serial(serial)
{
}

CFakeTexture::~CFakeTexture() { Release(); }

bool CFakeTexture::Upload()
{
    // Replacing a resident copy counts as a release, and a failed upload leaves the texture not
    // resident.
    Release();
    if (!HasImage() || m_FailUploads)
        return false;
    m_Resident = true;
    ++m_Uploads;
    ++m_Counts->m_Uploads;
    return true;
}

void CFakeTexture::Release()
{
    if (!m_Resident)
        return;
    m_Resident = false;
    ++m_Counts->m_Releases;
}

std::string CFakeTexture::Label() const
{
    if (!GetName().IsEmpty())
        return GetName().ToUtf8();
    std::string label = "#";
    label += std::to_string(m_Serial);
    return label;
}

void CFakeTexture::BindResident()
{
    ++m_Counts->m_Binds;
    if (m_Recorder)
        m_Recorder->NoteBind(this, Label());
}

bool CFakeRenderDevice::Init(int, int, int, bool, bool vsync)
{
    ApplySwapInterval(vsync);
    return true;
}

std::unique_ptr<CTexture> CFakeRenderDevice::CreateTexture()
{
    // The failure setting is copied here, so changing it later does not affect textures already
    // made.
    return std::make_unique<CFakeTexture>(m_SharedCounts, m_Recorder, m_FailUploads, m_Serial++);
}

void CFakeRenderDevice::ApplySwapInterval(bool) { ++m_SwapIntervalCalls; }

CScopedFakeDevice::CScopedFakeDevice(int width, int height, CRecordingRenderer* recorder)
{
    auto device = std::make_unique<CFakeRenderDevice>(recorder);
    device->SetViewSize(width, height);
    m_Device = device.get();
    SetRenderDevice(std::move(device));
}

// Leaves no current device, rather than bringing back an earlier one.
CScopedFakeDevice::~CScopedFakeDevice() { SetRenderDevice(nullptr); }

} // namespace tarvo_test
