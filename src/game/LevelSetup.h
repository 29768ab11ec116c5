#pragma once
#include <cstdint>
#include <functional>

#include "sim/WorldHooks.h"

class CBlob;
class CDavodavuva;

// Every level of the game is defined here: SetupLevel writes the world's settings, walls and
// introduction cards for the world's zone, level and attempt from the level tables
// (LevelRules.h); GenerateBlob makes one blob of it. Both draw their randomness from the game's generator, which the world seeds
// before each (so a level and each of its random variants always come out the same).

// menuWorldSeed is the level seed of the world behind the main menu (zone 0), which should
// differ from one visit to the next; every other zone ignores it.
void SetupLevel(CDavodavuva& world, int32_t menuWorldSeed);

// Fills blob i: the player for i = 0 (attempt 0), the others with the placement's attempt
// number, which grows with every call, rejected blobs included.
void GenerateBlob(CDavodavuva& world, int32_t i, int32_t attempt);

// A point drawn uniformly in the square [-outer, outer]^2 (x first) until it lies in the ring
// inner <= |p| <= outer.
void RandomPointInRing(float inner, float outer, float& x, float& y);

// Sets the blob on a circular orbit around the body: speed sqrt(gm / d), a quarter turn
// counter-clockwise from the body-to-blob direction (clockwise when reversed), plus the
// body's own velocity.
void SetOrbitVelocity(CBlob& blob, const CBlob& body, bool reverse, float gm);

// The level definitions as the world's hook. The menu world's seed comes from m_MenuWorldSeed;
// by default it is the milliseconds since this object was made.
class CLevelDefinitions : public ILevelDefinitions {
public:
    CLevelDefinitions();
    void SetupLevel(CDavodavuva& world) override;
    void GenerateBlob(CDavodavuva& world, int32_t i, int32_t attempt) override;

    std::function<int32_t()> m_MenuWorldSeed;
};

// The process-wide level definitions, made on first use.
CLevelDefinitions& GetLevelDefinitions();
