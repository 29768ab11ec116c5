// The command-driven systems on screen: sparks, puffs and the player's trail.
#include "render/ParticleRenderers.h"

#include "game/GameView.h"
#include "particles/ParticleSystem.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"

#include <algorithm>

namespace {

// Particles fainter than this are not drawn.
constexpr float kLeastAlpha = 0.02f;
// Nor those smaller than half a pixel.
constexpr float kLeastPixels = 0.5f;
// Room a new group of the batcher starts with.
constexpr int kGroupVertices = 48;

} // namespace

bool CParticleSystemRenderer_TextureBase::GetView(ParticleView& view) const
{
    const CGameView* game = m_Renderer.GetView();
    if (!game)
        return false;
    view.m_Left = game->m_ViewLeft;
    view.m_Right = game->m_ViewRight;
    view.m_Bottom = game->m_ViewBottom;
    view.m_Top = game->m_ViewTop;
    view.m_Zoom = game->m_Zoom;
    return true;
}

void CParticleSystemRenderer_Texture::Draw(CParticleSystemBase& system, float /*alpha*/)
{
    if (auto* particles = dynamic_cast<CParticleSystem*>(&system))
        DrawSystem(*particles);
}

void CParticleSystemRenderer_Texture::DrawSystem(CParticleSystem& system)
{
    ParticleView view;
    if (system.m_Opacity < kLeastAlpha || m_Frames.empty() || !GetView(view))
        return;
    const float ox = system.m_Local ? system.m_Origin.x : 0.0f;
    const float oy = system.m_Local ? system.m_Origin.y : 0.0f;
    CBatcher& batcher = m_Renderer.GetWorldBatcher();
    for (int32_t i = 0; i < system.m_Count;) {
        const Particle& p = system.m_Particles[i];
        const float x = ox + p.m_Position.x, y = oy + p.m_Position.y;
        const float sx = p.m_Size.x, sy = p.m_Size.y;
        if (view.IsOutside(x, y, sx, sy)) {
            // The last particle moves into the hole: the same index is looked at again.
            if (system.m_CullOffscreen)
                system.RemoveParticle(i);
            else
                ++i;
            continue;
        }
        ++i;
        // Written so that a size that is not a number counts as too small.
        if (!(view.m_Zoom * std::max(sx, sy) >= kLeastPixels))
            continue;
        const float a = p.m_Color[3] * system.m_Opacity;
        const ParticleFrame* frame = FrameAt(m_Frames.data(), m_Frames.size(), p.m_Frame);
        if (a < kLeastAlpha || !frame || !frame->m_Texture)
            continue;
        batcher.SetColor(p.m_Color[0], p.m_Color[1], p.m_Color[2], a);
        batcher.SetState(frame->m_Texture, frame->m_Src, frame->m_Dst, kGroupVertices);
        // Sparks and puffs are unturned squares: the same quad without the trigonometry.
        if (p.m_Angle == 0.0f && sx == sy)
            batcher.AddSquare(x, y, sx);
        else
            batcher.AddRotatedRect(x, y, sx, sy, p.m_Angle);
    }
}
