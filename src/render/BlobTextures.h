#pragma once
#include "render/BlobLayers.h"

// The layer generators the resource store fills the blob layer lists with.

// One layer whose alpha and scale may oscillate with the animation time; it turns at a fixed
// rate. Its colour is white while it shows (the pictures carry the colours).
class SingleBlobTexture : public BlobTexture {
public:
    SingleBlobTexture(CTexture* texture, BlendPair blend, float spinRate, float alphaWaveRate, float alphaBase,
                      float alphaWaveAmp, float scaleWaveRate, float scaleBase, float scaleWaveAmp);
    void GetLayers(BlobLayerSet& out, float time, const BlobAnimNoise& noise) const override;

private:
    CTexture* m_Texture;
    BlendPair m_Blend;
    float m_SpinRate;
    float m_AlphaWaveRate, m_AlphaBase, m_AlphaWaveAmp;
    float m_ScaleWaveRate, m_ScaleBase, m_ScaleWaveAmp;
};

// Three copies of a glint picture that twinkle: as the blob's noise phase runs from 0 to 1 the
// first copy fades in and the last fades out, and when the phase wraps the random values shift
// by one place, so every copy takes its neighbour's angle and nothing jumps.
class AnimatedSparkleBlobTexture : public BlobTexture {
public:
    AnimatedSparkleBlobTexture(CTexture* texture, BlendPair blend, float strength);
    void GetLayers(BlobLayerSet& out, float time, const BlobAnimNoise& noise) const override;

protected:
    // The scale of copy i (0..2) at phase p.
    virtual float CopyScale(int i, float p) const;

private:
    CTexture* m_Texture;
    BlendPair m_Blend;
    float m_Strength;
};

// The repulsor's sparkle: the same three copies, spreading outward as the phase runs.
class AnimatedRepulsorSparkleBlobTexture : public AnimatedSparkleBlobTexture {
public:
    using AnimatedSparkleBlobTexture::AnimatedSparkleBlobTexture;

protected:
    float CopyScale(int i, float p) const override;
};
