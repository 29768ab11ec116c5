#pragma once
#include <cstdint>
#include <string>

#include "Signal.h"

// Encodes a signal as Ogg Vorbis (variable bit rate at `quality`, -0.1 .. 1) into `path`. The
// stream's serial number is the given one, so the same sound makes the same bytes on every
// build. The file is written beside its name and renamed over it only when complete. False,
// with `error` set, when anything fails.
bool WriteOggVorbis(const CSignal& signal, float quality, uint32_t serial, const std::string& path, std::string& error);
