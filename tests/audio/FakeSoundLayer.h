#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundBackend.h"

namespace tarvo_test {

// A stand-in for the OpenAL layer under the songs and effects: it keeps the state a track
// would have and writes every call that starts, stops, loads or pauses something as a line of
// text ("play music01.ogg", "together music10_beat.ogg music10_base.ogg ...", "sample 1 0.4 1").
class CFakeSoundLayer : public ISoundBackend {
public:
    bool Open(int deviceIndex, bool streamMusic) override;
    int CreateEffectSources() override { return 0; }
    void ReleaseEffectSources() override { m_Calls.push_back("release effects"); }
    void Close() override { m_Calls.push_back("close"); }
    std::unique_ptr<ISoundTrack> MakeTrack(const CWideString& name, float volume, bool streaming) override;
    std::unique_ptr<ISoundSample> MakeSample(const wchar_t* file) override;
    int PlayTogether(TrackList tracks, float gain) override;
    void PauseTogether(TrackList tracks, bool paused) override;
    void UpdateStreams(TrackList /*tracks*/) override {}

    // Calls since the last Take, and forgets them.
    std::vector<std::string> Take();

    std::vector<std::string> m_Calls;
    bool m_OpenWorks = true;
    int m_SamplesMade = 0;
};

} // namespace tarvo_test
