#pragma once
#include "render/RenderTypes.h"

// What the resource store loads, as data: the fonts, the textures in load order, the layers of
// every blob layer list, and the order in which the world batcher's busiest groups are made
// (which decides the layering of the world, since groups draw in the order they were made).
// The picture generator reads the texture scales from here too, so that the disc edges it
// paints sit where the game draws them.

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
// "Swapped" entries read their file keeping the stored channel order, so red and blue appear
// exchanged (the smaller-than-player looks of attractors and repulsors).
enum ETexture : int {
    kTexCrosshairArrow,
    kTexPlayer1, kTexPlayer2, kTexPlayer3, kTexPlayer4, kTexPlayer5, kTexPlayer6, kTexPlayer7,
    kTexSimpleSmall, kTexSimpleBig, kTexSimpleInter,
    kTexAttractorSwapped, kTexAttractor,
    kTexRepulsorBase, kTexRepulsorBaseSwapped, kTexRepulsorLayer, kTexRepulsorLayerSwapped,
    kTexTargetSmall, kTexTargetBig, kTexTargetInter,
    kTexOvariumBase1Big, kTexOvariumBase2Big, kTexOvariumBase1Small, kTexOvariumBase2Small, kTexOvariumBase1Inter,
    kTexOvariumParticleBig, kTexOvariumParticleSmall,
    kTexBiophobeBig1, kTexBiophobeBig2, kTexBiophobeSmall1, kTexBiophobeSmall2, kTexBiophobeInter,
    kTexNemocyteBig1, kTexNemocyteBig2, kTexNemocyteInter1, kTexNemocyteInter2, kTexNemocyteSmall1,
    kTexNemocyteSmall2,
    kTexNemocyteSmallEye, kTexNemocyteBigEye,
    kTexFeraxBig1, kTexFeraxBig2, kTexFeraxSmall1, kTexFeraxSmall2,
    kTexFeraxInter, // a second texture of ferax_big1.tga
    kTexBlobInnards, kTexBlobSparkles,
    kTexAnimSparkle, // sparkle overlays
    kTexWhiteBlob,   // dots, the vignettes, fire-mass particles, menus
    kTexCircle, kTexParticleFerax, kTexParticleAtomic,
    kTexStartEmblem, kTexMakerMark, kTexGameLogo,
    kTexButton,
    kTexTimeWarpInerts, kTexTimeWarpShell, kTexSizeGoalInerts, kTexSizeGoalShell,
    kTexWallPiece, kTexWallPieceRed, kTexWallPieceCorner,
    kTexTrailSparkle, // a second texture of anim_sparkle.tga: trail particles and the fancy stars
    // The achievement icons, colour then grey, loaded in this order.
    kTexAchAmbientComplete, kTexAchAmbientCompleteGrey,
    kTexAchForceComplete, kTexAchForceCompleteGrey,
    kTexAchSmartComplete, kTexAchSmartCompleteGrey,
    kTexAchVoyager, kTexAchVoyagerGrey,
    kTexAchSun, kTexAchSunGrey,
    kTexAchLearn1, kTexAchLearn1Grey,
    kTexAchLearn2, kTexAchLearn2Grey,
    kTexAchAmbientMaster, kTexAchAmbientMasterGrey,
    kTexAchForceMaster, kTexAchForceMasterGrey,
    kTexAchSmartMaster, kTexAchSmartMasterGrey,
    kTexAchLearn3, kTexAchLearn3Grey,
    kTexAchUnknown, // an achievement not yet known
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
    {kTexCrosshairArrow, L"crosshair_arrow.tga", 1.0f, false},
    {kTexPlayer1, L"player1.tga", 1.09f, false},
    {kTexPlayer2, L"player2.tga", 1.09f, false},
    {kTexPlayer3, L"player3.tga", 1.09f, false},
    {kTexPlayer4, L"player4.tga", 1.09f, false},
    {kTexPlayer5, L"player5.tga", 1.09f, false},
    {kTexPlayer6, L"player6.tga", 1.09f, false},
    {kTexPlayer7, L"player7.tga", 1.09f, false},
    {kTexSimpleSmall, L"simple_small.tga", 1.1f, false},
    {kTexSimpleBig, L"simple_big.tga", 1.1f, false},
    {kTexSimpleInter, L"simple_inter.tga", 1.1f, false},
    {kTexAttractorSwapped, L"attractor.tga", 1.12f, true},
    {kTexAttractor, L"attractor.tga", 1.12f, false},
    {kTexRepulsorBase, L"repulsor_base.tga", 1.1f, false},
    {kTexRepulsorBaseSwapped, L"repulsor_base.tga", 1.1f, true},
    {kTexRepulsorLayer, L"repulsor_layer.tga", 1.1f, false},
    {kTexRepulsorLayerSwapped, L"repulsor_layer.tga", 1.1f, true},
    {kTexTargetSmall, L"target_small.tga", 1.11f, false},
    {kTexTargetBig, L"target_big.tga", 1.11f, false},
    {kTexTargetInter, L"target_inter.tga", 1.11f, false},
    {kTexOvariumBase1Big, L"ovarium_base1_big.tga", 1.0f, false},
    {kTexOvariumBase2Big, L"ovarium_base2_big.tga", 1.0f, false},
    {kTexOvariumBase1Small, L"ovarium_base1_small.tga", 1.0f, false},
    {kTexOvariumBase2Small, L"ovarium_base2_small.tga", 1.0f, false},
    {kTexOvariumBase1Inter, L"ovarium_base1_inter.tga", 1.0f, false},
    {kTexOvariumParticleBig, L"ovarium_particle_big.tga", 1.0f, false},
    {kTexOvariumParticleSmall, L"ovarium_particle_small.tga", 1.0f, false},
    {kTexBiophobeBig1, L"biophobe_big1.tga", 1.2f, false},
    {kTexBiophobeBig2, L"biophobe_big2.tga", 1.2f, false},
    {kTexBiophobeSmall1, L"biophobe_small1.tga", 1.2f, false},
    {kTexBiophobeSmall2, L"biophobe_small2.tga", 1.2f, false},
    {kTexBiophobeInter, L"biophobe_inter.tga", 1.2f, false},
    {kTexNemocyteBig1, L"nemocyte_big1.tga", 1.1f, false},
    {kTexNemocyteBig2, L"nemocyte_big2.tga", 1.1f, false},
    {kTexNemocyteInter1, L"nemocyte_inter1.tga", 1.1f, false},
    {kTexNemocyteInter2, L"nemocyte_inter2.tga", 1.1f, false},
    {kTexNemocyteSmall1, L"nemocyte_small1.tga", 1.1f, false},
    {kTexNemocyteSmall2, L"nemocyte_small2.tga", 1.1f, false},
    {kTexNemocyteSmallEye, L"nemocyte_small_eye.tga", 1.1f, false},
    {kTexNemocyteBigEye, L"nemocyte_big_eye.tga", 1.1f, false},
    {kTexFeraxBig1, L"ferax_big1.tga", 1.07f, false},
    {kTexFeraxBig2, L"ferax_big2.tga", 1.07f, false},
    {kTexFeraxSmall1, L"ferax_small1.tga", 1.07f, false},
    {kTexFeraxSmall2, L"ferax_small2.tga", 1.07f, false},
    {kTexFeraxInter, L"ferax_big1.tga", 1.07f, false},
    {kTexBlobInnards, L"BlobInnards.tga", 1.1f, false},
    {kTexBlobSparkles, L"BlobSparkles.tga", 1.11f, false},
    {kTexAnimSparkle, L"anim_sparkle.tga", 1.1f, false},
    {kTexWhiteBlob, L"whiteblob.tga", 1.3f, false},
    {kTexCircle, L"circle.tga", 1.3f, false},
    {kTexParticleFerax, L"particle_ferax.tga", 1.3f, false},
    {kTexParticleAtomic, L"particle_atomic.tga", 1.3f, false},
    {kTexStartEmblem, L"StartEmblem.tga", 1.0f, false},
    {kTexMakerMark, L"MakerMark.tga", 1.0f, false},
    {kTexGameLogo, L"TarvoLogo.tga", 1.0f, false},
    {kTexButton, L"button.tga", 1.2f, false},
    {kTexTimeWarpInerts, L"timewarp_inerts.tga", 1.0f, false},
    {kTexTimeWarpShell, L"timewarp_shell.tga", 1.0f, false},
    {kTexSizeGoalInerts, L"sizegoal_inerts.tga", 1.0f, false},
    {kTexSizeGoalShell, L"sizegoal_shell.tga", 1.0f, false},
    {kTexWallPiece, L"WallPiece.tga", 1.0f, false},
    {kTexWallPieceRed, L"WallPieceRed.tga", 1.0f, false},
    {kTexWallPieceCorner, L"WallPieceCorner.tga", 1.0f, false},
    {kTexTrailSparkle, L"anim_sparkle.tga", 1.0f, false},
    {kTexAchAmbientComplete, L"ambient_complete.tga", 1.0f, false},
    {kTexAchAmbientCompleteGrey, L"ambient_complete_g.tga", 1.0f, false},
    {kTexAchForceComplete, L"force_complete.tga", 1.0f, false},
    {kTexAchForceCompleteGrey, L"force_complete_g.tga", 1.0f, false},
    {kTexAchSmartComplete, L"smart_complete.tga", 1.0f, false},
    {kTexAchSmartCompleteGrey, L"smart_complete_g.tga", 1.0f, false},
    {kTexAchVoyager, L"voyager.tga", 1.0f, false},
    {kTexAchVoyagerGrey, L"voyager_g.tga", 1.0f, false},
    {kTexAchSun, L"sun.tga", 1.0f, false},
    {kTexAchSunGrey, L"sun_g.tga", 1.0f, false},
    {kTexAchLearn1, L"learn1.tga", 1.0f, false},
    {kTexAchLearn1Grey, L"learn1_g.tga", 1.0f, false},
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
    {kTexAchUnknown, L"unknown_g.tga", 1.0f, false},
};

// The scale the game draws a picture file at (its first entry in the table), 0 for a file the
// table does not name. The picture generator places its disc edges by it.
constexpr float TextureFileScale(const char* file)
{
    for (const TextureTableEntry& entry : kTextureTable) {
        int i = 0;
        while (file[i] != 0 && static_cast<wchar_t>(file[i]) == entry.m_File[i])
            ++i;
        if (file[i] == 0 && entry.m_File[i] == 0)
            return entry.m_Scale;
    }
    return 0.0f;
}

struct WorldBatchEntry {
    ETexture m_Texture;
    int m_Vertices;
    BlendPair m_Blend;
};

// The groups of the world batcher, made in this order once the textures are loaded. Among the
// alpha groups the trail particles lie under the plain blobs, which lie under the dots and the
// creatures; among the additive ones the feeding glow lies under the sparkles, the walls, the
// particles and the player's glow layers.
inline constexpr WorldBatchEntry kWorldBatchOrder[] = {
    {kTexBlobInnards, 768, kAdditiveBlend},
    {kTexBlobSparkles, 512, kAdditiveBlend},
    {kTexAnimSparkle, 1520, kAdditiveBlend},
    {kTexTrailSparkle, 1280, kAlphaBlend},
    {kTexSimpleSmall, 4792, kAlphaBlend},
    {kTexSimpleBig, 4864, kAlphaBlend},
    {kTexSimpleInter, 384, kAlphaBlend},
    {kTexTargetSmall, 32, kAlphaBlend},
    {kTexWallPiece, 720, kAdditiveBlend},
    {kTexWallPieceRed, 720, kAdditiveBlend},
    {kTexParticleAtomic, 2096, kAdditiveBlend},
    {kTexCircle, 2608, kAdditiveBlend},
    {kTexWhiteBlob, 3840, kAlphaBlend},
    {kTexWhiteBlob, 4, kMultiplyByAlphaBlend}, // the vignettes
    {kTexPlayer1, 4, kAlphaBlend},
    {kTexPlayer2, 4, kAlphaBlend},
    {kTexPlayer3, 4, kAlphaBlend},
    {kTexPlayer4, 4, kAdditiveBlend},
    {kTexPlayer5, 4, kAdditiveBlend},
    {kTexPlayer6, 4, kAdditiveBlend},
    {kTexPlayer7, 4, kAdditiveBlend},
    {kTexOvariumBase2Small, 80, kAdditiveBlend},
    {kTexOvariumBase1Inter, 80, kAlphaBlend},
    {kTexOvariumBase1Big, 80, kAlphaBlend},
    {kTexOvariumBase2Big, 80, kAlphaBlend},
    {kTexOvariumParticleSmall, 80, kAlphaBlend},
    {kTexOvariumParticleBig, 80, kAlphaBlend},
    {kTexNemocyteBig1, 4, kAlphaBlend},
    {kTexNemocyteBig2, 4, kAlphaBlend},
    {kTexNemocyteInter1, 4, kAlphaBlend},
    {kTexNemocyteInter2, 4, kAlphaBlend},
    {kTexNemocyteSmall1, 4, kAlphaBlend},
    {kTexNemocyteSmall2, 4, kAlphaBlend},
    {kTexCrosshairArrow, 4, kAlphaBlend},
    {kTexStartEmblem, 4, kAlphaBlend},
    {kTexMakerMark, 4, kAlphaBlend},
    {kTexGameLogo, 4, kAlphaBlend},
};

// ---- the blob layer lists ----

inline constexpr int kLayerListCount = 32;

// The lists by use. Lists 1, 2, 3, 6 and 12 stay empty.
enum ELayerList : int {
    kListPlayer = 0,
    kListRepulsorSmaller = 4,
    kListRepulsorBigger = 5, // also the intermediate look
    kListTargetSmaller = 7,
    kListTargetBigger = 8,
    kListTargetInter = 9,
    kListAttractorSmaller = 10,
    kListAttractorBigger = 11, // also the intermediate look
    kListPlainSmaller = 13,
    kListPlainBigger = 14, // also every antimatter blob
    kListPlainInter = 15,
    kListNemocyteBigger = 16,
    kListNemocyteInter = 17,
    kListNemocyteSmaller = 18,
    kListOvariumSmaller = 19,
    kListOvariumBigger = 20,
    kListOvariumInter = 21,
    kListBiophobeSmaller = 22,
    kListBiophobeBigger = 23,
    kListBiophobeInter = 24,
    kListFeraxBigger = 25,
    kListFeraxSmaller = 26,
    kListFeraxInter = 27,
    kListFeedingGlow = 28,
    kListFeedingSparkles = 29,
    kListSparkle = 30,
    kListRepulsorSparkle = 31,
};

enum class ELayerKind : int {
    Single,           // one layer whose alpha and scale may oscillate
    Sparkle,          // three twinkling copies
    RepulsorSparkle,  // three copies spreading outward
};

// One generator of a list. A wave written base ± amp at rate means base + amp sin(rate t),
// t being the animation time; a rate of 0 means no wave.
struct LayerRow {
    ELayerList m_List;
    ELayerKind m_Kind;
    ETexture m_Texture;
    BlendPair m_Blend;
    float m_Spin = 0.0f; // degrees per second
    float m_AlphaRate = 0.0f, m_AlphaBase = 1.0f, m_AlphaAmp = 0.0f;
    float m_ScaleRate = 0.0f, m_ScaleBase = 1.0f, m_ScaleAmp = 0.0f;
};

namespace layer_table {
constexpr LayerRow Plain(ELayerList list, ETexture texture, BlendPair blend = kAlphaBlend, float spin = 0.0f)
{
    return {list, ELayerKind::Single, texture, blend, spin};
}
constexpr LayerRow Faded(ELayerList list, ETexture texture, BlendPair blend, float spin, float alphaRate,
                          float alphaBase, float alphaAmp)
{
    return {list, ELayerKind::Single, texture, blend, spin, alphaRate, alphaBase, alphaAmp};
}
constexpr LayerRow Full(ELayerList list, ETexture texture, BlendPair blend, float spin, float alphaRate,
                         float alphaBase, float alphaAmp, float scaleRate, float scaleBase, float scaleAmp)
{
    return {list, ELayerKind::Single, texture, blend, spin, alphaRate, alphaBase, alphaAmp, scaleRate, scaleBase, scaleAmp};
}
constexpr BlendPair A = kAlphaBlend;
constexpr BlendPair Add = kAdditiveBlend;
} // namespace layer_table

// Every generator of every list, in list order and within a list in drawing order.
inline constexpr LayerRow kLayerTable[] = {
    layer_table::Full(kListPlayer, kTexPlayer1, layer_table::A, 15, 0, 1, 0, 2, 1.05f, 0.06f),
    layer_table::Full(kListPlayer, kTexPlayer2, layer_table::A, -15, 0, 1, 0, 2, 1.05f, 0.06f),
    layer_table::Plain(kListPlayer, kTexPlayer3),
    layer_table::Full(kListPlayer, kTexPlayer4, layer_table::Add, 0, 2, 0.4f, 0.15f, 2, 1.0f, 0.1f),
    layer_table::Faded(kListPlayer, kTexPlayer5, layer_table::Add, 0, 0, 0.7f, 0),
    layer_table::Full(kListPlayer, kTexPlayer6, layer_table::Add, 10, 0, 0.7f, 0, 2, 0.98f, 0.02f),
    layer_table::Faded(kListPlayer, kTexPlayer7, layer_table::Add, -10, 0, 0.6f, 0),

    layer_table::Plain(kListRepulsorSmaller, kTexRepulsorBaseSwapped, layer_table::A, 25),
    layer_table::Faded(kListRepulsorSmaller, kTexRepulsorLayerSwapped, layer_table::A, -25, 5, 0.4f, 0.4f),
    layer_table::Plain(kListRepulsorBigger, kTexRepulsorBase, layer_table::A, 25),
    layer_table::Faded(kListRepulsorBigger, kTexRepulsorLayer, layer_table::A, 25, 5, 0.4f, 0.4f),

    layer_table::Plain(kListTargetSmaller, kTexTargetSmall),
    layer_table::Plain(kListTargetBigger, kTexTargetBig),
    layer_table::Plain(kListTargetInter, kTexTargetInter),

    layer_table::Plain(kListAttractorSmaller, kTexAttractorSwapped, layer_table::A, -15),
    layer_table::Faded(kListAttractorSmaller, kTexAttractorSwapped, layer_table::A, 30, 0, 0.6f, 0),
    layer_table::Plain(kListAttractorBigger, kTexAttractor, layer_table::A, -15),
    layer_table::Faded(kListAttractorBigger, kTexAttractor, layer_table::A, 30, 0, 0.6f, 0),

    layer_table::Plain(kListPlainSmaller, kTexSimpleSmall),
    layer_table::Faded(kListPlainBigger, kTexSimpleBig, layer_table::A, 0, 0, 0.8f, 0),
    layer_table::Faded(kListPlainInter, kTexSimpleInter, layer_table::A, 0, 0, 0.8f, 0),

    layer_table::Plain(kListNemocyteBigger, kTexNemocyteBig1),
    layer_table::Faded(kListNemocyteBigger, kTexNemocyteBig2, layer_table::A, 8, 4, 0.75f, 0.25f),
    layer_table::Plain(kListNemocyteInter, kTexNemocyteInter1),
    layer_table::Faded(kListNemocyteInter, kTexNemocyteInter2, layer_table::A, 8, 4, 0.75f, 0.25f),
    layer_table::Plain(kListNemocyteSmaller, kTexNemocyteSmall1),
    layer_table::Faded(kListNemocyteSmaller, kTexNemocyteSmall2, layer_table::A, 8, 4, 0.75f, 0.25f),

    layer_table::Plain(kListOvariumSmaller, kTexOvariumBase1Small),
    layer_table::Faded(kListOvariumSmaller, kTexOvariumBase2Small, layer_table::Add, 20, 0, 0.7f, 0),
    layer_table::Plain(kListOvariumBigger, kTexOvariumBase1Big),
    layer_table::Full(kListOvariumBigger, kTexOvariumBase2Big, layer_table::A, 0, 2, 0.4f, 0.4f, 2, 1.04f, 0.02f),
    layer_table::Faded(kListOvariumInter, kTexOvariumBase1Inter, layer_table::A, 0, 0, 0.8f, 0),

    layer_table::Plain(kListBiophobeSmaller, kTexBiophobeSmall1, layer_table::A, 8),
    layer_table::Full(kListBiophobeSmaller, kTexBiophobeSmall2, layer_table::A, -8, 0, 1, 0, 0, 0.95f, 0),
    layer_table::Plain(kListBiophobeBigger, kTexBiophobeBig1, layer_table::A, 8),
    layer_table::Full(kListBiophobeBigger, kTexBiophobeBig2, layer_table::A, -8, 0, 0.6f, 0, 0, 0.95f, 0),
    layer_table::Plain(kListBiophobeInter, kTexBiophobeInter),

    layer_table::Plain(kListFeraxBigger, kTexFeraxBig1, layer_table::A, 40),
    layer_table::Full(kListFeraxBigger, kTexFeraxBig2, layer_table::Add, 0, 2.6f, 0.9f, 0.1f, 2.6f, 1.4f, 0.2f),
    layer_table::Plain(kListFeraxSmaller, kTexFeraxSmall1, layer_table::A, 40),
    layer_table::Full(kListFeraxSmaller, kTexFeraxSmall2, layer_table::Add, 0, 2.6f, 0.9f, 0.1f, 2.6f, 1.4f, 0.2f),
    layer_table::Plain(kListFeraxInter, kTexFeraxInter),

    layer_table::Plain(kListFeedingGlow, kTexBlobInnards, layer_table::Add),
    layer_table::Plain(kListFeedingSparkles, kTexBlobSparkles, layer_table::Add),
    {kListSparkle, ELayerKind::Sparkle, kTexAnimSparkle, kAdditiveBlend},
    {kListRepulsorSparkle, ELayerKind::RepulsorSparkle, kTexAnimSparkle, kAdditiveBlend},
};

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

constexpr bool LayerTableIsInListOrder()
{
    int last = 0;
    for (const LayerRow& row : kLayerTable) {
        if (row.m_List < last || row.m_List >= kLayerListCount)
            return false;
        last = row.m_List;
    }
    return true;
}
static_assert(LayerTableIsInListOrder(), "kLayerTable must run through the lists in order");
