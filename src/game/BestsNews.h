#pragma once
#include <vector>

#include "core/WideString.h"
#include "progress/PersonalBests.h"

// What a won level did to the player's bests: each one it beat, and the values before and now.
// A first win beats nothing: there was nothing to beat.
struct BestsNews {
    bool m_BeatTime = false;
    bool m_BeatMassSpent = false;
    LevelBests m_Before;
    float m_Time = 0.0f;
    float m_MassSpent = 0.0f;

    bool Any() const { return m_BeatTime || m_BeatMassSpent; }
};

BestsNews CompareWithBests(const LevelBests& before, float time, float massSpent);

// The end-of-level message's lines for the news, one per best beaten ("New best time: 12.4 s
// (before: 15.0 s)"), in the player's language; none when nothing was beaten.
std::vector<CWideString> DescribeBestsNews(const BestsNews& news);
// A best as the menus and the message show it: "12.4 s", "3.2 %"; "-" for none.
CWideString FormatBestTime(float seconds);
CWideString FormatMassSpent(float fraction);
