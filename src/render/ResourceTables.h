#pragma once
#include "render/RenderTypes.h"

// What the resource store loads, as data: the fonts, the textures in load order, and the
// order in which the world batcher's busiest groups are made (which decides the layering of
// the world, since groups draw in the order they were made).

inline constexpr const wchar_t* kFontFile = L"FortuneCity.ttf";
inline constexpr float kFontLineHeight = 0.58f;

struct FontTableEntry {
    int m_PixelSize;
    bool m_Slanted;
    wchar_t m_Marker; // the highlight marker, 0 for none
    // The game's face needs no wider 'j'.
    int m_JAdvanceFactor;
};

inline constexpr int kFontCount = 9;
inline constexpr FontTableEntry kFontTable[kFontCount] = {
    {8, false, 0, 1},     // 0
    {10, false, L'&', 1}, // 1
    {12, false, L'&', 1}, // 2
    {11, true, L'&', 1},  // 3
    {14, false, L'&', 1}, // 4
    {15, true, 0, 1},     // 5
    {16, false, L'&', 1}, // 6
    {22, false, L'&', 1}, // 7
    {30, false, 0, 1},    // 8
};

// Every texture of the store, in load order. Other code names a texture by its entry here.
enum ETexture : int {
    kTexOvariumParticleBig,   // an ovarium's cells
    kTexOvariumParticleSmall, // the cells of an ovarium smaller than the player
    kTexWhiteBlob,            // dots, the vignettes, fire-mass particles, menus
    kTexCircle,               // collision sparks
    kTexParticleFerax,        // the ferax's haze
    kTexParticleAtomic,       // the biophobe's sparks and the player's haze
    kTexTrailSparkle,         // the player's trail particles (a second texture of the sparkle)
    // the menus, the splash and the achievements
    kTexButton,
    kTexStartEmblem,
    kTexMakerMark,
    kTexAchLearn1, kTexAchLearn1Grey,
    kTexAchVoyager, kTexAchVoyagerGrey,
    kTexAchAmbientComplete, kTexAchAmbientCompleteGrey,
    kTexAchForceComplete, kTexAchForceCompleteGrey,
    kTexAchSmartComplete, kTexAchSmartCompleteGrey,
    kTexAchLearn2, kTexAchLearn2Grey,
    kTexAchAmbientMaster, kTexAchAmbientMasterGrey,
    kTexAchForceMaster, kTexAchForceMasterGrey,
    kTexAchSmartMaster, kTexAchSmartMasterGrey,
    kTexAchLearn3, kTexAchLearn3Grey,
    kTexAchSun, kTexAchSunGrey,
    kTexAchUnknown,
    kTextureCount,
};

struct TextureTableEntry {
    ETexture m_Id;
    const wchar_t* m_File; // under "Textures/"
    float m_Scale;
    // Loaded keeping the stored channel order: red and blue appear exchanged.
    bool m_KeepStoredOrder;
};

inline constexpr TextureTableEntry kTextureTable[] = {
    {kTexOvariumParticleBig, L"ovarium_particle_big.tga", 1.0f, false},
    {kTexOvariumParticleSmall, L"ovarium_particle_small.tga", 1.0f, false},
    {kTexWhiteBlob, L"whiteblob.tga", 1.3f, false},
    {kTexCircle, L"circle.tga", 1.3f, false},
    {kTexParticleFerax, L"particle_ferax.tga", 1.3f, false},
    {kTexParticleAtomic, L"particle_atomic.tga", 1.3f, false},
    {kTexTrailSparkle, L"anim_sparkle.tga", 1.0f, false},
    {kTexButton, L"button.tga", 1.2f, false},
    {kTexStartEmblem, L"StartEmblem.tga", 1.0f, false},
    {kTexMakerMark, L"MakerMark.tga", 1.0f, false},
    {kTexAchLearn1, L"learn1.tga", 1.0f, false},
    {kTexAchLearn1Grey, L"learn1_g.tga", 1.0f, false},
    {kTexAchVoyager, L"voyager.tga", 1.0f, false},
    {kTexAchVoyagerGrey, L"voyager_g.tga", 1.0f, false},
    {kTexAchAmbientComplete, L"ambient_complete.tga", 1.0f, false},
    {kTexAchAmbientCompleteGrey, L"ambient_complete_g.tga", 1.0f, false},
    {kTexAchForceComplete, L"force_complete.tga", 1.0f, false},
    {kTexAchForceCompleteGrey, L"force_complete_g.tga", 1.0f, false},
    {kTexAchSmartComplete, L"smart_complete.tga", 1.0f, false},
    {kTexAchSmartCompleteGrey, L"smart_complete_g.tga", 1.0f, false},
    {kTexAchLearn2, L"learn2.tga", 1.0f, false},
    {kTexAchLearn2Grey, L"learn2_g.tga", 1.0f, false},
    {kTexAchAmbientMaster, L"ambient_master.tga", 1.0f, false},
    {kTexAchAmbientMasterGrey, L"ambient_master_g.tga", 1.0f, false},
    {kTexAchForceMaster, L"force_master.tga", 1.0f, false},
    {kTexAchForceMasterGrey, L"force_master_g.tga", 1.0f, false},
    {kTexAchSmartMaster, L"smart_master.tga", 1.0f, false},
    {kTexAchSmartMasterGrey, L"smart_master_g.tga", 1.0f, false},
    {kTexAchLearn3, L"learn3.tga", 1.0f, false},
    {kTexAchLearn3Grey, L"learn3_g.tga", 1.0f, false},
    {kTexAchSun, L"sun.tga", 1.0f, false},
    {kTexAchSunGrey, L"sun_g.tga", 1.0f, false},
    {kTexAchUnknown, L"unknown_g.tga", 1.0f, false},
};

struct WorldBatchEntry {
    ETexture m_Texture;
    int m_Vertices;
    BlendPair m_Blend;
};

inline constexpr WorldBatchEntry kWorldBatchOrder[] = {
    {kTexTrailSparkle, 1280, kAlphaBlend},           // trail particles, under everything alpha-blended
    {kTexParticleAtomic, 2096, kAdditiveBlend},      // biophobe sparks, the player's haze
    {kTexCircle, 2608, kAdditiveBlend},              // collision sparks
    {kTexWhiteBlob, 3840, kAlphaBlend},              // dots, fire-mass particles
    {kTexWhiteBlob, 4, kMultiplyByAlphaBlend},       // the vignettes
    {kTexOvariumParticleSmall, 80, kAlphaBlend},     // ovarium cells
    {kTexOvariumParticleBig, 80, kAlphaBlend},
};

// The blob layer lists of every kind of blob.
inline constexpr int kLayerListCount = 32;

// Each texture has exactly one entry, in the order of the enumeration.
constexpr bool TextureTableMatchesIds()
{
    int i = 0;
    for (const TextureTableEntry& entry : kTextureTable)
        if (entry.m_Id != i++)
            return false;
    return i == kTextureCount;
}
static_assert(TextureTableMatchesIds(), "kTextureTable must list every ETexture once, in order");
