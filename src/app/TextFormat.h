#pragma once
#include <string>

// printf-style formatting into a narrow string of at most 1023 characters (the lines the
// headless runner and the timedemo print).
std::string FormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
