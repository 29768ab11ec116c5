/*
 * Keeps one renderer pointer per kind in a table that starts out null. Setting a kind outside the
 * table does nothing, and asking for one gives null, like an unfilled entry.
 */
#include "particles/ParticleRenderer.h"

namespace {
CParticleSystemRenderer* g_ParticleRenderers[kParticleRendererCount] = {};

bool InTable(EParticleRenderer which)
{
    const int i = static_cast<int>(which);
    return i >= 0 && i < kParticleRendererCount;
}
} // namespace

void SetParticleRenderer(EParticleRenderer which, CParticleSystemRenderer* renderer)
{
    if (InTable(which))
        g_ParticleRenderers[static_cast<int>(which)] = renderer;
}

CParticleSystemRenderer* GetParticleRenderer(EParticleRenderer which)
{
    return InTable(which) ? g_ParticleRenderers[static_cast<int>(which)] : nullptr;
}
