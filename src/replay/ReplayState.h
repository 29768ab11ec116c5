#pragma once
#include <cstdint>

#include "replay/ReplayFormat.h"

class CDavodavuva;
class CGame;

// The world's fingerprint: every blob's place, motion and mass, the blob count, the level's
// time and outcome, bit for bit.
uint64_t WorldFingerprint(const CDavodavuva& world);

// The state a level is about to be set up from (see ReplayStart), read from the running game;
// the frame's time and clock are the caller's.
ReplayStart CaptureStart(CGame& game, bool newLevel);
// Puts it back, settings included, with the game's clock reading the start's moment.
void RestoreStart(CGame& game, const ReplayStart& start);

// How the level stands now, for the end of an attempt.
ReplayEnd CaptureEnd(const CDavodavuva& world);

// The run settings' values now, and putting a set of them back (names it does not know are
// passed over: they are not among the settings a run reads).
std::vector<std::pair<std::string, std::string>> CaptureRunSettings();
void ApplyRunSettings(const std::vector<std::pair<std::string, std::string>>& settings);
