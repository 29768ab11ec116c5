// The particles' part of the renderer: its particle renderers and the particle step of a frame.
#include "render/BlobRenderer.h"

#include "game/GameView.h"
#include "particles/WorldParticles.h"
#include "render/ParticleRendererSet.h"

#include <algorithm>
#include <cmath>

void IBlobRenderer::SetParticles(CWorldParticles* particles)
{
    m_Particles = particles;
    LendParticleLooks();
}

void IBlobRenderer::CreateParticleRenderers()
{
    if (m_ParticleRenderers)
        return;
    m_ParticleRenderers = std::make_unique<CParticleRendererSet>(*this);
    LendParticleLooks();
}

void IBlobRenderer::LendParticleLooks()
{
    if (m_Particles && m_ParticleRenderers)
        m_Particles->SetLooks(&m_ParticleRenderers->GetPlayerLook(), &m_ParticleRenderers->GetFeraxLook());
}

void IBlobRenderer::DrawParticles()
{
    if (!m_Particles || !m_View)
        return;
    // The clouds fade in with the world, but sooner: the fourth root of its opacity.
    const float fade = m_View->m_Fade > 0.0f ? std::min(m_View->m_Fade, 1.0f) : 0.0f;
    const float alpha = std::pow(fade, 0.25f);
    m_Particles->Manager().Draw(alpha);
}
