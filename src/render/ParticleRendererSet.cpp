/*
 * Builds one renderer for each row of a fixed table and publishes it to the particle systems under
 * the row's kind. A row decides the class, the frames and the blending. The set owns the resulting
 * objects while the shared renderer table gets plain pointers, so the destructor has to withdraw
 * those before the objects go. Two further looks are prepared apart from the rows.
 */
#include "render/ParticleRendererSet.h"

#include "render/ResourceTables.h"
#include "render/Resources.h"

namespace {

// What each renderer draws with, in the order of the renderer table.
struct ParticleRendererEntry {
    EParticleRenderer m_Kind;
    bool m_Cloud; // draws the clouds that follow blobs, not command-driven particles
    int m_FrameCount;
    // Only the first m_FrameCount entries are used; the others merely fill the array.
    ETexture m_Textures[2];
    BlendPair m_Blend;
};

constexpr ParticleRendererEntry kParticleRendererTable[] = {
    {EParticleRenderer::Collision, false, 1, {kTexCircle, kTexCircle}, kAdditiveBlend},
    {EParticleRenderer::FireMass, false, 1, {kTexWhiteBlob, kTexWhiteBlob}, kAlphaBlend},
    {EParticleRenderer::BlobTrail, false, 1, {kTexTrailSparkle, kTexTrailSparkle}, kAlphaBlend},
    {EParticleRenderer::Atomic, true, 1, {kTexParticleAtomic, kTexParticleAtomic}, kAdditiveBlend},
    // The second frame: the cells of an ovarium smaller than the player.
    {EParticleRenderer::Volvox, true, 2, {kTexOvariumParticleBig, kTexOvariumParticleSmall}, kAlphaBlend},
    // No frame: the hazes are drawn with the look their owner gives them.
    {EParticleRenderer::Noise, true, 0, {kTexParticleAtomic, kTexParticleAtomic}, kAdditiveBlend},
};

// Row i must have kind i, no row may name more frames than m_Textures holds, and the rows must
// match the renderer count; otherwise the build stops.
constexpr bool TableFollowsTheRendererOrder()
{
    int i = 0;
    for (const ParticleRendererEntry& entry : kParticleRendererTable)
        if (static_cast<int>(entry.m_Kind) != i++ || entry.m_FrameCount > 2)
            return false;
    return i == kParticleRendererCount;
}
static_assert(TableFollowsTheRendererOrder(), "one entry per particle renderer, in the table's order");

ParticleFrame MakeFrame(ETexture texture, BlendPair blend)
{
    return ParticleFrame{GetResources().GetTexture(texture), blend.m_Src, blend.m_Dst};
}

} // namespace

CParticleRendererSet::CParticleRendererSet(IBlobRenderer& renderer)
    : m_PlayerTrailTexture(MakeFrame(kTexParticleAtomic, kAdditiveBlend)),
      m_FeraxParticleTexture(MakeFrame(kTexParticleFerax, kAdditiveBlend))
{
    for (const ParticleRendererEntry& entry : kParticleRendererTable) {
        std::unique_ptr<CParticleSystemRenderer_TextureBase> made;
        if (entry.m_Cloud)
            made = std::make_unique<CPhysicsParticleSystemRenderer_Texture>(renderer);
        else
            made = std::make_unique<CParticleSystemRenderer_Texture>(renderer);
        for (int f = 0; f < entry.m_FrameCount; ++f)
            made->AddFrame(MakeFrame(entry.m_Textures[f], entry.m_Blend));
        // The pointer has to be taken before the move empties made. The object itself stays where
        // it is, so the published pointer remains valid.
        SetParticleRenderer(entry.m_Kind, made.get());
        m_Renderers[static_cast<size_t>(entry.m_Kind)] = std::move(made);
    }
}

CParticleRendererSet::~CParticleRendererSet()
{
    // The comparison leaves an entry alone if another renderer has since taken its place.
    for (const ParticleRendererEntry& entry : kParticleRendererTable)
        if (GetParticleRenderer(entry.m_Kind) == m_Renderers[static_cast<size_t>(entry.m_Kind)].get())
            SetParticleRenderer(entry.m_Kind, nullptr);
}

// The reference is good only while the set lives.
CParticleSystemRenderer_TextureBase& CParticleRendererSet::Get(EParticleRenderer which) const
{
    return *m_Renderers[static_cast<size_t>(which)];
}
