#pragma once
#include <cstdint>

#include "Instruments.h"
#include "Score.h"
#include "Signal.h"
#include "Space.h"

// How loud a part is in the mix and how much of it goes to the echoes and to the room.
struct SSends {
    float m_Level = 1.0f;
    float m_Room = 0.3f;
    float m_Echo = 0.0f;
};

// Echo times in beats of a song's grid.
SEchoShape EchoInBeats(const SGrid& grid, double leftBeats, double rightBeats, float feedback, double tone);

// One song (or one layer of a song) being played: its parts are rendered note by note into a
// loop of the grid's length, then the echoes and the room are added.
class CSongMix {
public:
    CSongMix(const SGrid& grid, const CKey& key, uint64_t seed);

    const SGrid& Grid() const { return m_Grid; }
    const CKey& Key() const { return m_Key; }

    void Play(const IInstrument& instrument, const NoteList& notes, const SSends& sends);
    // Echoes (some of them into the room), the room, and a high pass below hearing.
    CSignal Finish(const SReverbShape& room, const SEchoShape& echo, float echoIntoRoom);

private:
    SGrid m_Grid;
    CKey m_Key;
    uint64_t m_Seed;
    uint64_t m_Notes = 0;
    CSignal m_Dry, m_Room, m_Echo;
    bool m_EchoUsed = false;
};

// Takes away rumble below `hz` (run round a loop twice, like the room).
void RemoveRumble(CSignal& signal, double hz);
