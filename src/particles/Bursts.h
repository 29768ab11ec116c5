#pragma once
#include <cstdint>

class CParticleSystem;
struct EjectPuff;
struct SparkChord;

// The particles the world writes at the moment something happens: contact sparks and exit
// marks into the level's collision system, ejection puffs into its fire-mass system. Fields of
// a particle not named here are 0.

// Most sparks one chord writes; sparks closer than a pixel are not drawn anyway.
constexpr int32_t kMaxChordSparks = 512;

// How many sparks a chord of half-length L and spacing s writes: 2 trunc(L / s + 1), at most
// kMaxChordSparks, and only the centre spark (1) when s <= 0 or L / s is not a number.
int32_t ChordSparkCount(float halfLength, float spacing);

// A line of sparks through the chord's centre along its direction, up to its half-length to
// each side, largest in the middle: the centre gets one spark, every other place two mirrored
// ones. Peak alpha min(1, x^0.25 * (60 / f) * 0.2), so their total brightness does not depend
// on the frame rate; twice the size when the blobs differ in matter.
void EmitChord(CParticleSystem& system, const SparkChord& chord);

// One resting spark of size 12 at (x, y), fading from white.
void EmitExitMark(CParticleSystem& system, float x, float y);

// 32 particles at the puff's place with velocities from the cone of the shot, half
// transparent white, of the puff's size.
void EmitEjectPuff(CParticleSystem& system, const EjectPuff& puff);
