#pragma once

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 6;
constexpr int kVersionPatch = 1;

// The day number of a date written as the compiler writes its build date: a three-letter month,
// the day padded to two characters and the year ("Jan  6 2011").
int DayNumberOfDate(const char* date);
// Days from "Sep 21 2006" to the given build date ("Jan  6 2011" gives 1568).
int BuildNumberFromDate(const char* date);
// The build number of this executable.
int GetBuildNumber();
