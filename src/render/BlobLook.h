#pragma once
#include "render/ResourceTables.h"

class CBlob;

// How one blob is drawn: which layer lists, at what opacity and size, with which eye and dot.
// The choice depends on the blob's kind and on its size relative to the player: a blob smaller
// than the player (safe to absorb) wears its smaller look, a bigger one (dangerous) its bigger
// look, and in a narrow band just below the player's size the smaller look cross-fades into an
// intermediate one, so a blob visibly changes colour as it nears the player's size.

// The settings the choice reads.
struct BlobLookSettings {
    bool m_DrawSparkles = true;
    float m_SparkleFullSize = 21.0f; // on-screen radius from which sparkles show fully
    float m_SparkleNoneSize = 16.0f; // up to which they do not show
    bool m_DrawFeedingGlow = true;
};
// From the console settings.
BlobLookSettings CurrentBlobLookSettings();

struct BlobLookList {
    ELayerList m_List;
    float m_AlphaFactor = 1.0f;
    float m_SizeFactor = 1.0f;
};

struct BlobLook {
    static constexpr int kMaxLists = 4;
    BlobLookList m_Lists[kMaxLists];
    int m_ListCount = 0;
    // The blob's kind has a look of its own (creatures, repulsors, targets and prey, gravity
    // bodies, the player in play): its dot stays visible up to 10 pixels instead of 2.
    bool m_Rich = false;
    bool m_Plain = false;
    bool m_Bigger = false;
    // Only a nemocyte's or a ferax's; -1 for none.
    int m_Eye = -1;
    bool m_EyeAdditive = false;
    float m_ExtraAngle = 0.0f; // degrees
    // The overall opacity factor: specks fade as the player zooms far away.
    float m_Fade = 1.0f;

    void Add(ELayerList list, float alphaFactor = 1.0f, float sizeFactor = 1.0f);
};

// The look of a blob drawn `screenRadius` pixels in radius, `relativeSize` times the player's
// radius (both finite and above 0).
BlobLook ChooseBlobLook(const CBlob& blob, bool isPlayer, float relativeSize, float screenRadius,
                        const BlobLookSettings& settings);

// The soft dot under a blob: drawn when the blob is small on screen, and always for gravity
// bodies and repulsors.
struct BlobDot {
    bool m_Draw = false;
    float m_HalfSize = 0.0f; // world units
    float m_Color[4] = {};
};
// `discScale` is the dot picture's drawing scale, `zoom` pixels per world unit. The dot of a
// tiny plain blob fades its look (the look's m_Fade) along with it.
BlobDot ChooseBlobDot(const CBlob& blob, bool isPlayer, float relativeSize, float screenRadius, float zoom,
                      float discScale, float alpha, BlobLook& look);
