/*
 * Prints each score mistake to stderr and latches a flag that nothing here clears.
 */
#include "ScoreErrors.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_ScoreErrors{false};
}

void ReportScoreError(const std::string& what)
{
    std::fprintf(stderr, "soundgen: %s\n", what.c_str());
    g_ScoreErrors = true;
}

bool HadScoreErrors() { return g_ScoreErrors; }
