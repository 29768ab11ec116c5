/*
 * Keeps the state of tracks and samples in memory and writes what is asked of them as lines into
 * one list owned by the layer. Tracks and samples refer back to the layer that made them, so it
 * must outlive them. A track has to be loaded before it plays, and its own play, stop and pause
 * requests leave no line when they change nothing. The group calls set the tracks' state directly
 * and write one line for the whole group. Tests compare the list that Take returns word for word,
 * so wording and order matter.
 */
#include "FakeSoundLayer.h"

#include <algorithm>
#include <cstdio>

#include "audio/Slew.h"
#include "audio/SoundTables.h"

namespace tarvo_test {

namespace {

std::string Num(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

std::string Line(const char* verb, const CWideString& name)
{
    std::string line = verb;
    line += name.ToUtf8();
    return line;
}

class CFakeTrack : public ISoundTrack {
public:
    CFakeTrack(CFakeSoundLayer& layer, const CWideString& name, float volume)
        : m_Layer(layer), m_Name(name), m_Volume(volume)
    {
    }
    const CWideString& GetName() const override { return m_Name; }
    void Load() override
    {
        m_Layer.m_Calls.push_back(Line("load ", m_Name));
        m_Loaded = true;
    }
    bool IsLoaded() const override { return m_Loaded; }
    bool IsPlaying() const override { return m_Playing; }
    bool IsPaused() const override { return m_Paused; }
    // A track that already plays, even a paused one, counts as success and keeps its gain; one
    // that isn't loaded gives 1. Neither writes a line.
    int Play(float gain) override
    {
        if (m_Playing)
            return 0;
        if (!m_Loaded)
            return 1;
        m_Layer.m_Calls.push_back(Line("play ", m_Name));
        Start(gain);
        return 0;
    }
    // Changes the state without writing a line, because Play and PlayTogether each write their
    // own.
    void Start(float gain)
    {
        m_Gain = gain;
        m_Playing = true;
        m_Paused = false;
    }
    int Stop() override
    {
        if (!m_Playing)
            return 1;
        m_Layer.m_Calls.push_back(Line("stop ", m_Name));
        // The loaded flag stays set, so a later start needs no second load.
        m_Playing = m_Paused = false;
        return 0;
    }
    void SetPaused(bool paused) override
    {
        if (!m_Playing || m_Paused == paused)
            return;
        std::string line = paused ? "pause " : "resume ";
        line += m_Name.ToUtf8();
        m_Layer.m_Calls.push_back(line);
        m_Paused = paused;
    }
    // The target is scaled by the track's own volume and held in 0..1. An immediate update sets
    // the gain even while paused; a gradual one moves it by rate times scale and is ignored during
    // a pause.
    void UpdateGainTarget(float target, float rate, bool immediate, float scale) override
    {
        if (m_Paused && !immediate)
            return;
        const float e = std::clamp(target * m_Volume, 0.0f, 1.0f);
        m_Gain = immediate ? e : StepToward(m_Gain, e, rate * scale);
    }
    // Takes the new pitch at once, without a glide, and refuses it while stopped. GetPitch then
    // reports 1 although m_Pitch keeps its value.
    int SetPitch(float pitch, float /*rate*/, bool /*immediate*/, float /*scale*/) override
    {
        if (!m_Playing)
            return 1;
        m_Pitch = pitch;
        return 0;
    }
    int ApplyGain(float master) override
    {
        m_Sent = master * m_Gain;
        return m_Playing ? 0 : 1;
    }
    float GetGain() const override { return m_Gain; }
    float GetPitch() const override { return m_Playing ? m_Pitch : 1.0f; }

    CFakeSoundLayer& m_Layer;
    CWideString m_Name;
    float m_Volume;
    bool m_Loaded = false;
    bool m_Playing = false;
    bool m_Paused = false;
    float m_Gain = 1.0f;
    float m_Pitch = 1.0f;
    float m_Sent = 0.0f;
};

class CFakeSample : public ISoundSample {
public:
    CFakeSample(CFakeSoundLayer& layer, int slot, bool hasData) : m_Layer(layer), m_Slot(slot), m_HasData(hasData) {}
    bool HasBuffer() const override { return m_HasData; }
    int Play(float gain, float pitch) override
    {
        if (!m_HasData)
            return 1;
        m_Layer.m_Calls.push_back("sample " + std::to_string(m_Slot) + " " + Num(gain) + " " + Num(pitch));
        return 0;
    }
    CFakeSoundLayer& m_Layer;
    int m_Slot;
    bool m_HasData;
};

} // namespace

bool CFakeSoundLayer::Open(int /*deviceIndex*/, bool /*streamMusic*/)
{
    m_Calls.push_back(m_OpenWorks ? "open" : "open failed");
    return m_OpenWorks;
}

std::unique_ptr<ISoundTrack> CFakeSoundLayer::MakeTrack(const CWideString& name, float volume, bool /*streaming*/)
{
    return std::make_unique<CFakeTrack>(*this, name, volume);
}

std::unique_ptr<ISoundSample> CFakeSoundLayer::MakeSample(const wchar_t* file)
{
    // Samples are made in slot order.
    const int slot = m_SamplesMade++ % kEffectSampleCount;
    // The running count wraps at kEffectSampleCount, so the next sound system on this layer starts
    // at slot 0 again. A null file still uses up its slot but gets a sample without data, which
    // refuses to play.
    return std::make_unique<CFakeSample>(*this, slot, file != nullptr);
}

int CFakeSoundLayer::PlayTogether(TrackList tracks, float gain)
{
    // One track alone is a plain "play", as the track's own Play would say.
    std::string line = tracks.size() == 1 ? "play" : "together";
    bool any = false;
    for (ISoundTrack* t : tracks) {
        // The cast holds because MakeTrack creates nothing but CFakeTrack.
        auto* track = static_cast<CFakeTrack*>(t);
        if (track->m_Playing || !track->m_Loaded)
            continue;
        line += ' ';
        line += track->m_Name.ToUtf8();
        track->Start(gain);
        any = true;
    }
    // Tracks already playing or not loaded are left out of the line, and if none is started there
    // is no line at all.
    if (any)
        m_Calls.push_back(line);
    return 0;
}

// Names only the tracks whose state changes, but writes the line even when there are none, so a
// needless call shows up as a bare verb.
void CFakeSoundLayer::PauseTogether(TrackList tracks, bool paused)
{
    std::string line = paused ? "pause together" : "resume together";
    for (ISoundTrack* t : tracks) {
        auto* track = static_cast<CFakeTrack*>(t);
        if (!track->m_Playing || track->m_Paused == paused)
            continue;
        line += ' ';
        line += track->m_Name.ToUtf8();
        track->m_Paused = paused;
    }
    m_Calls.push_back(line);
}

std::vector<std::string> CFakeSoundLayer::Take()
{
    std::vector<std::string> calls;
    // The swap leaves m_Calls empty, so each call is handed out once.
    calls.swap(m_Calls);
    return calls;
}

} // namespace tarvo_test
