/*
 * Opens an OpenAL device, shares out its sources and plays effect buffers on them. Opening tries
 * candidates in order, probes how many sources the device can make, then reserves streaming slots;
 * the effect pool is made later from what is left. All of it sits in the one state returned by
 * GetOpenAL, where a non-null m_Device means open. Shutdown goes through effect sources, slots,
 * context and device in that order. Errors are read through CheckAL, which clears them, so a check
 * covers the calls since the one before.
 */
#include "audio/OpenALDevice.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cstring>

#include "audio/OpenALState.h"
#include "core/Log.h"

namespace {

// The software mixer of the old sound interface: preferred when the player asked for nothing.
constexpr const wchar_t* kSoftwareDeviceMark = L"OSS Software";

CWideString WideName(const std::string& name) { return NarrowToWideString(name, kConvertUser); }

// Takes a null context or a null device. The context is made non-current and destroyed before the
// device, because alcCloseDevice refuses a device that still has contexts.
void CloseDevice(ALCdevice* device, ALCcontext* context)
{
    if (context) {
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device)
        alcCloseDevice(device);
}

// How many sources the device will make: made one by one until it refuses or 256 exist.
int ProbeSources()
{
    std::array<ALuint, kMaxProbeSources> sources{};
    int count = 0;
    // Drops any older error, which would otherwise look like a refusal of the first source and
    // give a limit of 0.
    CheckAL();
    while (count < kMaxProbeSources) {
        alGenSources(1, &sources[static_cast<size_t>(count)]);
        if (CheckAL() != AL_NO_ERROR)
            break;
        ++count;
    }
    if (count > 0) {
        alDeleteSources(count, sources.data());
        // alDeleteSources deletes nothing when it fails on one name, so after an error each source
        // is deleted by itself.
        if (CheckAL() != AL_NO_ERROR) {
            for (int i = 0; i < count; ++i)
                alDeleteSources(1, &sources[static_cast<size_t>(i)]);
            CheckAL();
        }
    }
    return count;
}

// The device and its current context become the process's; the source limit is probed.
void TakeDevice(ALCdevice* device, ALCcontext* context)
{
    OpenALState& al = GetOpenAL();
    al.m_Device = device;
    al.m_Context = context;
    al.m_MaxSources = ProbeSources();
    LogPrint(L"Device supports maximum %d sources\n", al.m_MaxSources);
}

bool TryDevice(int pass, int index, const COpenALDeviceList& list)
{
    // Passes without a candidate arrive as -1 and end here, as does a player's index past the end
    // of the list.
    if (index < 0 || index >= static_cast<int>(list.m_Names.size())) {
        LogPrint(L"Pass %i: no valid device was specified (%i)", pass, index);
        return false;
    }
    const std::string& name = list.m_Names[static_cast<size_t>(index)];
    LogPrint(L"Pass %i: attempting device %i: \"%ls\"...", pass, index, WideName(name).CStr());
    ALCdevice* device = alcOpenDevice(name.c_str());
    if (!device) {
        LogPrint(L"Failed to open device");
        return false;
    }
    LogPrint(L"Creating OpenAL context");
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        LogPrint(L"Failed to create context. Closing device.");
        CloseDevice(device, nullptr);
        return false;
    }
    const ALCchar* opened = alcGetString(device, ALC_DEVICE_SPECIFIER);
    LogPrint(L"Opened device \"%ls\"", WideName(opened ? opened : "").CStr());
    if (!alcMakeContextCurrent(context)) {
        LogPrint(L"alcMakeContextCurrent failed");
        CloseDevice(device, context);
        return false;
    }
    TakeDevice(device, context);
    return true;
}

bool OpenDevice(int preferred)
{
    GetOpenAL().m_MaxSources = 0;
    LogPrint(L"Getting OpenAL device list");
    COpenALDeviceList list;
    list.Enumerate();
    if (list.m_Names.empty()) {
        LogPrint(L"Found no devices");
        return false;
    }
    std::vector<CWideString> lines;
    const std::array<int, 3> passes = PlanDevicePasses(list, preferred, lines);
    LogPrint(L"Found %d devices:", static_cast<int>(list.m_Names.size()));
    for (const CWideString& line : lines)
        LogPrint(L"%ls", line.CStr());
    // Stops at the first device that opens; an index present in two passes is tried again if it
    // failed the first time.
    for (int pass = 0; pass < 3; ++pass)
        if (TryDevice(pass + 1, passes[static_cast<size_t>(pass)], list))
            return true;
    return false;
}

bool CreateStreamSlots()
{
    OpenALState& al = GetOpenAL();
    for (int i = 0; i < kStreamSlots; ++i) {
        StreamSlot& slot = al.m_Slots[static_cast<size_t>(i)];
        slot = StreamSlot{};
        CheckAL();
        alGenSources(1, &slot.m_Source);
        int error = CheckAL();
        if (error == AL_NO_ERROR) {
            alGenBuffers(kStreamBuffersPerSlot, slot.m_Buffers.data());
            error = CheckAL();
            if (error != AL_NO_ERROR) {
                alDeleteSources(1, &slot.m_Source);
                CheckAL();
            }
        }
        if (error != AL_NO_ERROR) {
            LogWarning(L"Error generating OpenAL streaming sources: err = %d", error);
            return false;
        }
        slot.ResetQueue();
        slot.m_Free = true;
        // Counted once source and buffers both exist, so a shutdown after a failure deletes whole
        // slots; the half-made one has already given up its source above.
        ++al.m_StreamSlotCount;
        ++al.m_SourcesInUse;
    }
    return true;
}

void DeleteSource(ALuint source)
{
    // Stop first, then detach: a playing source refuses a change of buffer, and a buffer still
    // attached to a source can't be deleted.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    const int error = CheckAL();
    if (error != AL_NO_ERROR)
        LogWarning(L"error (%d) deleting source %u", error, source);
}

} // namespace

void COpenALDeviceList::Enumerate()
{
    m_Names.clear();
    m_Names.reserve(10);
    // Stays 0, the first device, when the default name is missing or matches no listed one.
    m_DefaultIndex = 0;
    if (!alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        LogError(L"Cannot enumerate OpenAL devices");
        return;
    }
    const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    const ALCchar* defaultName = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    // The names come as one block, each ended by a zero and the block by an empty string: with
    // names A and B, p goes to A, then B, then the empty string that stops the loop.
    for (const ALCchar* p = names; p && *p; p += std::strlen(p) + 1) {
        if (defaultName && std::strcmp(defaultName, p) == 0)
            m_DefaultIndex = static_cast<int>(m_Names.size());
        m_Names.emplace_back(p);
    }
}

std::array<int, 3> PlanDevicePasses(const COpenALDeviceList& list, int preferred, std::vector<CWideString>& lines)
{
    int software = -1;
    lines.clear();
    for (int i = 0; i < static_cast<int>(list.m_Names.size()); ++i) {
        const CWideString name = WideName(list.m_Names[static_cast<size_t>(i)]);
        const bool isSoftware = name.Contains(kSoftwareDeviceMark);
        if (isSoftware)
            software = i;
        CWideString line;
        line.Format(L"  Device %d: %ls", i, name.CStr());
        if (i == preferred)
            line.Append(L" (1: USER-SPECIFIED)");
        if (isSoftware)
            line.Append(L" (2: TARVO DEFAULT)");
        if (i == list.m_DefaultIndex)
            line.Append(L" (3: OPENAL DEFAULT)");
        lines.push_back(line);
    }
    // With two devices, the second one matching the mark, preferred -1 and default 0, this gives
    // {-1, 1, 0}: pass 1 finds no candidate, pass 2 tries device 1 and pass 3 device 0.
    return {preferred, software, list.m_DefaultIndex};
}

namespace {

// What every start does once a device is open and current.
bool SetUpOpenDevice(bool streamMusic)
{
    OpenALState& al = GetOpenAL();
    // Reset before the slots are made, as CreateStreamSlots counts up from these values and
    // ShutdownOpenAL walks back by them.
    al.m_EffectSourcesReady = false;
    al.m_StreamSlotCount = 0;
    al.m_EffectSourceCount = 0;
    al.m_SourcesInUse = 0;
    LogPrint(L"%ls music", streamMusic ? L"Streaming" : L"Not streaming");
    if (streamMusic && !CreateStreamSlots()) {
        // Nothing of the device may outlive a failed start.
        ShutdownOpenAL();
        LogWarning(L"Failed to initialize OpenAL");
        return false;
    }
    return true;
}

} // namespace

bool InitOpenAL(int deviceIndex, bool streamMusic)
{
    LogPrint(L"Initializing OpenAL");
    if (GetOpenAL().m_Device) {
        LogWarning(L"OpenAL is already initialized");
        return false;
    }
    if (!OpenDevice(deviceIndex)) {
        LogWarning(L"Failed to initialize OpenAL");
        return false;
    }
    return SetUpOpenDevice(streamMusic);
}

bool InitOpenALLoopback(int rate, bool streamMusic)
{
    if (GetOpenAL().m_Device || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device)
        return false;
    // Pairs ended by a 0. Stereo floats have to match the layout of the buffer handed to
    // RenderLoopback.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        CloseDevice(device, context);
        return false;
    }
    TakeDevice(device, context);
    return SetUpOpenDevice(streamMusic);
}

void RenderLoopback(float* out, int frames)
{
    // Looked up once, on the first call, and kept. With no such function or no open device, out is
    // left as it was.
    static const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (render && GetOpenAL().m_Device)
        render(GetOpenAL().m_Device, out, frames);
}

int CreateEffectSources()
{
    OpenALState& al = GetOpenAL();
    if (!al.m_Device)
        return AL_INVALID_OPERATION;
    // A limit of 256 with 6 sources in use leaves 250, cut to 28; a limit of 32 leaves 26; a limit
    // of 6 leaves 0, an empty pool that still counts as ready and makes PlayBuffer answer
    // kPlayBufferAllBusy.
    const int n = std::clamp(al.m_MaxSources - al.m_SourcesInUse, 0, kMaxEffectSources);
    CheckAL();
    if (n > 0)
        alGenSources(n, al.m_EffectSources.data());
    const int error = CheckAL();
    if (error != AL_NO_ERROR) {
        LogWarning(L"Error generating OpenAL sources: err = %d", error);
        return error;
    }
    al.m_EffectSourceCount = n;
    al.m_EffectSourcesReady = true;
    return error;
}

void ReleaseEffectSources()
{
    OpenALState& al = GetOpenAL();
    if (!al.m_EffectSourcesReady)
        return;
    for (int i = 0; i < al.m_EffectSourceCount; ++i)
        DeleteSource(al.m_EffectSources[static_cast<size_t>(i)]);
    al.m_EffectSourceCount = 0;
    al.m_EffectSourcesReady = false;
}

int ShutdownOpenAL()
{
    OpenALState& al = GetOpenAL();
    if (!al.m_Device)
        return AL_NO_ERROR;
    ReleaseEffectSources();
    // From the last slot to the first: with 6 made, the index runs from 5 to 0. The count drops
    // before the slot is used, so it is also the slot's index in the warning.
    while (al.m_StreamSlotCount > 0) {
        StreamSlot& slot = al.m_Slots[static_cast<size_t>(--al.m_StreamSlotCount)];
        DeleteSource(slot.m_Source);
        alDeleteBuffers(kStreamBuffersPerSlot, slot.m_Buffers.data());
        const int error = CheckAL();
        if (error != AL_NO_ERROR)
            LogWarning(L"error (%d) deleting the buffers of streaming slot %d", error, al.m_StreamSlotCount);
        slot = StreamSlot{};
    }
    // Has to be read before the context goes, since alGetError needs a current one.
    const int error = CheckAL();
    CloseDevice(al.m_Device, al.m_Context);
    al.m_Device = nullptr;
    al.m_Context = nullptr;
    al.m_SourcesInUse = 0;
    al.m_MaxSources = 0;
    return error;
}

bool IsOpenALOpen() { return GetOpenAL().m_Device != nullptr; }

// Finds a free pool source, loads the buffer and settings into it and starts it. Failing to attach
// the buffer ends the call; a failure of gain, pitch or looping is logged and the sound is still
// started, so the result is then that of alSourcePlay.
int PlayBuffer(ALuint buffer, float gain, float pitch, bool loop)
{
    if (buffer == 0)
        return kPlayBufferNoBuffer;
    // Written as a negation so that a NaN gain also counts as silent.
    if (!(gain > 0.0f))
        return AL_NO_ERROR;
    gain = std::min(gain, 1.0f);
    OpenALState& al = GetOpenAL();
    ALuint source = 0;
    for (int i = 0; i < al.m_EffectSourceCount && source == 0; ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(al.m_EffectSources[static_cast<size_t>(i)], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            source = al.m_EffectSources[static_cast<size_t>(i)];
    }
    CheckAL();
    if (source == 0)
        return kPlayBufferAllBusy;
    alSourceStop(source); // a paused source counts as free: rewind it
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    int error = CheckAL();
    if (error != AL_NO_ERROR) {
        LogWarning(L"PlayBuffer: can't attach bufer to source: %d", error);
        return error;
    }
    alSourcef(source, AL_GAIN, gain);
    if ((error = CheckAL()) != AL_NO_ERROR)
        LogWarning(L"PlayBuffer: can't set volume to %f (%d)", static_cast<double>(gain), error);
    // Pitch, like gain and looping, stays on a source from the sound before, so it is set on every
    // play.
    alSourcef(source, AL_PITCH, pitch);
    if ((error = CheckAL()) != AL_NO_ERROR)
        LogWarning(L"error (%d): setting pitch to %f", error, static_cast<double>(pitch));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if ((error = CheckAL()) != AL_NO_ERROR)
        LogWarning(L"error (%d): setting looping", error);
    alSourcePlay(source);
    if ((error = CheckAL()) != AL_NO_ERROR)
        LogWarning(L"error playing source: %d", error);
    return error;
}

int64_t GetDeviceFrame()
{
    OpenALState& al = GetOpenAL();
    if (!al.m_Device || !alcIsExtensionPresent(al.m_Device, "ALC_SOFT_device_clock"))
        return -1;
    auto get64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(al.m_Device, "alcGetInteger64vSOFT"));
    if (!get64)
        return -1;
    ALCint64SOFT nanoseconds = 0;
    get64(al.m_Device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    ALCint rate = 0;
    alcGetIntegerv(al.m_Device, ALC_FREQUENCY, 1, &rate);
    // Nanoseconds to frames: 2.5 s at 48000 Hz is 2,500,000,000 x 48000 / 1e9 = 120,000. The
    // product is taken in long double because in signed 64-bit integers it would overflow after
    // about 53 hours at that rate.
    return static_cast<int64_t>(static_cast<long double>(nanoseconds) * rate / 1e9L);
}
