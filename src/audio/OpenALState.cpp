/*
 * Holds the process's one OpenAL state, built on first use, and runs each slot's idle buffers as a
 * stack.
 */
#include "audio/OpenALState.h"

#include <cstddef>

void StreamSlot::ResetQueue()
{
    m_Queued = 0;
    m_IdleCount = kStreamBuffersPerSlot;
    // Taken from the back: the first fill takes buffer 0 of the row.
    for (int i = 0; i < kStreamBuffersPerSlot; ++i)
        m_Idle[static_cast<size_t>(i)] = m_Buffers[static_cast<size_t>(kStreamBuffersPerSlot - 1 - i)];
}

ALuint StreamSlot::TakeIdle()
{
    if (m_IdleCount <= 0)
        return 0;
    return m_Idle[static_cast<size_t>(--m_IdleCount)];
}

void StreamSlot::GiveBackIdle(ALuint buffer)
{
    if (buffer != 0 && m_IdleCount < kStreamBuffersPerSlot)
        m_Idle[static_cast<size_t>(m_IdleCount++)] = buffer;
}

OpenALState& GetOpenAL()
{
    static OpenALState state;
    return state;
}

// alGetError also clears the error, so a call before an operation drops stale ones and the call
// after it reports that operation.
int CheckAL()
{
    const int error = alGetError();
    GetOpenAL().m_LastError = error;
    return error;
}
