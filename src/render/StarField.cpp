/*
 * Scatters stars over the arena, ages them and hands the live ones to the batcher in one of two
 * styles. Build seeds the generator, works out how many stars the level gets and fills the front
 * of m_Stars; Draw then visits those m_Count records along the fancy or the plain path. Both paths
 * go through Age first, which sends an expired star back through Place. Build and Draw must be
 * given the same style, because the birth times are spread over that style's life.
 */
#include "render/StarField.h"

#include "core/Math.h"
#include "game/GameView.h"
#include "render/AlphaCells.h"
#include "render/Batcher.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace {

// Stars this faint are not drawn.
constexpr float kFaintestStar = 0.0039f;

} // namespace

void CStarField::Build(const CDavodavuva& world, float minZoom, float now, bool fancy, uint32_t seed)
{
    m_Random.Seed(seed);
    // The spread equals the divisor DrawFancy uses at the smallest zoom, so the parallax there
    // shrinks the field back to arena size: depth 2 and zoom 0.5 give a spread of 2 and a parallax
    // of 1/2.
    m_Spread = 1.0f + world.m_StarDepth * minZoom;
    if (!IsFinite(m_Spread))
        m_Spread = 1.0f;
    const float size = world.m_StarSize;
    // Both axes are stretched by the spread, hence its square: area 1000000, density 1, spread 2
    // and size 50 give 800 stars.
    const float wanted = g_ArenaArea * 0.5f * world.m_StarDensity * m_Spread * m_Spread / (size * size);
    // A star size of 0 (or nothing to spread them over) makes no stars rather than infinitely many.
    m_Count = size > 0.0f && wanted > 0.0f && IsFinite(wanted)
                  ? static_cast<int>(std::min(wanted, static_cast<float>(kMaxStars)))
                  : 0;
    const float life = fancy ? kFancyLife : kPlainLife;
    for (int i = 0; i < m_Count; ++i) {
        StarRecord& star = m_Stars[static_cast<size_t>(i)];
        Place(star);
        star.birth = m_Random.RandomFloat(now - life, now);
    }
}

void CStarField::Place(StarRecord& star)
{
    star.x = m_Random.RandomFloat(g_ArenaLeft, g_ArenaRight) * m_Spread;
    star.y = m_Random.RandomFloat(g_ArenaTop, g_ArenaBottom) * m_Spread;
    star.driftX = m_Random.RandomFloat(-20.0f, 20.0f);
    star.driftY = m_Random.RandomFloat(-20.0f, 20.0f);
    star.spin = m_Random.RandomFloat(-20.0f, 20.0f);
}

bool CStarField::Age(StarRecord& star, float now, float life, float& age)
{
    age = now - star.birth;
    if (age <= life)
        return true;
    // Its time is up: it is placed anew and born now, invisible this frame.
    Place(star);
    star.birth = now;
    return false;
}

void CStarField::Draw(CBatcher& batcher, CTexture* texture, const CAlphaCells* cells, const CDavodavuva& world,
                      const CGameView& view, float now, bool fancy)
{
    if (!texture || !texture->HasImage() || m_Count == 0)
        return;
    batcher.SetState(texture, kAlphaBlend);
    if (fancy)
        DrawFancy(batcher, cells, texture->GetImage()->GetWidth(), world, view, now);
    else
        DrawPlain(batcher, world, view, now);
}

void CStarField::DrawFancy(CBatcher& batcher, const CAlphaCells* cells, int pictureWidth, const CDavodavuva& world,
                           const CGameView& view, float now)
{
    const float depth = world.m_StarDepth, size = world.m_StarSize;
    const float g = 1.0f + depth * view.m_Zoom;
    const float brightness = 7.0f / (std::pow(5.0f * g, 0.7f) + 7.0f);
    const float parallax = 1.0f / g;
    const float cx = 0.5f * (view.m_ViewLeft + view.m_ViewRight);
    const float cy = 0.5f * (view.m_ViewTop + view.m_ViewBottom);
    for (int i = 0; i < m_Count; ++i) {
        StarRecord& star = m_Stars[static_cast<size_t>(i)];
        float age = 0.0f;
        // Ageing comes before the view tests, so stars outside the view are renewed too.
        if (!Age(star, now, kFancyLife, age))
            continue;
        const float f = age / kFancyLife;
        // The fade below reaches 0 at 0.75; beyond that its factor turns negative and squaring k
        // would light the star up again.
        if (f > 0.75f)
            continue;
        const float sy = cy + (star.y + 5.0f * f * star.driftY - cy) * parallax;
        const float half = parallax * f * size * 1.1f + 40.0f;
        if (sy - half > view.m_ViewTop || sy + half < view.m_ViewBottom)
            continue;
        const float sx = cx + parallax * (star.x + 5.0f * f * star.driftX - cx);
        if (sx + half < view.m_ViewLeft || sx - half > view.m_ViewRight)
            continue;
        // Fades in over the first twentieth of its life and out from 0.65 on.
        float k = 0.95f - f;
        if (f > 0.65f)
            k *= 1.0f - 10.0f * (f - 0.65f);
        else if (f < 0.05f)
            k *= 1.0f - 20.0f * (0.05f - f);
        const float a = k * k * brightness;
        // Written as a negated test so that a NaN is skipped as well.
        if (!(a >= kFaintestStar))
            continue;
        batcher.SetColor(1.0f, 1.0f, 1.0f, std::min(a, 1.0f));
        AddSprite(batcher, cells, pictureWidth, view.m_Zoom, sx, sy, half, (5.0f * f + 20.0f) * star.spin);
    }
}

void CStarField::DrawPlain(CBatcher& batcher, const CDavodavuva& world, const CGameView& view, float now)
{
    float q = 1.0f;
    if (world.m_Zone != 0) {
        // Depth 3 at zoom 1 gives 2 * sqrt(1/4) = 1; a result that is not finite leaves q at 1.
        const float v = 2.0f * std::sqrt(1.0f / (world.m_StarDepth + 1.0f / view.m_Zoom));
        if (IsFinite(v))
            q = v;
    }
    const float half = 1.5f / view.m_Zoom;
    for (int i = 0; i < m_Count; ++i) {
        StarRecord& star = m_Stars[static_cast<size_t>(i)];
        float age = 0.0f;
        if (!Age(star, now, kPlainLife, age))
            continue;
        if (star.x < view.m_ViewLeft || star.x > view.m_ViewRight || star.y < view.m_ViewBottom || star.y > view.m_ViewTop)
            continue;
        const float t = age / kPlainLife;
        // A triangle over the life: with q at 1 the alpha climbs to 0.5 at 1.5 seconds and falls
        // back to 0 at 3; a larger q lifts the peak, capped at 1.
        const float v = std::clamp(q * (t < 0.5f ? t : 1.0f - t), 0.0f, 1.0f);
        batcher.SetColor(1.0f, 1.0f, 1.0f, v);
        batcher.AddSquare(star.x, star.y, half);
    }
}
