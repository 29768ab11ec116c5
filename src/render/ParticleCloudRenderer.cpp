// The clouds that follow creatures and the player: cells and haze as quads, sparks as ribbons.
#include "render/ParticleRenderers.h"

#include "particles/PhysicsParticleSystem.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

constexpr int kGroupVertices = 48;
// A colour byte of 0: nothing of the quad would show.
constexpr float kInvisibleAlpha = 1.0f / 255.0f;

// Wide trails (the biophobe's sparks) are laid out in cloud units and drawn scaled by the
// cloud: broad and faint. The others are narrow and brighter, in world units.
constexpr float kWideRibbonWidth = 6.5f;
constexpr float kWideRibbonAlpha = 0.03f;
constexpr float kNarrowRibbonWidth = 0.3f; // times the cloud radius
constexpr float kNarrowRibbonAlpha = 0.2f;
// A biophobe's sparks lean towards where it looks and spread while it is excited.
constexpr float kLookLean = 0.4f;       // times the blob radius
constexpr float kExcitementSpread = 0.02f; // cloud units per degree a second

} // namespace

void CPhysicsParticleSystemRenderer_Texture::Draw(CParticleSystemBase& system, float alpha)
{
    const auto* cloud = dynamic_cast<const CPhysicsParticleSystem*>(&system);
    if (!cloud)
        return;
    if (cloud->m_DrawHeads)
        DrawHeads(*cloud, alpha);
    if (cloud->m_DrawTrails)
        DrawTrails(*cloud, alpha);
}

float CPhysicsParticleSystemRenderer_Texture::PlayerRadius() const
{
    const CDavodavuva* world = m_Renderer.GetWorld();
    return world && world->m_BlobCount > 0 ? world->Blob(0).m_Radius : 0.0f;
}

void CPhysicsParticleSystemRenderer_Texture::DrawHeads(const CPhysicsParticleSystem& system, float alpha)
{
    ParticleView view;
    if (!GetView(view))
        return;
    // The noise renderer has no frame of its own and draws only with the system's look.
    const ParticleFrame* frame = ChooseHeadFrame(system, m_Frames.data(), m_Frames.size(), PlayerRadius());
    if (!frame || !frame->m_Texture)
        return;
    CBatcher& batcher = m_Renderer.GetWorldBatcher();
    batcher.SetState(frame->m_Texture, frame->m_Src, frame->m_Dst, kGroupVertices);
    const float ox = system.m_Local ? system.m_Origin.x : 0.0f;
    const float oy = system.m_Local ? system.m_Origin.y : 0.0f;
    for (const PhysicsParticle& p : system.m_Particles) {
        const float x = ox + p.m_Position.x, y = oy + p.m_Position.y;
        const float f = p.m_SizeIsRelative ? p.m_Size * system.m_CloudRadius : p.m_Size;
        const float a = alpha * p.m_Color[3];
        if (a < kInvisibleAlpha || view.IsOutside(x, y, 2.0f * f, 2.0f * f))
            continue;
        batcher.SetColor(p.m_Color[0], p.m_Color[1], p.m_Color[2], a);
        // The haze's motes are unturned squares: the same quad without the trigonometry.
        if (p.m_Angle == 0.0f && p.m_Aspect == 1.0f)
            batcher.AddSquare(x, y, f);
        else
            batcher.AddRotatedRect(x, y, f * p.m_Aspect, f / p.m_Aspect, p.m_Angle);
    }
}

void CPhysicsParticleSystemRenderer_Texture::DrawTrails(const CPhysicsParticleSystem& system, float alpha)
{
    IBlobRenderer& r = m_Renderer;
    if (system.m_Local) {
        r.PushMatrix();
        r.Translate(system.m_Origin.x, system.m_Origin.y, 0.0f);
        float spread = 0.0f;
        const CBlob* blob = system.m_Blob;
        if (blob && blob->m_Brain && blob->m_Brain->m_Type == kBrainBiophobe) {
            const CBlobBrain& brain = *blob->m_Brain;
            r.Translate(kLookLean * blob->m_Radius * brain.m_LookX, kLookLean * blob->m_Radius * brain.m_LookY, 0.0f);
            spread = kExcitementSpread * brain.m_Excitement;
        }
        if (system.m_WideTrails)
            r.Scale(spread + system.m_CloudRadius);
    }
    r.SetBlend(BLEND_SRC_ALPHA, BLEND_ONE);
    r.DisableTexturing();
    const float width = system.m_WideTrails ? kWideRibbonWidth : kNarrowRibbonWidth * system.m_CloudRadius;
    const float a = alpha * (system.m_WideTrails ? kWideRibbonAlpha : kNarrowRibbonAlpha);
    for (const PhysicsParticle& p : system.m_Particles) {
        DrawRibbon(p.m_Trail, system.m_Time, width, a);
        DrawRibbon(p.m_Trail, system.m_Time, -width, a);
    }
    // The batcher draws its textured groups with texturing on.
    r.EnableTexturing();
    if (system.m_Local)
        r.PopMatrix();
}

void CPhysicsParticleSystemRenderer_Texture::DrawRibbon(const ParticleTrail& trail, float now, float width,
                                                       float alpha)
{
    const int32_t count = trail.BuildStrip(now, width, alpha, m_Ribbon);
    if (count <= 2)
        return;
    const int first = m_Renderer.InterleavedArrays(ARRAY_C4UB_V2F, 0, m_Ribbon.data());
    m_Renderer.DrawArrays(PRIM_TRIANGLE_STRIP, first, count);
}
