/*
 * Turns short texts of scale degrees into notes and chords, timed in beats and pitched in
 * semitones from the tonic. ParseMelody yields notes directly; ParseProgression yields chords,
 * which ChordPattern plays from their own tones, while LeadVoices first spreads them over a fixed
 * number of voices for ChordPart and Arpeggio. Other functions then copy, join, move or colour the
 * note lists. Text that can't be read goes to ReportScoreError, after which the bad piece is
 * skipped or the list ends early. Random choices come from a seed the caller gives, so a part can
 * be made again exactly.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Random.h"
#include "ScoreErrors.h"
#include "Signal.h"

namespace {

// Semitones above the tonic for the seven degrees, degree 1 at index 0. The return after the
// switch serves a value outside the enumeration.
constexpr std::array<int, 7> ModeSteps(EMode mode)
{
    switch (mode) {
    case EMode::kMajor:
        return {0, 2, 4, 5, 7, 9, 11};
    case EMode::kDorian:
        return {0, 2, 3, 5, 7, 9, 10};
    case EMode::kPhrygian:
        return {0, 1, 3, 5, 7, 8, 10};
    case EMode::kLydian:
        return {0, 2, 4, 6, 7, 9, 11};
    case EMode::kMixolydian:
        return {0, 2, 4, 5, 7, 9, 10};
    case EMode::kMinor:
        return {0, 2, 3, 5, 7, 8, 10};
    case EMode::kHarmonicMinor:
        return {0, 2, 3, 5, 7, 8, 11};
    }
    return {0, 2, 4, 5, 7, 9, 11};
}

std::vector<std::string> Tokens(const char* text)
{
    // A bar line is dropped only when it stands alone between spaces; in "|5" it stays part of the
    // token and the note is refused.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        if (token != "|")
            out.push_back(token);
    return out;
}

// One degree with its marks: "3b+", "5", "r".
struct SDegree {
    bool m_Rest = false;
    int m_Degree = 1;
    int m_Shift = 0; // semitones from accidentals and octave marks
    bool m_Accent = false;
};

// Reads a number or "r", then any run of marks, which add up: "3b+" is degree 3 with a shift of -1
// + 12 = 11. A minus before the number belongs to the number, while one after it lowers by an
// octave.
bool ReadDegree(const std::string& text, SDegree& out)
{
    size_t i = 0;
    if (text.empty())
        return false;
    if (text[0] == 'r') {
        out.m_Rest = true;
        i = 1;
    } else {
        char* end = nullptr;
        long value = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str())
            return false;
        out.m_Degree = static_cast<int>(value);
        i = static_cast<size_t>(end - text.c_str());
    }
    for (; i < text.size(); ++i) {
        switch (text[i]) {
        case '#':
            out.m_Shift += 1;
            break;
        case 'b':
            out.m_Shift -= 1;
            break;
        case '+':
            out.m_Shift += 12;
            break;
        case '-':
            out.m_Shift -= 12;
            break;
        case '>':
            out.m_Accent = true;
            break;
        default:
            return false;
        }
    }
    return true;
}

// Splits "degree:length" into its parts; a missing length stays as it was.
bool ReadTimed(const std::string& token, std::string& head, double& length)
{
    // With no colon the head is the whole token. `length` is the caller's variable, so it carries
    // over: "1:2 3 5:1" gives lengths 2, 2 and 1.
    size_t colon = token.find(':');
    head = token.substr(0, colon);
    if (colon == std::string::npos)
        return true;
    char* end = nullptr;
    std::string tail = token.substr(colon + 1);
    double value = std::strtod(tail.c_str(), &end);
    // A refused length leaves the caller's value untouched, as it is stored only after this test.
    if (end == tail.c_str() || value <= 0.0)
        return false;
    length = value;
    return true;
}

struct SCandidateScore {
    double m_Cost;
    std::vector<int> m_Voicing;
};

// Lower is better. After an earlier chord the cost starts as the semitones all voices move
// together, so both voicings must have the same size. For a first chord it is the distance from
// evenly spaced places in the range: four voices between 0 and 20 aim at 4, 8, 12 and 16.
double VoicingCost(const std::vector<int>& voicing, const std::vector<int>* previous, const SChord& chord, int low,
                   int high)
{
    double cost = 0.0;
    size_t n = voicing.size();
    for (size_t i = 0; i < n; ++i) {
        if (previous) {
            cost += std::abs(voicing[i] - (*previous)[i]);
        } else {
            double centre = low + (high - low) * (static_cast<double>(i) + 1.0) / (static_cast<double>(n) + 1.0);
            cost += std::fabs(voicing[i] - centre);
        }
        if (i + 1 < n) {
            int gap = voicing[i + 1] - voicing[i];
            if (gap < 2)
                cost += 3.0;
            else if (gap == 2)
                cost += 0.5;
        }
    }
    // Close intervals deep down are mud.
    if (n >= 2 && voicing[0] < low + 5 && voicing[1] - voicing[0] < 5)
        cost += 2.0;
    // A missing tone costs 4, but only 1 if it is the first one listed, and a doubled tone costs
    // 1. The added 12 is there because % keeps the sign: -3 becomes 9, not -3.
    for (size_t t = 0; t < chord.m_Tones.size(); ++t) {
        int pc = ((chord.m_Tones[t] % 12) + 12) % 12;
        int count = 0;
        for (int v : voicing)
            count += (((v % 12) + 12) % 12) == pc ? 1 : 0;
        if (count == 0)
            cost += t == 0 ? 1.0 : 4.0;
        else if (count > 1)
            cost += 1.0;
    }
    return cost;
}

// Tries every choice of distinct pitches from the chord within low..high and keeps the cheapest.
// Candidates are gathered upwards and each pitch once, so a voicing runs from low to high with no
// two voices on one pitch.
std::vector<int> BestVoicing(const SChord& chord, const std::vector<int>* previous, int voices, int low, int high)
{
    std::vector<int> candidates;
    for (int p = low; p <= high; ++p)
        for (int tone : chord.m_Tones)
            if ((((p - tone) % 12) + 12) % 12 == 0) {
                candidates.push_back(p);
                break;
            }
    std::vector<int> best;
    double bestCost = 1e30;
    int k = static_cast<int>(candidates.size());
    if (k < voices) {
        ReportScoreError("a chord has too few tones in the voices' range");
        return std::vector<int>(static_cast<size_t>(voices), low);
    }
    // Every choice of `voices` candidates, lowest first.
    std::vector<int> pick(static_cast<size_t>(voices));
    for (int i = 0; i < voices; ++i)
        pick[static_cast<size_t>(i)] = i;
    std::vector<int> voicing(static_cast<size_t>(voices));
    for (;;) {
        for (int i = 0; i < voices; ++i)
            voicing[static_cast<size_t>(i)] = candidates[static_cast<size_t>(pick[static_cast<size_t>(i)])];
        double cost = VoicingCost(voicing, previous, chord, low, high);
        // Strictly less, so among equal costs the first one tried wins and the result is
        // repeatable.
        if (cost < bestCost) {
            bestCost = cost;
            best = voicing;
        }
        // Steps to the next choice like a counter: find the last place not yet at its highest
        // value, raise it and restart those after it just above. With 5 candidates and 3 voices it
        // goes 012, 013, 014, 023 and so on to 234.
        int i = voices - 1;
        while (i >= 0 && pick[static_cast<size_t>(i)] == k - voices + i)
            --i;
        if (i < 0)
            break;
        ++pick[static_cast<size_t>(i)];
        for (int j = i + 1; j < voices; ++j)
            pick[static_cast<size_t>(j)] = pick[static_cast<size_t>(j - 1)] + 1;
    }
    return best;
}

} // namespace

CKey::CKey(double tonicHz, EMode mode) : m_TonicHz(tonicHz), m_Steps(ModeSteps(mode)) {}

double CKey::Hz(double semitone) const { return m_TonicHz * std::pow(2.0, semitone / 12.0); }

// Degrees may run past the scale either way: 8 is the tonic an octave up. Integer division rounds
// towards zero, so degrees below 1 need their own formula to round down. In major, degree 0 has d
// = -1, octave -1 and index 6, giving 11 - 12 = -1, the seventh just under the tonic.
int CKey::Semitone(int degree) const
{
    int d = degree - 1;
    int octave = d >= 0 ? d / 7 : -((6 - d) / 7);
    int index = d - 7 * octave;
    return m_Steps[static_cast<size_t>(index)] + 12 * octave;
}

// A beat is rounded to whole frames once, here, so whole beats fall on exact multiples and no
// drift builds up along the song.
SGrid SGrid::FromTempo(double bpm, int beatsPerBar, int bars)
{
    return {static_cast<int64_t>(std::llround(60.0 * kSampleRate / bpm)), beatsPerBar, bars};
}

int64_t SGrid::FrameAt(double beat) const
{
    return static_cast<int64_t>(std::llround(beat * static_cast<double>(m_BeatFrames)));
}

// Each note starts where the last one ended, and a rest only moves the time on. From beat 0, "1:2
// r 5>:1" puts degree 1 at beat 0 for 2 beats and an accented 5 at beat 4 for 1. An unreadable
// token takes no time, so what follows it moves earlier.
NoteList ParseMelody(const CKey& key, const char* text, double startBeat, float velocity)
{
    NoteList notes;
    double beat = startBeat;
    double length = 1.0;
    for (const std::string& token : Tokens(text)) {
        std::string head;
        SDegree degree;
        if (!ReadTimed(token, head, length) || !ReadDegree(head, degree)) {
            ReportScoreError("cannot read the note \"" + token + "\"");
            continue;
        }
        if (!degree.m_Rest) {
            double semitone = key.Semitone(degree.m_Degree) + degree.m_Shift;
            notes.push_back({beat, length, semitone, velocity * (degree.m_Accent ? 1.25f : 1.0f), 0.0f});
        }
        beat += length;
    }
    return notes;
}

// Lengths are in bars here, not beats: in a major key with 4 beats to the bar, "1.3.5:2" is the
// tones 0, 4, 7 for 8 beats. A bad tone is left out and the chord keeps the others.
Progression ParseProgression(const CKey& key, const SGrid& grid, const char* text)
{
    Progression chords;
    double beat = 0.0;
    double bars = 1.0;
    for (const std::string& token : Tokens(text)) {
        std::string head;
        if (!ReadTimed(token, head, bars)) {
            ReportScoreError("cannot read the chord \"" + token + "\"");
            continue;
        }
        SChord chord{beat, bars * grid.m_BeatsPerBar, {}};
        std::istringstream parts(head);
        std::string part;
        while (std::getline(parts, part, '.')) {
            SDegree degree;
            if (!ReadDegree(part, degree) || degree.m_Rest) {
                ReportScoreError("cannot read the chord \"" + token + "\"");
                continue;
            }
            chord.m_Tones.push_back(key.Semitone(degree.m_Degree) + degree.m_Shift);
        }
        // A chord with no tones is not stored, since ChordPattern takes its first tone and divides
        // by their number, but its time still passes.
        if (!chord.m_Tones.empty())
            chords.push_back(chord);
        beat += chord.m_Beats;
    }
    return chords;
}

// Goes round the progression up to six times, each chord voiced to follow the one before. From the
// second round the first chord follows the last, so the parts also lead smoothly across the loop's
// seam. It stops early once a round repeats the one before.
std::vector<std::vector<int>> LeadVoices(const Progression& chords, int voices, int low, int high)
{
    std::vector<std::vector<int>> pass;
    std::vector<std::vector<int>> last;
    const std::vector<int>* previous = nullptr;
    std::vector<int> carried;
    for (int round = 0; round < 6; ++round) {
        pass.clear();
        for (const SChord& chord : chords) {
            pass.push_back(BestVoicing(chord, previous, voices, low, high));
            // A copy, because `pass` may move its elements as it grows and is cleared each round,
            // which would leave a pointer into it dangling.
            carried = pass.back();
            previous = &carried;
        }
        if (pass == last)
            break;
        last = pass;
    }
    return pass;
}

// Needs one voicing per chord. A tone that a voice keeps into the next chord is held, not struck
// again: over two chords of 4 beats it becomes one note of 8. Voices are the outer loop so that
// the last note added belongs to the same voice; the result is therefore ordered by voice, not by
// time.
NoteList ChordPart(const Progression& chords, const std::vector<std::vector<int>>& voicings, float velocity)
{
    NoteList notes;
    if (chords.empty())
        return notes;
    size_t voices = voicings.front().size();
    for (size_t v = 0; v < voices; ++v) {
        for (size_t c = 0; c < chords.size(); ++c) {
            int tone = voicings[c][v];
            if (c > 0 && voicings[c - 1][v] == tone) {
                notes.back().m_Beats += chords[c].m_Beats;
                continue;
            }
            notes.push_back({chords[c].m_Beat, chords[c].m_Beats, static_cast<double>(tone), velocity, 0.0f});
        }
    }
    return notes;
}

// The pattern starts afresh on each chord, as does its length of 1. Numbers pick the chord's tones
// from 0, wrapping past the last, and each is placed within the octave above the bass. For tones
// 7, 11, 14 at octave 0, steps 0, 1, 2 give 7, 11, 14.
NoteList ChordPattern(const Progression& chords, const char* pattern, int octave, float velocity)
{
    NoteList notes;
    std::vector<std::string> tokens = Tokens(pattern);
    if (tokens.empty())
        return notes;
    for (const SChord& chord : chords) {
        double beat = chord.m_Beat;
        double end = chord.m_Beat + chord.m_Beats;
        double length = 1.0;
        // The small margin keeps rounding in the summed lengths from adding a sliver of a step at
        // the chord's end.
        for (size_t i = 0; beat < end - 1e-9; ++i) {
            const std::string& token = tokens[i % tokens.size()];
            std::string head;
            SDegree index;
            if (!ReadTimed(token, head, length) || !ReadDegree(head, index)) {
                ReportScoreError("cannot read the pattern step \"" + token + "\"");
                // Skipping the step instead would not move the beat, and a pattern with no
                // readable step would never end.
                return notes;
            }
            // A step that runs over the chord's end is cut there.
            double held = std::min(length, end - beat);
            if (!index.m_Rest) {
                // The bass is taken in the octave above the tonic whatever octave the chord names.
                int bass = ((chord.m_Tones[0] % 12) + 12) % 12;
                size_t which = static_cast<size_t>(index.m_Degree) % chord.m_Tones.size();
                int above = (((chord.m_Tones[which] - bass) % 12) + 12) % 12;
                double semitone = bass + above + index.m_Shift + 12 * octave;
                notes.push_back({beat, held, semitone, velocity * (index.m_Accent ? 1.25f : 1.0f), 0.0f});
            }
            beat += length;
        }
    }
    return notes;
}

// Here the pattern runs on across chord changes, and its steps take no lengths: each lasts `step`,
// which must be above zero, while the note sounds for `gate`. Numbers past the voicing climb by
// octaves: with four voices, 5 is voice 1 an octave up.
NoteList Arpeggio(const Progression& chords, const std::vector<std::vector<int>>& voicings, const char* pattern,
                  double step, double gate, float velocity)
{
    NoteList notes;
    std::vector<std::string> tokens = Tokens(pattern);
    if (tokens.empty() || chords.empty())
        return notes;
    double end = chords.back().m_Beat + chords.back().m_Beats;
    size_t c = 0;
    size_t i = 0;
    for (double beat = 0.0; beat < end - 1e-9; beat += step, ++i) {
        // The chord index moves only forward, so the chords must be in order of time.
        while (c + 1 < chords.size() && chords[c + 1].m_Beat <= beat + 1e-9)
            ++c;
        SDegree index;
        if (!ReadDegree(tokens[i % tokens.size()], index)) {
            ReportScoreError("cannot read the arpeggio step \"" + tokens[i % tokens.size()] + "\"");
            return notes;
        }
        if (index.m_Rest)
            continue;
        const std::vector<int>& voicing = voicings[c];
        size_t which = static_cast<size_t>(index.m_Degree) % voicing.size();
        int wraps = index.m_Degree / static_cast<int>(voicing.size());
        double semitone = voicing[which] + 12 * wraps + index.m_Shift;
        notes.push_back({beat, gate, semitone, velocity * (index.m_Accent ? 1.25f : 1.0f), 0.0f});
    }
    return notes;
}

NoteList Repeat(const NoteList& part, double every, int times)
{
    NoteList out;
    for (int t = 0; t < times; ++t)
        for (SNote n : part) {
            n.m_Beat += every * t;
            out.push_back(n);
        }
    return out;
}

NoteList Join(std::initializer_list<NoteList> parts)
{
    NoteList out;
    for (const NoteList& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void Shift(NoteList& part, double beats, double semitones)
{
    for (SNote& n : part) {
        n.m_Beat += beats;
        n.m_Semitone += semitones;
    }
}

void Velocities(NoteList& part, const std::function<float(const SNote&)>& gain)
{
    for (SNote& n : part)
        n.m_Velocity *= gain(n);
}

void Pans(NoteList& part, const std::function<float(const SNote&)>& pan)
{
    for (SNote& n : part)
        n.m_Pan = pan(n);
}

// `beats` and `velocity` are the widest deviations: 0.1 scales a velocity by 0.9 to 1.1. A note at
// beat 0 may land slightly before it.
void Humanize(NoteList& part, uint64_t seed, double beats, float velocity)
{
    CRandom rng(seed);
    for (SNote& n : part) {
        n.m_Beat += beats * rng.Noise();
        n.m_Velocity *= 1.0f + velocity * rng.Noise();
    }
}

// A chord owns its start but not its end, so at a boundary the later one is found. Beats outside
// them all get the last chord, so the progression must not be empty. The reference points into
// `chords`.
const SChord& ChordAt(const Progression& chords, double beat)
{
    for (const SChord& chord : chords)
        if (beat >= chord.m_Beat - 1e-9 && beat < chord.m_Beat + chord.m_Beats - 1e-9)
            return chord;
    return chords.back();
}

Progression RepeatChords(const Progression& chords, int times)
{
    Progression out;
    if (chords.empty())
        return out;
    double length = chords.back().m_Beat + chords.back().m_Beats;
    for (int t = 0; t < times; ++t)
        for (SChord c : chords) {
            c.m_Beat += length * t;
            out.push_back(c);
        }
    return out;
}

// The range includes `from` but not `to`, so adjoining ranges share no note. Notes keep their
// beats and full lengths, even past `to`.
NoteList Between(const NoteList& part, double from, double to)
{
    NoteList out;
    for (const SNote& n : part)
        if (n.m_Beat >= from - 1e-9 && n.m_Beat < to - 1e-9)
            out.push_back(n);
    return out;
}

// With 4 beats to the bar, beat 8 takes `downbeat`, 9 stays as it is and 9.5 takes `offbeat`. Use
// it before Humanize, whose small shifts would make most notes count as off the beat.
void AccentBars(NoteList& part, int beatsPerBar, float downbeat, float offbeat)
{
    for (SNote& n : part) {
        double inBar = std::fmod(n.m_Beat, static_cast<double>(beatsPerBar));
        double inBeat = inBar - std::floor(inBar);
        if (inBar < 1e-6)
            n.m_Velocity *= downbeat;
        else if (inBeat > 1e-6)
            n.m_Velocity *= offbeat;
    }
}

NoteList Sprinkle(const Progression& chords, uint64_t seed, int count, int low, int high, double step, double beats,
                  float velocity)
{
    NoteList notes;
    if (chords.empty())
        return notes;
    CRandom rng(seed);
    double end = chords.back().m_Beat + chords.back().m_Beats;
    // Only whole steps count: 16 beats at a step of 0.5 make 32 slots, beats 0 to 15.5. There must
    // be at least one, as Below needs a number above zero.
    auto slots = static_cast<int>(end / step);
    for (int i = 0; i < count; ++i) {
        double beat = step * rng.Below(slots);
        const SChord& chord = ChordAt(chords, beat);
        std::vector<int> tones;
        for (int p = low; p <= high; ++p)
            for (int t : chord.m_Tones)
                if ((((p - t) % 12) + 12) % 12 == 0) {
                    tones.push_back(p);
                    break;
                }
        // A chord with no tone in the range uses up one of the `count` tries, so fewer notes may
        // come back.
        if (tones.empty())
            continue;
        int tone = tones[static_cast<size_t>(rng.Below(static_cast<int>(tones.size())))];
        // Values in braces are evaluated left to right, so the velocity is drawn before the pan on
        // every compiler.
        notes.push_back(
            {beat, beats, static_cast<double>(tone), velocity * rng.Range(0.6f, 1.0f), rng.Range(-0.8f, 0.8f)});
    }
    return notes;
}
