#pragma once
#include <cstdint>

// Constants and process-wide values shared by the simulation, the level setup and drawing.

// The world's fixed capacity: splitting and spawning stop here, ejection makes room.
constexpr int kMaxBlobs = 3000;
// The game's own values of pi and 2 pi; mass = kSimPi * r^e must stay reproducible.
constexpr float kSimPi = 3.14159f;
constexpr float kSimTwoPi = 6.28318f;
// A time that never comes.
constexpr float kNever = 1e30f;

// Arena shapes.
constexpr int kArenaRectangle = 1;
constexpr int kArenaCircle = 2;
constexpr int kArenaOpen = 3;

// The arena as numbers, written by the level setup. For a circle g_ArenaBottom is its radius.
extern int32_t g_ArenaShape;
extern float g_ArenaLeft;
extern float g_ArenaRight;
extern float g_ArenaTop;
extern float g_ArenaBottom;
extern float g_ArenaArea;

// Simulated seconds since the level started.
extern float g_SimClock;

// Scales of a blob's eject speed and the factor by which recoil exceeds momentum conservation.
extern float g_EjectSpeedBase;
extern float g_EjectSpeedMassScale;
extern float g_RecoilFactor;

// Puts every value above back to its start-up default (tests, a fresh world).
void ResetSimGlobals();
