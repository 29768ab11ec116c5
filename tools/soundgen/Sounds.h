/*
 * Declares the functions that synthesise the game's audio, which take no arguments so that the
 * main program can run each one as a job. Jobs may run on several threads at once, so a renderer
 * should keep its working state local.
 */
#pragma once
#include <vector>

#include "Signal.h"

// Every sound we make. Each returns the signals of one set of files in the catalogue's order.
std::vector<CSignal> RenderStart();
std::vector<CSignal> RenderWallBounce();
std::vector<CSignal> RenderLifeformTerminated();
std::vector<CSignal> RenderAttractorAbsorb();
std::vector<CSignal> RenderMoteAbsorb1();
std::vector<CSignal> RenderMoteAbsorb2();
std::vector<CSignal> RenderMoteAbsorb3();
std::vector<CSignal> RenderMoteAbsorb4();
std::vector<CSignal> RenderConsumePart();
std::vector<CSignal> RenderConsumedPart();
std::vector<CSignal> RenderConsumeShort();
std::vector<CSignal> RenderSong1();
std::vector<CSignal> RenderSong2();
std::vector<CSignal> RenderSong3();
std::vector<CSignal> RenderSong4();
std::vector<CSignal> RenderSong5();
std::vector<CSignal> RenderSong6();
std::vector<CSignal> RenderSong7();
std::vector<CSignal> RenderSong8();
std::vector<CSignal> RenderSong9();
// Returns six layers of equal length, where RenderSong9 returns one signal.
std::vector<CSignal> RenderSong10();
std::vector<CSignal> RenderSong11();
