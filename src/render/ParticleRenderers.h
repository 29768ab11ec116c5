#pragma once
#include <vector>

#include "particles/ParticleRenderer.h"
#include "particles/ParticleTrail.h"

class CParticleSystem;
class CPhysicsParticleSystem;
class IBlobRenderer;

// The world rectangle of the frame being drawn and its zoom (pixels per world unit).
struct ParticleView {
    float m_Left = 0.0f, m_Right = 0.0f, m_Bottom = 0.0f, m_Top = 0.0f;
    float m_Zoom = 0.0f;

    // The box x - hx .. x + hx, y - hy .. y + hy lies wholly outside the rectangle.
    bool IsOutside(float x, float y, float hx, float hy) const
    {
        return x + hx < m_Left || x - hx > m_Right || y + hy < m_Bottom || y - hy > m_Top;
    }
};

// The renderers that draw particles as textured quads into the renderer's world batcher, with
// a table of frames (texture and blending) that the particles name by index.
class CParticleSystemRenderer_TextureBase : public CParticleSystemRenderer {
public:
    explicit CParticleSystemRenderer_TextureBase(IBlobRenderer& renderer) : m_Renderer(renderer) {}
    void AddFrame(const ParticleFrame& frame) { m_Frames.push_back(frame); }

protected:
    // The view of the frame being drawn; false outside a frame.
    bool GetView(ParticleView& view) const;

    IBlobRenderer& m_Renderer;
    std::vector<ParticleFrame> m_Frames;
};

// The command-driven systems (sparks, puffs, the player's trail): one rotated quad a particle.
// A particle wholly off screen is removed when its system culls, otherwise skipped; one smaller
// than half a pixel, or nearly transparent, is skipped.
class CParticleSystemRenderer_Texture : public CParticleSystemRenderer_TextureBase {
public:
    using CParticleSystemRenderer_TextureBase::CParticleSystemRenderer_TextureBase;
    // The alpha of the world's fade is not used: the sparks keep their brightness.
    void Draw(CParticleSystemBase& system, float alpha) override;

private:
    void DrawSystem(CParticleSystem& system);
};

// The clouds that follow blobs: a quad per particle head, and the ribbon trails drawn at once
// through the renderer's vertex arrays (additive and untextured).
class CPhysicsParticleSystemRenderer_Texture : public CParticleSystemRenderer_TextureBase {
public:
    using CParticleSystemRenderer_TextureBase::CParticleSystemRenderer_TextureBase;
    void Draw(CParticleSystemBase& system, float alpha) override;

private:
    void DrawHeads(const CPhysicsParticleSystem& system, float alpha);
    void DrawTrails(const CPhysicsParticleSystem& system, float alpha);
    void DrawRibbon(const ParticleTrail& trail, float now, float width, float alpha);
    float PlayerRadius() const;

    std::vector<TrailVertex> m_Ribbon; // scratch, kept between ribbons
};
