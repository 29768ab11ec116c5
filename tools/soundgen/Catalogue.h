#pragma once
#include <string>
#include <vector>

#include "Signal.h"

enum class ESoundKind {
    kEffect, // a one-shot: mono, its peak at -1 dBFS, sounding from its first frame
    kLoop,   // a mono loop the game repeats at the source
    kSong,   // stereo music that loops at its end; layers of one song share one length
};

// One rendering: the files it makes, in order (a layered song makes one per layer).
struct SSoundSet {
    std::vector<std::string> m_Files;
    ESoundKind m_Kind;
    std::vector<CSignal> (*m_Render)();
    // The volumes the game plays a layered song's layers at: the layers are levelled together,
    // so that their full mix has the level of a song.
    std::vector<float> m_Volumes;
    // Rough work in seconds of sound, so that the longest renderings start first.
    double m_Work;
};

const std::vector<SSoundSet>& SoundSets();

// Levels a set's signals as its kind asks.
void LevelSet(const SSoundSet& set, std::vector<CSignal>& signals);

// What a set must be before it is written: one signal a file, mono effects and loops, stereo
// songs of one to three minutes whose layers share one length, and every loop closing on
// itself. False with the reason otherwise.
bool CheckSet(const SSoundSet& set, const std::vector<CSignal>& signals, std::string& problem);
