/*
 * Turns the system's readings in seconds and nanoseconds into whole counts of milliseconds or
 * microseconds, and the date into text.
 */
#include "core/Clock.h"

#include <ctime>

namespace {

MicroTime MonotonicMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<MicroTime>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

} // namespace

uint32_t NowMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Unsigned arithmetic wraps after about 49.7 days; subtracting two unsigned readings still
    // gives the right interval across one wrap.
    return static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

void NowMicroseconds(MicroTime& t) { t = MonotonicMicroseconds(); }

MicroTime NowMicroseconds() { return MonotonicMicroseconds(); }

MicroTime ElapsedMicroseconds(MicroTime t) { return MonotonicMicroseconds() - t; }

// Call it once per stamp: a second call would subtract a duration from the clock.
void StampToElapsed(MicroTime& t) { t = MonotonicMicroseconds() - t; }

CWideString WallClockText()
{
    time_t now = time(nullptr);
    char buf[64];
    tm local{};
    if (!localtime_r(&now, &local) || !asctime_r(&local, buf))
        return CWideString(L"<unknown time>\n");
    return NarrowToWideString(buf, kConvertUser);
}
