#pragma once
#include <span>

class CConsoleVar;
class CTokenizer;

// The settings the game reads while a level runs (the rest only change how it looks or
// sounds). A replay carries their values and plays with them.
std::span<CConsoleVar* const> GetRunSettings();

// Whether a line of command text may run while a replay plays. Replays are shared between
// players, so a file is outside input: only what playing a level does may run (firing, time,
// zoom, the cards, the pause menu, the run's own settings), never files, bindings, addresses,
// screenshots or other settings.
bool IsPlayLine(const CTokenizer& tokens);
