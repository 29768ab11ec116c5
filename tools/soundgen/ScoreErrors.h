#pragma once
#include <string>

// A mistake in one of our scores (a note or chord that cannot be read) is reported and skipped;
// the generator then fails at the end, so that the build shows it.
void ReportScoreError(const std::string& what);
bool HadScoreErrors();
