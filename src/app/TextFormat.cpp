/*
 * Formats through a fixed stack buffer: longer text is cut, and a formatting error gives an empty
 * string.
 */
#include "app/TextFormat.h"

#include <cstdarg>
#include <cstdio>

std::string FormatLine(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer);
}
