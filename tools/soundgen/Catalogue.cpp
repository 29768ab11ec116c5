/*
 * Holds the table of sound sets and the two steps that act on a set's rendered signals. LevelSet
 * changes the signals in place, choosing by the set's kind between peak levelling and one shared
 * gain for a whole song. CheckSet only reads them and gives the first reason to refuse the set.
 * Signals, m_Files and m_Volumes are matched by index, so a render function must return its layers
 * in the table's order.
 */
#include "Catalogue.h"

#include <algorithm>
#include <cmath>

#include "Sounds.h"

namespace {

// About 0.891 of full scale; loops are brought to this peak as well as effects.
constexpr double kEffectPeakDb = -1.0;
constexpr double kSongRmsDb = -19.0;
constexpr double kSongPeakDb = -1.0;

// Drops whatever lies before the sound's first audible frame.
void TrimLeadingSilence(CSignal& signal)
{
    // The threshold is about 0.0032 of the sound's own peak, so loud and quiet sounds are cut at
    // the same point. Pure silence gives a threshold of zero, which no sample lies below, so it is
    // kept whole. Channel 0 alone decides where the cut falls.
    float threshold = signal.Peak() * DecibelsToGain(-50.0);
    int64_t first = 0;
    while (first < signal.Frames() && std::fabs(signal.Channel(0)[first]) < threshold)
        ++first;
    if (first == 0)
        return;
    CSignal trimmed(signal.Channels(), signal.Frames() - first, false);
    for (int c = 0; c < signal.Channels(); ++c)
        trimmed.AddTo(c, 0, signal.Channel(c) + first, trimmed.Frames(), 1.0f);
    signal = trimmed;
}

void LevelPeak(CSignal& signal)
{
    float peak = signal.Peak();
    if (peak > 0.0f)
        signal.Scale(DecibelsToGain(kEffectPeakDb) / peak);
}

// One gain for all layers: the full mix at the song level, no layer and no mix above the peak.
void LevelSong(std::vector<CSignal>& layers, const std::vector<float>& volumes)
{
    // Needs at least one layer, whose channels and length the mix takes over.
    CSignal mix(layers.front().Channels(), layers.front().Frames(), true);
    float loudestLayer = 0.0f;
    for (size_t i = 0; i < layers.size(); ++i) {
        mix.Mix(layers[i], i < volumes.size() ? volumes[i] : 1.0f);
        // Layers are measured before their volume is applied, because they are stored that way:
        // one played at 0.4 may peak higher in its file than in the mix.
        loudestLayer = std::max(loudestLayer, layers[i].Peak());
    }
    double rms = mix.Rms();
    float peak = std::max(mix.Peak(), loudestLayer);
    if (rms <= 0.0 || peak <= 0.0f)
        return;
    // The smaller gain wins. A mix with an RMS of 0.2 asks for 0.112 / 0.2 = 0.56; if its peak is
    // 2.0, the limit is 0.891 / 2.0 = 0.45, and the song stays below the target level.
    float gain = std::min(static_cast<float>(DecibelsToGain(kSongRmsDb) / rms), DecibelsToGain(kSongPeakDb) / peak);
    for (CSignal& layer : layers)
        layer.Scale(gain);
}

// A loop closes when its signal bends no more where its end meets its start than it does on
// either side of that point: a step or a kink there would be heard as a click every time round.
bool ClosesOnItself(const CSignal& signal)
{
    constexpr int64_t kAround = 64;
    int64_t n = signal.Frames();
    for (int c = 0; c < signal.Channels(); ++c) {
        const float* x = signal.Channel(c);
        // Wraps on both sides, so at(-1) is the last frame and at(n) the first.
        auto at = [&](int64_t i) { return x[((i % n) + n) % n]; };
        // The second difference: zero on a straight slope, large at a step or a corner.
        auto bend = [&](int64_t i) { return std::fabs(at(i + 1) - 2.0f * at(i) + at(i - 1)); };
        float around = 0.0f;
        for (int64_t i = 1; i <= kAround; ++i)
            around = std::max({around, bend(i), bend(n - 1 - i)});
        // Only bend(0) and bend(n - 1) reach across the seam. If the frames around it bend by
        // 0.001 at most, the limit is 0.00151 and a step of 0.1 fails. The small constant lets
        // silence pass.
        if (std::max(bend(0), bend(n - 1)) > 1.5f * around + 1e-5f)
            return false;
    }
    return true;
}

} // namespace

// The table is built on the first call, and later calls return the same one. An empty volume list
// means full volume in LevelSong.
const std::vector<SSoundSet>& SoundSets()
{
    static const std::vector<SSoundSet> sets = {
        {{"music10_beat.ogg", "music10_base.ogg", "music10_tones.ogg", "music10_zonepulse.ogg", "music10_wavewash.ogg",
          "music10_static.ogg"},
         ESoundKind::kSong,
         RenderSong10,
         {0.4f, 1.0f, 0.85f, 1.0f, 0.9f, 0.8f},
         660},
        {{"music11_layer1.ogg", "music11_layer2.ogg"}, ESoundKind::kSong, RenderSong11, {1.0f, 1.0f}, 240},
        {{"music07.ogg"}, ESoundKind::kSong, RenderSong7, {}, 125},
        {{"music06.ogg"}, ESoundKind::kSong, RenderSong6, {}, 120},
        {{"music08.ogg"}, ESoundKind::kSong, RenderSong8, {}, 120},
        {{"music03.ogg"}, ESoundKind::kSong, RenderSong3, {}, 116},
        {{"music09.ogg"}, ESoundKind::kSong, RenderSong9, {}, 115},
        {{"music05.ogg"}, ESoundKind::kSong, RenderSong5, {}, 110},
        {{"music01.ogg"}, ESoundKind::kSong, RenderSong1, {}, 107},
        {{"music04.ogg"}, ESoundKind::kSong, RenderSong4, {}, 103},
        {{"music02.ogg"}, ESoundKind::kSong, RenderSong2, {}, 96},
        {{"ConsumedPart.ogg"}, ESoundKind::kLoop, RenderConsumedPart, {}, 4},
        {{"ConsumeShort.ogg"}, ESoundKind::kLoop, RenderConsumeShort, {}, 4},
        {{"ConsumePart.ogg"}, ESoundKind::kLoop, RenderConsumePart, {}, 2},
        {{"Start.ogg"}, ESoundKind::kEffect, RenderStart, {}, 3},
        {{"AttractorAbsorb.ogg"}, ESoundKind::kEffect, RenderAttractorAbsorb, {}, 2},
        {{"LifeormTerminated.ogg"}, ESoundKind::kEffect, RenderLifeformTerminated, {}, 2},
        {{"WallBounce.ogg"}, ESoundKind::kEffect, RenderWallBounce, {}, 1},
        {{"MoteAbsorb1.ogg"}, ESoundKind::kEffect, RenderMoteAbsorb1, {}, 1},
        {{"MoteAbsorb2.ogg"}, ESoundKind::kEffect, RenderMoteAbsorb2, {}, 1},
        {{"MoteAbsorb3.ogg"}, ESoundKind::kEffect, RenderMoteAbsorb3, {}, 1},
        {{"MoteAbsorb4.ogg"}, ESoundKind::kEffect, RenderMoteAbsorb4, {}, 1},
    };
    return sets;
}

void LevelSet(const SSoundSet& set, std::vector<CSignal>& signals)
{
    switch (set.m_Kind) {
    case ESoundKind::kEffect:
        for (CSignal& s : signals) {
            TrimLeadingSilence(s);
            LevelPeak(s);
        }
        break;
    // Loops are not trimmed, since that would change their length and move the seam.
    case ESoundKind::kLoop:
        for (CSignal& s : signals)
            LevelPeak(s);
        break;
    case ESoundKind::kSong:
        LevelSong(signals, set.m_Volumes);
        break;
    }
}

// The caller must pass an empty problem: the loop takes any text in it as a failure.
bool CheckSet(const SSoundSet& set, const std::vector<CSignal>& signals, std::string& problem)
{
    if (signals.size() != set.m_Files.size()) {
        problem =
            "made " + std::to_string(signals.size()) + " sounds for " + std::to_string(set.m_Files.size()) + " files";
        return false;
    }
    for (size_t i = 0; i < signals.size(); ++i) {
        const CSignal& s = signals[i];
        const std::string& name = set.m_Files[i];
        int channels = set.m_Kind == ESoundKind::kSong ? 2 : 1;
        double seconds = FramesToSeconds(s.Frames());
        // The chain stops at the first fault of a signal. Effects are held to their channel count
        // alone, while a song's layers must match the first one to the frame.
        if (s.Channels() != channels)
            problem = name + " has " + std::to_string(s.Channels()) + " channels";
        else if (set.m_Kind != ESoundKind::kEffect && !ClosesOnItself(s))
            problem = name + " does not join its end to its start";
        else if (set.m_Kind == ESoundKind::kSong && (seconds < 60.0 || seconds > 180.0))
            problem = name + " lasts " + std::to_string(seconds) + " s";
        else if (s.Frames() != signals[0].Frames() && set.m_Kind == ESoundKind::kSong)
            problem = name + " is not as long as " + set.m_Files[0];
        if (!problem.empty())
            return false;
    }
    return true;
}
