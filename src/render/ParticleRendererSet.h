#pragma once
#include <array>
#include <memory>

#include "render/ParticleRenderers.h"

// The game's six particle renderers, one for each entry of the systems' renderer table, and
// the two looks the world's hazes wear (the player's and the feraxes'). Made once, after the
// textures are loaded; while the set lives its renderers are the table's entries.
class CParticleRendererSet {
public:
    explicit CParticleRendererSet(IBlobRenderer& renderer);
    // The table's entries that are still this set's are cleared first.
    ~CParticleRendererSet();
    CParticleRendererSet(const CParticleRendererSet&) = delete;
    CParticleRendererSet& operator=(const CParticleRendererSet&) = delete;

    CParticleSystemRenderer_TextureBase& Get(EParticleRenderer which) const;
    const ParticleFrame& GetPlayerLook() const { return m_PlayerTrailTexture; }
    const ParticleFrame& GetFeraxLook() const { return m_FeraxParticleTexture; }

private:
    std::array<std::unique_ptr<CParticleSystemRenderer_TextureBase>, kParticleRendererCount> m_Renderers;
    ParticleFrame m_PlayerTrailTexture;
    ParticleFrame m_FeraxParticleTexture;
};
