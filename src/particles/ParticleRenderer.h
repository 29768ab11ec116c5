#pragma once
#include <cstddef>
#include <cstdint>

class CParticleSystemBase;
class CTexture; // the drawing side's texture; particles only pass the pointer along

// Which particle renderer draws a system: the entries of the renderer's table, in its order.
enum class EParticleRenderer : int32_t {
    Collision, // "circle.tga", additive
    FireMass,  // "whiteblob.tga", alpha
    BlobTrail, // the trail's "anim_sparkle.tga", alpha
    Atomic,    // "particle_atomic.tga", additive: heads off, ribbon trails
    Volvox,    // two frames: big cells, and small cells for a blob smaller than the player
    Noise,     // no frame of its own: draws with the system's look
};
constexpr int kParticleRendererCount = 6;

// A texture and its blending (the renderer's blend factor codes).
struct ParticleFrame {
    CTexture* m_Texture = nullptr; // not owned
    int32_t m_Src = 0;
    int32_t m_Dst = 0;
};

// Frame `index` of a renderer's table, or null when the table has no such entry.
inline const ParticleFrame* FrameAt(const ParticleFrame* frames, size_t count, int32_t index)
{
    return frames && index >= 0 && static_cast<size_t>(index) < count ? &frames[index] : nullptr;
}

// Draws one kind of system. The drawing side makes one per entry of the table and keeps what
// it draws with (the blob renderer) itself.
class CParticleSystemRenderer {
public:
    virtual ~CParticleSystemRenderer() = default;
    // alpha: the world's fade for the frame.
    virtual void Draw(CParticleSystemBase& system, float alpha) = 0;
};

// The process-wide table that the systems' GetRenderer reads. It is empty until the drawing
// side fills it after its textures are loaded (and empties it before they go); a system whose
// renderer is not there is not drawn. Not owned.
void SetParticleRenderer(EParticleRenderer which, CParticleSystemRenderer* renderer);
CParticleSystemRenderer* GetParticleRenderer(EParticleRenderer which);
