// The walls of the level: building the arena's, and what a wall does to a blob that meets it.

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/Log.h"
#include "sim/BlobBrain.h"
#include "sim/WallPass.h"
#include "sim/World.h"

// Takes ownership of the wall. A refused one, because the level is full, is destroyed with the
// parameter on return. Accepted walls fill the slots from 0 up to m_GeometryCount - 1 without
// holes, an order the loops below rely on.
bool CDavodavuva::AddGeometry(std::unique_ptr<ILevelGeom> geom)
{
    if (!geom)
        return false;
    if (m_GeometryCount >= kMaxGeometry) {
        LogError(L"too many walls in the level (at most %d)", kMaxGeometry);
        return false;
    }
    m_Geometry[m_GeometryCount++] = std::move(geom);
    return true;
}

void CDavodavuva::ClearGeometry()
{
    // The whole array is reset, not just the counted slots; the count then goes back to 0 so that
    // AddGeometry starts at the first slot again.
    for (auto& geom : m_Geometry)
        geom.reset();
    m_GeometryCount = 0;
}

// Appends to whatever walls are there, so ClearGeometry must run first when the arena is to be
// replaced.
void CDavodavuva::BuildArenaWalls(bool absorbingCircle)
{
    const float l = g_ArenaLeft, r = g_ArenaRight, t = g_ArenaTop, b = g_ArenaBottom;
    switch (g_ArenaShape) {
    case kArenaRectangle:
        // Clockwise on screen, so every normal points into the rectangle.
        AddGeometry(std::make_unique<LineSegment>(r, t, r, b));
        AddGeometry(std::make_unique<LineSegment>(r, b, l, b));
        AddGeometry(std::make_unique<LineSegment>(l, b, l, t));
        AddGeometry(std::make_unique<LineSegment>(l, t, r, t));
        break;
    case kArenaCircle:
        // The smaller of the two extents becomes the radius, so with right 200 and bottom 150 the
        // circle has radius 150. The global itself is overwritten, and later readers of
        // g_ArenaBottom see the radius.
        g_ArenaBottom = std::min(g_ArenaBottom, g_ArenaRight);
        AddGeometry(std::make_unique<Circle>(0.0f, 0.0f, g_ArenaBottom, absorbingCircle));
        break;
    case kArenaOpen:
        break;
    default:
        LogError(L"unknown level geometry!");
        break;
    }
}

// Sorts the walls by kind for CollideWalls, which casts by these kinds without another check. The
// pass must therefore be prepared again whenever the walls change.
void CDavodavuva::PrepareWalls(WallPass& pass) const
{
    // The two built-in walls are called directly; anything else through its interface.
    pass.m_Count = std::clamp(m_GeometryCount, 0, kMaxGeometry);
    int lines = 0;
    for (int g = 0; g < pass.m_Count; ++g) {
        const ILevelGeom* geom = m_Geometry[g].get();
        pass.m_Kinds[g] = 0;
        // typeid asks for the exact class: a class derived from LineSegment keeps kind 0 and goes
        // through the virtual Collide. An empty slot also keeps kind 0.
        if (geom && typeid(*geom) == typeid(LineSegment)) {
            pass.m_Kinds[g] = ILevelGeom::kKindLine;
            if (lines < 8) {
                const LineSegment& line = *static_cast<const LineSegment*>(geom);
                pass.m_X1[lines] = line.m_X1;
                pass.m_Y1[lines] = line.m_Y1;
                pass.m_UX[lines] = line.m_UX;
                pass.m_UY[lines] = line.m_UY;
            }
            ++lines;
        } else if (geom && typeid(*geom) == typeid(Circle)) {
            pass.m_Kinds[g] = ILevelGeom::kKindCircle;
        }
    }
    // The line arrays count as valid when the walls are lines without exception and number at most
    // 8. A rectangle gives 4; four lines and a circle give 0.
    pass.m_Lines = lines == pass.m_Count && lines <= 8 ? lines : 0;
    // With m_Lines at 0 this also wipes the copies made above for a mixed level.
    for (int g = pass.m_Lines; g < 8; ++g)
        pass.m_X1[g] = pass.m_Y1[g] = pass.m_UX[g] = pass.m_UY[g] = 0.0f;
    // A lone circle is the one case that fills m_CX, m_CY and m_R; otherwise they keep their old
    // contents and must not be read.
    pass.m_Circle = pass.m_Count == 1 && pass.m_Kinds[0] == ILevelGeom::kKindCircle;
    if (pass.m_Circle) {
        const Circle& circle = *static_cast<const Circle*>(m_Geometry[0].get());
        pass.m_CX = circle.m_CX;
        pass.m_CY = circle.m_CY;
        pass.m_R = circle.m_R;
    }
}

// Returns true when an absorbing wall has used the blob up. It has then been killed or removed, so
// the caller must not go on with index i as that blob.
bool CDavodavuva::CollideWalls(int i, const WallPass& pass, float inverseStep)
{
    CBlob& b = m_Blobs[i];
    for (int g = 0; g < pass.m_Count; ++g) {
        const ILevelGeom* geom = m_Geometry[g].get();
        GeomContact contact;
        bool touching;
        if (pass.m_Kinds[g] == ILevelGeom::kKindLine)
            touching = static_cast<const LineSegment*>(geom)->CollideLine(b, contact);
        else if (pass.m_Kinds[g] == ILevelGeom::kKindCircle)
            touching = static_cast<const Circle*>(geom)->CollideCircle(b, contact);
        else
            touching = geom && geom->Collide(b, contact);
        if (!touching)
            continue;
        if (!geom->m_Absorbs) {
            SolidWallHit(i, contact);
            continue;
        }
        if (!m_CollisionParticles)
            continue;
        const float r = b.m_Radius;
        const float e = contact.m_Penetration;
        SparkChord chord{};
        chord.m_Intensity = b.Speed() / r;
        chord.m_StepsPerSecond = inverseStep;
        // r - e is the centre's distance from the wall, so here the centre has reached it. The
        // chord's direction and half length stay zero from the initialiser.
        if (r <= e) {
            // Dissolved: three sparks at the centre.
            chord.m_CX = b.m_X;
            chord.m_CY = b.m_Y;
            chord.m_Spacing = r;
            m_CollisionParticles->EmitChord(chord);
            if (i == 0) {
                CountPlayerDeath(EDeathCause::Wall);
                KillPlayer();
            } else {
                RemoveBlob(i);
            }
            return true;
        }
        // The chord is where the wall cuts the blob: its middle lies r - e from the centre against
        // the normal, and its direction is the normal turned by a quarter. With r = 10 and e = 2
        // the distance is 8, the half length sqrt(100 - 64) = 6 and the spacing 10.2.
        chord.m_CX = b.m_X - contact.m_NormalX * (r - e);
        chord.m_CY = b.m_Y - contact.m_NormalY * (r - e);
        chord.m_UX = -contact.m_NormalY;
        chord.m_UY = contact.m_NormalX;
        chord.m_HalfLength = std::sqrt(r * r - (r - e) * (r - e));
        chord.m_Spacing = 5.0f * e + 0.02f * r;
        m_CollisionParticles->EmitChord(chord);
        // Half the penetration is cut off: r = 10 and e = 2 give 9, and the player's shrink grows
        // by 1/9. The next wall in the loop meets the smaller blob.
        float cut = 0.5f * r + 0.5f * (r - e);
        b.SetRadius(cut, m_RadiusExponent);
        if (i == 0)
            m_PlayerShrink += (r - cut) / cut;
    }
    return false;
}

// Turns a hit on a solid wall into a sound event and an early thought for the blob's brain; the
// blob's motion is not changed here.
void CDavodavuva::SolidWallHit(int i, const GeomContact& contact)
{
    CBlob& b = m_Blobs[i];
    const CBlob& player = m_Blobs[0];
    float v = contact.m_ImpactSpeed;
    // Squeezes the speed into a range below 1: 100 gives 0.5 and 300 gives 0.75.
    float impact = std::fabs(v / (v + 100.0f));
    if (!m_PlayerDead)
        impact *= std::min(100.0f, b.m_Mass / player.m_Mass);
    if (b.m_HasBrain && b.m_Brain)
        b.m_Brain->m_NextThinkTime = g_SimClock + 0.1f;
    // The player's place as the walls found it: the census pass may have moved it already.
    const float px = m_PlayerMoved ? m_PlayerBeforeMotion[0] : player.m_X;
    const float py = m_PlayerMoved ? m_PlayerBeforeMotion[1] : player.m_Y;
    const float dx = b.m_X - px, dy = b.m_Y - py;
    // The free space between player and blob, counted in blob radii and 0 when they overlap. The
    // volume falls by 5% per radius and reaches 0 at 20, beyond which no event is raised.
    float gap = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - player.m_Radius - b.m_Radius) / b.m_Radius;
    float volume = impact * (1.0f - 0.05f * gap);
    if (volume > 0.0f && m_Zone != 0) {
        // A blob smaller than the player gets a larger q and a lower volume: radii 40 and 10 give
        // q = 2 and a quarter of the volume.
        float q = std::clamp(std::sqrt(player.m_Radius / b.m_Radius), 0.5f, 3.5f);
        if (q > 1.0f)
            volume /= q * q;
        float heard = (1.0f - b.m_ImpactDamping) * volume * 1.5f;
        if (heard > 0.01f) {
            RaiseEvent(kEventWallHit, heard, q);
            // Goes halfway to full damping after a hit that was heard, from 0 to 0.5 to 0.75, so a
            // quick series of hits grows quieter by half each time.
            b.m_ImpactDamping += (1.0f - b.m_ImpactDamping) * 0.5f;
        }
    }
}
