/*
 * Turns a compiler-style date into a running day count and subtracts the count of a fixed base
 * date to get the build number.
 */
#include "core/Version.h"

#include <cstdlib>
#include <cstring>

int DayNumberOfDate(const char* date)
{
    static const char* const kMonths[11] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov"};
    static const int kLengths[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    if (!date || std::strlen(date) < 11)
        return 0;
    int month = 11; // anything unrecognised counts as December
    for (int m = 0; m < 11; ++m)
        if (std::strncmp(date, kMonths[m], 3) == 0) {
            month = m;
            break;
        }
    int days = 0;
    for (int m = 0; m < month; ++m)
        days += kLengths[m];
    int day = std::atoi(date + 4);
    int year = std::atoi(date + 7);
    // "Jan  6 2011" gives 6 + 40177 - 1 = 40182; the base date gives 38614, a difference of 1568.
    days += day + static_cast<int>((year - 1901) * 365.25) - 1;
    // The leap day counts only from March on, which is month index 2.
    if (year % 4 == 0 && month >= 2)
        days += 1;
    return days;
}

int BuildNumberFromDate(const char* date) { return DayNumberOfDate(date) - DayNumberOfDate("Sep 21 2006"); }

int GetBuildNumber() { return BuildNumberFromDate(__DATE__); }
