#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Notes and chords in beats, on a song's tempo grid, in a song's key.

enum class EMode { kMajor, kDorian, kPhrygian, kLydian, kMixolydian, kMinor, kHarmonicMinor };

// A key: the tonic's frequency (the octave from it upward is semitone 0 to 11) and a mode that
// turns scale degrees into semitones.
class CKey {
public:
    CKey(double tonicHz, EMode mode);
    double Hz(double semitone) const;
    // Degree 1 is the tonic; 8 and above go up an octave, 0 and below down.
    int Semitone(int degree) const;

private:
    double m_TonicHz;
    std::array<int, 7> m_Steps;
};

// The tempo grid: whole frames per beat, so that every beat, bar and the loop's end fall on
// exact frames.
struct SGrid {
    int64_t m_BeatFrames;
    int m_BeatsPerBar;
    int m_Bars;

    static SGrid FromTempo(double bpm, int beatsPerBar, int bars);
    double Beats() const { return static_cast<double>(m_BeatsPerBar) * m_Bars; }
    int64_t Frames() const { return m_BeatFrames * m_BeatsPerBar * m_Bars; }
    int64_t FrameAt(double beat) const;
};

struct SNote {
    double m_Beat;
    double m_Beats;
    double m_Semitone;
    float m_Velocity;
    float m_Pan;
};
using NoteList = std::vector<SNote>;

// A chord: its tones in semitones, the first being the bass.
struct SChord {
    double m_Beat;
    double m_Beats;
    std::vector<int> m_Tones;
};
using Progression = std::vector<SChord>;

// A melody written as scale degrees, one token a note: "5:1.5" is degree 5 for a beat and a
// half, "3b" flattens, "3#" sharpens, "+" and "-" after the degree move it an octave up or
// down, "r" rests, a trailing ">" accents, "|" separates bars (and is otherwise ignored). A
// note without a length lasts as long as the one before.
NoteList ParseMelody(const CKey& key, const char* text, double startBeat, float velocity);

// A progression written as chords of dotted degrees with their length in bars:
// "1.3.5.7:2 4.6.1.3:2" (the first degree is the bass). Chords follow each other from beat 0.
Progression ParseProgression(const CKey& key, const SGrid& grid, const char* text);

// Voicings for a progression: `voices` tones of each chord between the semitones low and high,
// each moving as little as it can from the chord before. The progression is a loop, so the
// voicings are settled by going round it until the first chord follows from the last.
std::vector<std::vector<int>> LeadVoices(const Progression& chords, int voices, int low, int high);

// ---- building parts from a progression ----

// Sustained chords: one note per voice and chord; a voice that keeps its tone into the next
// chord holds it instead of striking it again.
NoteList ChordPart(const Progression& chords, const std::vector<std::vector<int>>& voicings, float velocity);

// A pattern repeated through each chord, restarting at each chord: tokens "i:beats" name the
// chord's i-th tone (0 the bass; the others in the octave above it) with "+"/"-" for octaves
// and "r" for a rest. The bass is taken in the octave from the tonic up, then moved by `octave`
// octaves.
NoteList ChordPattern(const Progression& chords, const char* pattern, int octave, float velocity);

// Broken chords: the pattern's tokens index the current voicing (lowest first, "+" an octave
// up), one token every `step` beats, running on through the chord changes; each note rings
// for `gate` beats.
NoteList Arpeggio(const Progression& chords, const std::vector<std::vector<int>>& voicings, const char* pattern,
                  double step, double gate, float velocity);

// Copies of a part, each `every` beats later.
NoteList Repeat(const NoteList& part, double every, int times);
NoteList Join(std::initializer_list<NoteList> parts);
void Shift(NoteList& part, double beats, double semitones);
void Velocities(NoteList& part, const std::function<float(const SNote&)>& gain);
void Pans(NoteList& part, const std::function<float(const SNote&)>& pan);
// Small random shifts of timing (beats) and velocity, from a seed.
void Humanize(NoteList& part, uint64_t seed, double beats, float velocity);
// The chord sounding at a beat.
const SChord& ChordAt(const Progression& chords, double beat);
// A progression played `times` times over, end to end.
Progression RepeatChords(const Progression& chords, int times);
// The notes that start in [from, to).
NoteList Between(const NoteList& part, double from, double to);
// Louder on the first beat of each bar, softer off the beat.
void AccentBars(NoteList& part, int beatsPerBar, float downbeat, float offbeat);
// `count` notes scattered on a grid of `step` beats over the progression, each a tone of the
// chord sounding there, between the semitones low and high; from a seed.
NoteList Sprinkle(const Progression& chords, uint64_t seed, int count, int low, int high, double step, double beats,
                  float velocity);
