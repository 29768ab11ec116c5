// Every blob of the world, in the look of its kind and of its size relative to the player.
#include "render/BlobRenderer.h"

#include "core/Math.h"
#include "game/GameView.h"
#include "render/AlphaCells.h"
#include "render/Batcher.h"
#include "render/Image.h"
#include "render/BlobLook.h"
#include "render/Resources.h"
#include "render/Texture.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace {

// Layers fainter than this are not drawn.
constexpr float kFaintestLayer = 0.02f;
// A big sprite leaves out the empty ones of its cells, a sixteenth of its side each.
constexpr int kSpriteCells = 16;
// A ratio of radii, or "far bigger" when the player has no size to compare with.
constexpr float kFarBigger = 1.0e6f;

bool Drawable(const CTexture* texture) { return texture && texture->HasImage(); }

float RelativeSize(float radius, float playerRadius)
{
    const float rel = radius / playerRadius;
    return playerRadius > 0.0f && IsFinite(rel) ? rel : kFarBigger;
}

// The disc of this reach around the blob lies wholly outside the view (tested in y first).
bool OutsideView(const CGameView& view, const CBlob& blob, float reach)
{
    if (blob.m_Y - reach > view.m_ViewTop || blob.m_Y + reach < view.m_ViewBottom)
        return true;
    return blob.m_X + reach < view.m_ViewLeft || blob.m_X - reach > view.m_ViewRight;
}

} // namespace

void IBlobRenderer::AddSprite(CTexture& texture, float cx, float cy, float half, float degrees)
{
    const int width = texture.GetImage().IsNull() ? 0 : texture.GetImage()->GetWidth();
    const float side = 2.0f * half * Zoom();
    // Only sprites big on screen are worth looking up: the rest are drawn whole anyway.
    const CAlphaCells* cells = side >= kSplitSpritePixels ? &CellsOf(texture, kSpriteCells) : nullptr;
    ::AddSprite(*m_WorldBatcher, cells, width, Zoom(), cx, cy, half, degrees);
}

float IBlobRenderer::Zoom() const { return m_View && m_View->m_Zoom > 0.0f ? m_View->m_Zoom : 1.0f; }

float IBlobRenderer::WorldFade() const { return m_View ? m_View->m_Fade : 1.0f; }

void IBlobRenderer::DrawBlob(const CBlob& blob, bool isPlayer, float rel, float alpha)
{
    // A blob of no size (or of no size relative to the player) has nothing to show.
    if (!(blob.m_Radius > 0.0f) || !IsFinite(blob.m_Radius) || !(rel > 0.0f) || !IsFinite(rel) ||
        !(alpha > 0.0f))
        return;
    CResources& store = GetResources();
    CBatcher& batcher = *m_WorldBatcher;
    const float zoom = Zoom();
    const float screenRadius = blob.m_Radius * zoom;
    BlobLook look = ChooseBlobLook(blob, isPlayer, rel, screenRadius, CurrentBlobLookSettings());

    CTexture* disc = store.GetTexture(kTexWhiteBlob);
    if (Drawable(disc)) {
        const BlobDot dot = ChooseBlobDot(blob, isPlayer, rel, screenRadius, zoom, disc->GetScale(), alpha, look);
        if (dot.m_Draw) {
            batcher.SetState(disc, kAlphaBlend);
            batcher.SetColorV(dot.m_Color);
            AddSprite(*disc, blob.m_X, blob.m_Y, dot.m_HalfSize, 0.0f);
        }
    }

    const bool inBand = rel > 0.85f && rel <= 1.0f;
    const float turn = look.m_ExtraAngle + blob.m_Angle;
    for (int i = 0; i < look.m_ListCount; ++i) {
        const BlobLookList& chosen = look.m_Lists[i];
        const float size = inBand && i > 0 ? chosen.m_SizeFactor : 1.0f;
        for (const auto& generator : store.GetLayerList(chosen.m_List).generators) {
            BlobLayerSet set;
            generator->GetLayers(set, m_AnimTime, blob.m_AnimNoise);
            for (int k = 0; k < set.count; ++k) {
                const BlobLayer& layer = set.layers[k];
                const float a = std::min(1.0f, alpha * layer.a * chosen.m_AlphaFactor * look.m_Fade);
                if (!(a > kFaintestLayer) || !Drawable(layer.texture))
                    continue;
                batcher.SetState(layer.texture, set.src, set.dst, 48);
                if (blob.m_IsAntimatter)
                    batcher.SetColor(0.0f, 0.8f * layer.g, 0.8f * layer.b, a); // matter's red removed
                else
                    batcher.SetColor(layer.r, layer.g, layer.b, a);
                AddSprite(*layer.texture, blob.m_X, blob.m_Y, layer.texture->GetScale() * blob.m_Radius * size * layer.scale,
                          layer.rotation + turn);
            }
        }
    }

    CTexture* eye = look.m_Eye >= 0 ? store.GetTexture(static_cast<ETexture>(look.m_Eye)) : nullptr;
    if (Drawable(eye) && blob.m_Brain) {
        const float lx = blob.m_Brain->m_LookX, ly = blob.m_Brain->m_LookY;
        batcher.SetState(eye, look.m_EyeAdditive ? kAdditiveBlend : kAlphaBlend);
        batcher.SetColor(1.0f, 1.0f, 1.0f, alpha * 0.9f * (lx * lx + ly * ly));
        batcher.AddSquare(blob.m_X + 0.65f * blob.m_Radius * lx, blob.m_Y + 0.65f * blob.m_Radius * ly,
                          eye->GetScale() * blob.m_Radius * 0.35f);
    }
}

void IBlobRenderer::DrawBlobs()
{
    if (!m_World || !m_View)
        return;
    const float fade = WorldFade();
    if (fade < 1.0f / 255.0f)
        return;
    const CDavodavuva& world = *m_World;
    const CBlob& player = world.Blob(0);
    for (int i = 1; i < world.m_BlobCount; ++i) {
        const CBlob& blob = world.Blob(i);
        const float reach = blob.m_Radius * (blob.IsGravityBody() ? 1.3f : 1.05f);
        if (OutsideView(*m_View, blob, reach))
            continue;
        DrawBlob(blob, false, RelativeSize(blob.m_Radius, player.m_Radius), fade);
    }
    // The player is always on top.
    if (world.m_Zone != 0 && !world.m_PlayerDead && world.m_BlobCount > 0)
        DrawBlob(player, true, 1.0f, fade);
}
