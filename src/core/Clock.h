#pragma once
#include <cstdint>

#include "core/WideString.h"

// Interval clocks read the monotonic clock; only dates use the wall clock.

// Milliseconds as a wrapping 32-bit count: only differences of two readings mean anything.
uint32_t NowMilliseconds();

// Microseconds, 64-bit. A MicroTime holds a stamp or a duration, depending on the last
// operation applied to it.
using MicroTime = int64_t;
void NowMicroseconds(MicroTime& t);
MicroTime NowMicroseconds();
MicroTime ElapsedMicroseconds(MicroTime t);
void StampToElapsed(MicroTime& t);
inline double MicrosecondsToSeconds(MicroTime t) { return static_cast<double>(t) / 1000000.0; }
inline double MicrosecondsToMilliseconds(MicroTime t) { return static_cast<double>(t) / 1000.0; }

// The local date and time as text, ending in a newline ("Fri Dec 18 09:37:27 2026\n").
CWideString WallClockText();
