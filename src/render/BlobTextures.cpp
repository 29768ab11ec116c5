/*
 * Fills the caller's BlobLayerSet from settings fixed at construction plus the time and noise
 * passed in. Nothing is kept between calls, so equal inputs give equal layers. One kind shapes a
 * single layer with sine waves; the other lays out three copies and leaves their scale to
 * CopyScale, which a derived class replaces.
 */
#include "render/BlobTextures.h"

#include <cmath>

namespace {

float Wave(float rate, float base, float amp, float t) { return rate != 0.0f ? base + amp * std::sin(rate * t) : base; }

// The turn of a sparkle copy from one of the blob's random values: a fixed angle and a slow
// drift of its own.
float SparkleRotation(uint32_t r, float t)
{
    // With r = 410 the angle starts at 50 and drifts by -0.15 x (10 - 25) = 2.25 per unit of time.
    return static_cast<float>(r % 360u) + (-0.15f * t) * (static_cast<float>(r % 50u) - 25.0f);
}

} // namespace

SingleBlobTexture::SingleBlobTexture(CTexture* texture, BlendPair blend, float spinRate, float alphaWaveRate,
                                     float alphaBase, float alphaWaveAmp, float scaleWaveRate, float scaleBase,
                                     float scaleWaveAmp)
    : m_Texture(texture), m_Blend(blend), m_SpinRate(spinRate), m_AlphaWaveRate(alphaWaveRate),
      m_AlphaBase(alphaBase), m_AlphaWaveAmp(alphaWaveAmp), m_ScaleWaveRate(scaleWaveRate), m_ScaleBase(scaleBase),
      m_ScaleWaveAmp(scaleWaveAmp)
{
}

void SingleBlobTexture::GetLayers(BlobLayerSet& out, float time, const BlobAnimNoise&) const
{
    out.src = m_Blend.m_Src;
    out.dst = m_Blend.m_Dst;
    BlobLayer& layer = out.layers[0];
    layer.texture = m_Texture;
    layer.scale = Wave(m_ScaleWaveRate, m_ScaleBase, m_ScaleWaveAmp, time);
    layer.a = Wave(m_AlphaWaveRate, m_AlphaBase, m_AlphaWaveAmp, time);
    // Black at zero alpha or below keeps a hidden layer from adding light when the source factor
    // ignores alpha.
    const float white = layer.a > 0.0f ? 1.0f : 0.0f;
    layer.r = layer.g = layer.b = white;
    layer.rotation = time * m_SpinRate;
    out.count = 1;
}

AnimatedSparkleBlobTexture::AnimatedSparkleBlobTexture(CTexture* texture, BlendPair blend, float strength)
    : m_Texture(texture), m_Blend(blend), m_Strength(strength)
{
}

// Depends on i + p alone: copy 0 ends a phase at 0.85, where copy 1 begins the next.
float AnimatedSparkleBlobTexture::CopyScale(int i, float p) const { return 0.8f + 0.05f * static_cast<float>(i) + 0.05f * p; }

float AnimatedRepulsorSparkleBlobTexture::CopyScale(int i, float p) const { return 0.5f * static_cast<float>(i) + 0.5f * p; }

void AnimatedSparkleBlobTexture::GetLayers(BlobLayerSet& out, float time, const BlobAnimNoise& noise) const
{
    out.src = m_Blend.m_Src;
    out.dst = m_Blend.m_Dst;
    const float p = noise.m_Phase;
    // Strength 0.8 at phase 0.25 gives 0.2, 0.8 and 0.6.
    const float alphas[3] = {p * m_Strength, m_Strength, (1.0f - p) * m_Strength};
    for (int i = 0; i < 3; ++i) {
        BlobLayer& layer = out.layers[i];
        layer.texture = m_Texture;
        layer.r = layer.g = layer.b = 1.0f;
        layer.a = alphas[i];
        layer.scale = CopyScale(i, p);
        layer.rotation = SparkleRotation(noise.m_Values[i], time);
    }
    out.count = 3;
}
