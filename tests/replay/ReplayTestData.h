#pragma once
#include <vector>

#include "replay/ReplayFormat.h"

namespace replay_test {

// A build that is not this one, and this one as the tests name it.
ReplayBuild TestBuild();

// Frames of every kind: runs of plain frames longer than a run holds, the small and large
// changes of time, milliseconds of their own, pointer moves near and far, text with a quote
// and characters beyond ASCII, and every event.
std::vector<FrameRecord> EveryKindOfFrame(const FrameStreamState& start);

// A replay using every field of the file, with those frames.
ReplayData RichReplay();

// The frames a stream decodes to (fails the test on damage).
std::vector<FrameRecord> DecodeAll(const ReplayData& replay);

} // namespace replay_test
