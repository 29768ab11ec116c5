// The world around the blobs: the star field, the walls and the exit ring, the aiming arrow,
// and the level-of-detail switch.
#include "render/BlobRenderer.h"

#include "console/Settings.h"
#include "core/Log.h"
#include "core/Math.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "render/Batcher.h"
#include "render/Resources.h"
#include "render/StarField.h"
#include "sim/World.h"

#include <cmath>
#include <vector>

namespace {

// Every wall quad shows the middle of its picture, clear of the transparent ring.
constexpr float kWallUs[4] = {0.98f, 0.98f, 0.02f, 0.02f};
// Pairs with kWallUs corner by corner: the first two corners lie on the wall's edge, the last two
// on the far side of the band, so quads must list their corners in that order.
constexpr float kWallVs[4] = {0.02f, 0.98f, 0.98f, 0.02f};
// One piece covers 2 degrees.
constexpr int kArenaPieces = 180;
// Big fancy stars leave out the empty ones of their cells, a sixteenth of their side each.
constexpr int kStarCells = 16;
// Menu modes whose pages cover the whole view: no arrow over them.
constexpr int32_t kCoveringMenuModes[] = {10, 11};
constexpr float kPi = 3.14159265358979f;

bool InView(const CGameView& view, float x, float y)
{
    return x >= view.m_ViewLeft && x <= view.m_ViewRight && y >= view.m_ViewBottom && y <= view.m_ViewTop;
}

// The star field's sequence: the same for every visit of a level, different between levels.
uint32_t StarSeed(const CDavodavuva& world)
{
    // Multiplying between the xors makes the order of zone and level count, so swapping their
    // values changes the mix; unsigned overflow simply wraps.
    uint32_t h = static_cast<uint32_t>(world.m_LevelSeed) ^ 0x51ed27u;
    h = (h ^ static_cast<uint32_t>(world.m_Zone)) * 0x85ebca6bu;
    h = (h ^ static_cast<uint32_t>(world.m_Level)) * 0xc2b2ae35u;
    return h ^ (h >> 16);
}

} // namespace

// ---- the star field ----

void IBlobRenderer::InitStars() { m_StarsWanted = true; }

// Building waits until here because it needs both world and view; the request stays set while
// either is missing. The style is read once, so build, texture and draw agree within the frame.
void IBlobRenderer::DrawStars()
{
    if (!m_World || !m_View)
        return;
    const bool fancy = g_FancyStarsVar.GetBool();
    if (m_StarsWanted) {
        m_Stars->Build(*m_World, m_View->m_MinZoom, m_StarClock, fancy, StarSeed(*m_World));
        m_StarsWanted = false;
    }
    CTexture* texture = GetResources().GetTexture(fancy ? kTexTrailSparkle : kTexWhiteBlob);
    // The plain points draw without cells, and CellsOf is reached only once the texture has an
    // image.
    const CAlphaCells* cells = fancy && texture && texture->HasImage() ? &CellsOf(*texture, kStarCells) : nullptr;
    m_Stars->Draw(*m_WorldBatcher, texture, cells, *m_World, *m_View, m_StarClock, fancy);
}

void IBlobRenderer::ApplyDetailLevel(int level)
{
    // -1 turns into 4294967295, which fails each test below. Level 0 switches all three on, level
    // 1 drops the fancy stars, and from 2 on all three are off.
    const unsigned lod = static_cast<unsigned>(level); // a negative level turns everything off
    const bool wasFancy = g_FancyStarsVar.GetBool();
    g_FancyStarsVar.SetInt(lod == 0 ? 1 : 0);
    g_DrawFeedingGlowVar.SetInt(lod <= 1 ? 1 : 0);
    g_DrawParticlesVar.SetInt(lod <= 1 ? 1 : 0);
    // Star births are spread over the life of one style, 25 or 3 seconds, so a change of style
    // needs a new field; otherwise the current one carries on.
    if (wasFancy != g_FancyStarsVar.GetBool())
        InitStars();
}

// ---- walls and the exit ring ----

void IBlobRenderer::DrawLevelGeometry()
{
    if (!m_World || !m_View)
        return;
    const float thickness = g_ArenaBottom * 0.075f;
    for (int i = 0; i < m_World->m_GeometryCount; ++i)
        if (const ILevelGeom* wall = m_World->Geometry(i))
            DrawWall(*wall, thickness);
    if (m_World->m_GoalFlags & kGoalExit)
        DrawExitRing();
}

// Turns one wall into textured quads for the batcher: a band, and for a line also an end square,
// with t as the thickness. A line out of view returns early; a circle is tested piece by piece.
void IBlobRenderer::DrawWall(const ILevelGeom& wall, float t)
{
    CResources& store = GetResources();
    CTexture* piece = store.GetTexture(wall.m_Absorbs ? kTexWallPieceRed : kTexWallPiece);
    CBatcher& batcher = *m_WorldBatcher;
    const CGameView& view = *m_View;
    const auto select = [&](CTexture* texture) {
        batcher.SetState(texture, kAdditiveBlend);
        if (wall.m_Absorbs)
            batcher.SetColor(1.0f, 1.0f, 0.0f, 0.5f);
        else
            batcher.SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    };

    if (wall.GetKind() == ILevelGeom::kKindLine) {
        const auto& line = static_cast<const LineSegment&>(wall);
        if (std::fmax(line.m_X1, line.m_X2) < view.m_ViewLeft || std::fmin(line.m_X1, line.m_X2) > view.m_ViewRight ||
            std::fmax(line.m_Y1, line.m_Y2) < view.m_ViewBottom || std::fmin(line.m_Y1, line.m_Y2) > view.m_ViewTop)
            return;
        float nx = 0, ny = 0;
        line.GetNormal(nx, ny);
        // The band lies behind the wall, away from the play area.
        if (piece && piece->HasImage()) {
            select(piece);
            // Both ends, then the same two moved back by t against the normal: a wall along y = 0
            // with normal (0, 1) and t = 10 fills y from 0 to -10.
            const float xs[4] = {line.m_X1, line.m_X2, line.m_X2 - t * nx, line.m_X1 - t * nx};
            const float ys[4] = {line.m_Y1, line.m_Y2, line.m_Y2 - t * ny, line.m_Y1 - t * ny};
            batcher.AddQuadUV(xs, ys, kWallUs, kWallVs);
        }
        CTexture* corner = store.GetTexture(kTexWallPieceCorner);
        if (corner && corner->HasImage()) {
            select(corner);
            const float dx = line.m_UX, dy = line.m_UY;
            // Fills the corner beyond the second end, t along the wall's direction and t back. The
            // first end gets none, so walls chained end to start have one square per joint.
            const float xs[4] = {line.m_X2, line.m_X2 + t * dx, line.m_X2 + t * dx - t * nx, line.m_X2 - t * nx};
            const float ys[4] = {line.m_Y2, line.m_Y2 + t * dy, line.m_Y2 + t * dy - t * ny, line.m_Y2 - t * ny};
            batcher.AddQuadUV(xs, ys, kWallUs, kWallVs);
        }
        return;
    }
    if (wall.GetKind() == ILevelGeom::kKindCircle) {
        const auto& circle = static_cast<const Circle&>(wall);
        // The negated test also turns away a NaN radius, and 0 must not reach the division below.
        if (!piece || !piece->HasImage() || !(circle.m_R > 0.0f))
            return;
        select(piece);
        // A factor, not a distance: radius 200 and t = 10 give 1.05, which puts the outer edge at
        // 210.
        const float outer = 1.0f + t / circle.m_R;
        const float step = 2.0f * kPi / static_cast<float>(kArenaPieces);
        float x0 = circle.m_R, y0 = 0.0f;
        for (int j = 0; j < kArenaPieces; ++j) {
            const float angle = static_cast<float>(j + 1) * step;
            const float x1 = circle.m_R * std::cos(angle), y1 = circle.m_R * std::sin(angle);
            if (InView(view, circle.m_CX + x0, circle.m_CY + y0) || InView(view, circle.m_CX + x1, circle.m_CY + y1)) {
                const float xs[4] = {circle.m_CX + x0, circle.m_CX + x1, circle.m_CX + x1 * outer,
                                     circle.m_CX + x0 * outer};
                const float ys[4] = {circle.m_CY + y0, circle.m_CY + y1, circle.m_CY + y1 * outer,
                                     circle.m_CY + y0 * outer};
                batcher.AddQuadUV(xs, ys, kWallUs, kWallVs);
            }
            // Moves on even when the piece was skipped, or the next quad would start at a stale
            // point.
            x0 = x1;
            y0 = y1;
        }
        return;
    }
    // Drawn every frame: said once per level.
    if (!m_LoggedUnknownWall)
        LogError(L"unknown level geometry type!");
    m_LoggedUnknownWall = true;
}

// The white arc grows from the bottom of the ring in both directions as the player stays in.
void IBlobRenderer::DrawExitRing()
{
    const Circle& ring = m_World->m_ExitCircle;
    constexpr int kHalf = 180;
    std::vector<LineVertex> strip;
    strip.reserve(2 * kHalf + 1);
    // A timer of 3 fills the ring: at 1.5 the fraction is 0.5 and the points with |j| below 90 are
    // white.
    const float filled = m_World->m_WinTimer / 3.0f;
    for (int j = -kHalf; j <= kHalf; ++j) {
        // j = 0 is 270 degrees, the bottom; both -180 and 180 land on the top, which closes the
        // strip with 361 points.
        const float angle = static_cast<float>(j + 270) * kPi / 180.0f;
        const bool white = static_cast<float>(std::abs(j)) / static_cast<float>(kHalf) < filled;
        LineVertex v = white ? LineVertex{255, 255, 255, 178, 0, 0} : LineVertex{76, 153, 255, 76, 0, 0};
        v.x = ring.m_CX + ring.m_R * std::cos(angle);
        v.y = ring.m_CY + ring.m_R * std::sin(angle);
        strip.push_back(v);
    }
    DisableTexturing();
    SetLineWidth(1.0f);
    SetBlend(BLEND_SRC_ALPHA, BLEND_ONE);
    const int first = InterleavedArrays(ARRAY_C4UB_V2F, 0, strip.data());
    DrawArrays(PRIM_LINE_STRIP, first, static_cast<int>(strip.size()));
    EnableTexturing();
}

// ---- the aiming arrow ----

void IBlobRenderer::DrawAimArrow(float x, float y, float size)
{
    const GameFlags& flags = GetGameFlags();
    if (!m_World || m_World->m_Zone == 0 || flags.m_Paused)
        return;
    for (int32_t mode : kCoveringMenuModes)
        if (flags.m_MenuMode == mode)
            return;
    CTexture* arrow = GetResources().GetTexture(kTexCrosshairArrow);
    if (!arrow || !arrow->HasImage() || !IsFinite(x) || !IsFinite(y) || !IsFinite(size))
        return;
    const CBlob& player = m_World->Blob(0);
    // atan2 takes y first and gives -180 to 180 degrees: a target 10 right and 10 above the player
    // gives 45.
    const float degrees = std::atan2(y - player.m_Y, x - player.m_X) * (180.0f / 3.14159f);
    CBatcher& batcher = *m_WorldBatcher;
    batcher.SetState(arrow, kAlphaBlend);
    batcher.SetColor(1.0f, 1.0f, 1.0f, flags.m_PlayerInControl ? 1.0f : 0.3f);
    batcher.AddRotatedSquare(x, y, 3.0f * size, degrees);
    batcher.FlushCurrent(*this);
}
