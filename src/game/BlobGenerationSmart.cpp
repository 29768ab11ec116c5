// Blob generation of the smart branch (zones 18-21), where the first blobs are creatures, and
// of the test levels (zone 22).

#include <cmath>

#include "core/Math.h"
#include "game/BlobGenerationRules.h"
#include "game/LevelSetup.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

void At(CBlob& b, float x, float y)
{
    b.m_X = x;
    b.m_Y = y;
}

// The three corners of a triangle around the centre where zone 19 level 3 and zone 11 level 2
// put their special blobs.
void TriangleCorner(CBlob& b, int32_t i)
{
    // Any number above 3 matches no corner and keeps its random position.
    if (i == 1)
        At(b, 0.426f * g_ArenaLeft, 0.3f * g_ArenaTop);
    else if (i == 2)
        At(b, 0.426f * g_ArenaRight, 0.3f * g_ArenaTop);
    else if (i == 3)
        At(b, 0.0f, 0.6f * g_ArenaBottom);
}

void SmartZone(const BlobRules& r)
{
    CBlob& b = r.m_Blob;
    const int32_t i = r.m_Index;
    const int32_t g = r.m_GoalObjects;
    const float P = r.m_P, M = r.m_M;
    const int zone = r.m_World.m_Zone;
    int32_t level = r.m_Level;
    // Only the local level changes; the zone stays 18. That is why the later test accepts zone 18
    // as well as 19, and why this case must not reach the return below.
    if (zone == 18 && level == 3) {
        // Beyond the zone's two levels: the first dish of zone 19.
        level = 1;
    } else if (zone == 18) {
        if (i == 1) {
            r.MakeCreature(level == 1 ? kBrainOvarium : kBrainBiophobe);
            r.SetMass(1.4f * P);
            if (level == 1)
                At(b, 250.0f, 250.0f);
            else
                At(b, 100.0f, 100.0f);
        } else {
            // Level 2 reaches ten times further down, so its crowd holds much smaller blobs.
            r.SetLogUniformMass(level == 1 ? 0.01f * P : 0.001f * P, M);
        }
        return;
    }

    // Blobs are numbered from 1 here, so exactly the first g become creatures, and g = 0 makes
    // none.
    const bool creature = i <= g;
    if (zone == 18 || zone == 19) {
        if (level == 1) {
            if (creature)
                r.MakeCreature(kBrainOvarium);
            // Shared by both kinds: at this level a creature's mass is drawn like any other
            // blob's.
            r.SetLogUniformMass(0.05f * P, M);
        } else if (level == 2) {
            if (creature) {
                r.MakeCreature(kBrainNemocyte);
                r.SetMass(1.02f * P);
                At(b, 100.0f, 100.0f);
            } else {
                r.SetLogUniformMass(0.001f * P, M);
            }
        } else if (level == 3) {
            if (creature) {
                r.MakeCreature(kBrainNemocyte);
                r.SetMass(1.01f * P);
                // Creatures have to stand in the first three numbers to get a corner.
                TriangleCorner(b, i);
            } else {
                r.SetLogUniformMass(0.001f * P, M);
            }
        }
    } else if (zone == 20) {
        if (level == 1) {
            // Ovaria growing with their number, then nemocytes shrinking with theirs.
            const int32_t h = g / 2;
            const float fg = static_cast<float>(g);
            if (i <= h) {
                r.MakeCreature(kBrainOvarium);
                r.SetMass(3.0f * static_cast<float>(i) * P / fg);
            } else if (creature) {
                r.MakeCreature(kBrainNemocyte);
                r.SetMass(3.0f * static_cast<float>(g + 1 - i) * P / fg);
            } else {
                // The crowd stays at or below a quarter of the player's mass.
                r.SetLogUniformMass(0.05f * P, 0.25f * P);
            }
        } else if (level == 2) {
            if (creature)
                r.MakeCreature(kBrainNemocyte);
            // The draw covers creatures and plain blobs alike, so a nemocyte may start lighter or
            // heavier than the player.
            r.SetLogUniformMass(0.05f * P, M);
        } else if (level == 3) {
            if (creature) {
                r.MakeCreature(kBrainFerax);
                r.SetMass(0.9f * P);
                At(b, 100.0f, 100.0f);
            } else {
                r.SetLogUniformMass(0.001f * P, M);
            }
        }
    } else if (zone == 21) {
        // The level is not looked at: all levels of this zone share the rule and can differ only
        // in values such as g.
        if (creature) {
            r.MakeCreature(kBrainFerax);
            r.SetMass(0.9f * P); // where the random draw put it
        } else {
            r.SetLogUniformMass(0.001f * P, M);
        }
    }
}

// One rule per test level. Where a level has a central body or suns, those take the lowest
// numbers, because later blobs read their mass and position to find an orbit.
void TestZone(const BlobRules& r)
{
    CBlob& b = r.m_Blob;
    const int32_t i = r.m_Index;
    const int32_t g = r.m_GoalObjects;
    const float P = r.m_P, M = r.m_M, R = r.m_R;
    switch (r.m_Level) {
    case 1:
        if (i == 1) {
            b.m_IsRepulsor = true;
            b.m_Angle = RandomFloat(0.0f, 360.0f);
            b.m_IsFrozen = true;
            r.SetMass(3.01f * P);
            At(b, 0.0f, 0.0f);
        } else {
            r.SetLogUniformMass(0.01f * P, M);
            // Needs the radius from the mass set just before, so that the blob's rim stays inside
            // R. The exponent of 1 spreads the blobs evenly over the area.
            r.PlaceAtDistance(0.0f, 0.0f, RandomPowerLaw(0.0f, R - b.m_Radius, 1.0f));
        }
        break;
    case 2:
        if (i == 1) {
            r.MakeFixedBody(0.0f, 0.0f, false);
            r.SetMass(8.0f * M);
            // Works because blob 1 already has its mass and position; the player keeps its place
            // and only gets a new velocity.
            r.OrbitBody(r.Body(0), 1, false);
        } else {
            const float d = RandomFloat(3.0f * r.Body(1).m_Radius, 0.9f * R);
            r.PlaceAtDistance(0.0f, 0.0f, d);
            r.SetLogUniformMass(0.01f * P, M);
            r.Orbit(1, false);
        }
        break;
    case 3:
        r.SetLogUniformMass(0.01f * P, M);
        break;
    case 4:
        if (i == 1 || i == 2) {
            // Two fixed suns; the player circles the lighter one against the grain, fast.
            r.MakeFixedBody((i == 1 ? -0.4f : 0.4f) * g_ArenaRight, 0.0f, false);
            r.SetAttractorMass((i == 1 ? 5.0f : 10.0f) * M);
            if (i == 1) {
                CBlob& player = r.Body(0);
                // Done while blob 1 is made, since only this sun's mass counts. The sun is at
                // rest, so doubling the velocity below doubles purely the orbital part.
                r.OrbitBody(player, 1, true);
                player.m_VX *= 2.0f;
                player.m_VY *= 2.0f;
            }
        } else {
            // Either sun is equally likely. Sun 1 gets blobs between 0.15 and 0.25 of g_ArenaRight
            // away, the heavier sun 2 between 0.225 and 0.375.
            const int32_t c = Random01() >= 0.5f ? 2 : 1;
            const float s = (c == 1 ? 0.1f : 0.15f) * g_ArenaRight;
            const float d = RandomFloat(1.5f * s, 2.5f * s);
            const CBlob& sun = r.Body(c);
            r.PlaceAtDistance(sun.m_X, sun.m_Y, d);
            r.SetLogUniformMass(0.01f * P, 0.2f * M);
            // Blobs around sun 1 run in reverse, the same way as the player; those around sun 2
            // run the other way.
            r.Orbit(c, c == 1);
        }
        break;
    case 5: {
        const float width = g_ArenaRight - g_ArenaLeft, height = g_ArenaBottom - g_ArenaTop;
        // Clears the random velocity for both groups, the grid and the resting blobs.
        b.m_VX = b.m_VY = 0.0f;
        if (i <= 25) {
            // A 5 x 5 grid of fixed repulsors.
            const int32_t k = i - 1;
            b.m_IsRepulsor = true;
            b.m_IsFrozen = true;
            b.m_Angle = RandomFloat(0.0f, 360.0f);
            r.SetMass(10.01f * P);
            At(b, g_ArenaLeft + (static_cast<float>(k % 5) + 0.5f) / 5.0f * width,
               g_ArenaTop + (static_cast<float>(k / 5) + 0.5f) / 5.0f * height);
        } else {
            // Resting blobs on the grid's inner corners, heavier one by one.
            const int32_t k = i - 26;
            At(b, g_ArenaLeft + (static_cast<float>(k % 4) + 1.0f) / 5.0f * width,
               g_ArenaTop + (static_cast<float>(k / 4) + 1.0f) / 5.0f * height);
            // Blob 26 gets 0.2 P, blob 30 equals the player, and blob 41 reaches 3.2 P.
            r.SetMass(0.2f * static_cast<float>(i - 25) * P);
        }
        break;
    }
    case 6: {
        // Here the player itself is the centre of attraction: blobs circle blob 0, though their
        // distances are measured from the origin.
        const float d = RandomFloat(3.0f * r.Body(0).m_Radius, 0.9f * R);
        r.PlaceAtDistance(0.0f, 0.0f, d);
        r.SetLogUniformMass(0.05f * P, 0.5f * M);
        r.Orbit(0, false);
        break;
    }
    case 7:
        // The last creature is the ferax and all before it are nemocytes, so g = 1 gives a lone
        // ferax.
        if (i <= g)
            r.MakeCreature(i == g ? kBrainFerax : kBrainNemocyte);
        r.SetLogUniformMass(0.05f * P, M);
        // Has to follow the draw above, which would otherwise replace the ferax's fixed mass.
        if (i == g)
            r.SetMass(0.5f * P);
        break;
    default:
        // Levels from 8 up share the square of feraxes; levels below 1 set nothing and get their
        // mass from GenerateBlob's fallback.
        if (r.m_Level < 8)
            break;
        if (i <= 4) {
            // Four feraxes in the corners of a square: the mirror placement copies the rest.
            static const float kCorner[4][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
            r.MakeCreature(kBrainFerax);
            r.SetMass(1.5f * P);
            // The factors apply to the left and top edges, so blob 1 goes halfway towards both,
            // and a negative factor mirrors that through the origin.
            At(b, kCorner[i - 1][0] * g_ArenaLeft, kCorner[i - 1][1] * g_ArenaTop);
        } else {
            r.SetLogUniformMass(0.05f * P, M);
        }
        break;
    }
}

} // namespace

// Zone 22 has its own table of levels; every other zone sent here goes through SmartZone.
void GenerateSmartBlob(const BlobRules& r)
{
    if (r.m_World.m_Zone == 22)
        TestZone(r);
    else
        SmartZone(r);
}
