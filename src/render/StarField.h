#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Random.h"

class CAlphaCells;
class CBatcher;
class CDavodavuva;
class CGameView;
class CTexture;

// The drifting field of stars behind the world. The fancy field's stars are soft glints that
// drift, grow and fade over 25 seconds with a parallax against the world; the plain field's
// are three-pixel points that blink for 3 seconds where they are. The field draws from a random
// generator of its own, so drawing never changes how a level plays.
struct StarRecord {
    float x = 0.0f, y = 0.0f;
    float driftX = 0.0f, driftY = 0.0f;
    float spin = 0.0f;  // degrees of turn per unit of the star's life
    float birth = 0.0f; // on the renderer's star clock
};

class CStarField {
public:
    static constexpr int kMaxStars = 5000;
    static constexpr float kFancyLife = 25.0f;
    static constexpr float kPlainLife = 3.0f;

    CStarField() : m_Stars(kMaxStars) {}

    // Spreads the stars for the level over the area the zoomed-out view can show, born at
    // random times before `now` so that the field is already full. A level without stars
    // (a star size or density of 0) gets none.
    void Build(const CDavodavuva& world, float minZoom, float now, bool fancy, uint32_t seed);
    // Into the batcher, in world coordinates; stars that have lived their time are placed anew.
    // The cells of the texture (may be null) let big fancy stars leave out their empty parts.
    void Draw(CBatcher& batcher, CTexture* texture, const CAlphaCells* cells, const CDavodavuva& world,
              const CGameView& view, float now, bool fancy);

    int Count() const { return m_Count; }
    float Spread() const { return m_Spread; }
    const StarRecord& Star(int i) const { return m_Stars[static_cast<std::size_t>(i)]; }

private:
    void Place(StarRecord& star);
    // The star's age now; false (and the star placed anew) once it has lived its life.
    bool Age(StarRecord& star, float now, float life, float& age);
    void DrawFancy(CBatcher& batcher, const CAlphaCells* cells, int pictureWidth, const CDavodavuva& world,
                   const CGameView& view, float now);
    void DrawPlain(CBatcher& batcher, const CDavodavuva& world, const CGameView& view, float now);

    std::vector<StarRecord> m_Stars;
    int m_Count = 0;
    float m_Spread = 1.0f;
    CRandomGenerator m_Random;
};
