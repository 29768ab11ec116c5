#pragma once
#include <cstdint>
#include <vector>

#include "Envelope.h"

// One note to sound: its pitch, how long it is held (frames), how hard it is struck or bowed
// (0..1), and a seed for whatever is random in it.
struct SVoice {
    double m_Hz;
    int64_t m_Held;
    float m_Velocity;
    uint64_t m_Seed;
};

// What one note sounds like, tail included: mono (left only) or stereo.
struct SNoteSound {
    std::vector<float> m_Left;
    std::vector<float> m_Right;
    bool IsStereo() const { return !m_Right.empty(); }
};

// Each instrument keeps its note at about a third of full scale at velocity 1, so that the
// levels a song sets are levels of the mix.
class IInstrument {
public:
    virtual ~IInstrument() = default;
    virtual void Render(const SVoice& voice, SNoteSound& out) const = 0;
};

// A soft bed of detuned sawtooths under a slowly breathing low pass, with a pure fundamental
// for warmth, spread across the stereo field.
class CPad : public IInstrument {
public:
    int m_Saws = 4;
    double m_DetuneCents = 8.0;
    double m_Cutoff = 1200.0; // Hz at full level, for a note at middle C
    double m_KeyTrack = 0.5;  // 1: the cutoff follows the pitch fully
    double m_Q = 0.7;
    float m_Sine = 0.35f;
    float m_Spread = 0.8f;
    double m_Breath = 0.15; // depth of the slow swell of the cutoff
    double m_BreathHz = 0.13;
    SEnvelopeShape m_Shape{1.5, 3.0, 0.85f, 2.5};
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A struck bell by frequency modulation: the modulation dies faster than the tone, so the
// strike is bright and the ring pure. Two carriers a fraction of a hertz apart, one per side,
// shimmer against each other.
class CBell : public IInstrument {
public:
    double m_Ratio = 3.5;
    double m_Index = 1.8;
    double m_IndexFall = 1.0; // seconds for the brightness to fall to a thousandth
    double m_Decay = 4.0;
    double m_Release = 1.2;
    double m_Shimmer = 0.6; // Hz between the two carriers
    float m_Width = 0.7f;
    float m_Octave = 0.12f; // a pure octave above, dying twice as fast
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A plucked string: a burst of noise circulating in a tuned delay line that loses its highs on
// every pass.
class CPluck : public IInstrument {
public:
    double m_Decay = 3.0; // seconds for the fundamental to fall to a thousandth
    float m_Brightness = 0.5f;
    double m_Mute = 0.25;    // how fast a released string is damped
    float m_Position = 0.2f; // where along the string it is plucked (0..0.5)
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A bowed string or reed: a sawtooth with delayed vibrato through a low pass that opens with
// the bow's pressure, and two fixed body resonances.
class CBowed : public IInstrument {
public:
    SEnvelopeShape m_Shape{0.35, 2.0, 0.85f, 0.7};
    double m_Vibrato = 0.12; // semitones
    double m_VibratoHz = 5.0;
    double m_VibratoDelay = 0.4;
    double m_Brightness = 5.0; // cutoff as a multiple of the pitch at full pressure
    float m_Body = 0.35f;
    float m_Breath = 0.02f;
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A soft struck pulse: a sine that starts a little sharp and settles, with a quickly dying
// overtone (a mallet on wood) and an optional breath of noise at the strike.
class CPulse : public IInstrument {
public:
    double m_Decay = 0.35;
    double m_Attack = 0.002;
    double m_Drop = 0.0; // the strike starts (1 + drop) times higher
    double m_DropTime = 0.02;
    double m_OvertoneRatio = 4.0;
    float m_Overtone = 0.25f;
    float m_Click = 0.0f;
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A round bass: a sine with a little low-passed sawtooth, gently saturated.
class CBass : public IInstrument {
public:
    SEnvelopeShape m_Shape{0.04, 2.5, 0.7f, 0.35};
    float m_Saw = 0.25f;
    float m_Drive = 1.5f;
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A swell of band-passed noise (wind, surf, breath) whose band moves from `m_From` to `m_To`
// times the note's pitch over the note; it rises to its peak at `m_Rise` of the note and falls
// to silence at the note's end. Stereo: one noise per side.
class CNoiseSwell : public IInstrument {
public:
    double m_From = 1.0;
    double m_To = 2.0;
    double m_Q = 1.2;
    double m_Rise = 0.5;
    void Render(const SVoice& voice, SNoteSound& out) const override;
};

// A short tick of high-passed noise (a brush, a shaker grain) with an optional pitched knock.
class CTick : public IInstrument {
public:
    double m_Decay = 0.05;
    float m_Tone = 0.0f;
    double m_ToneDecay = 0.03;
    void Render(const SVoice& voice, SNoteSound& out) const override;
};
