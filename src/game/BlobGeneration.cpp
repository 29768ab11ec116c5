// Blob generation: the shared helpers, and the blobs of the menu world, the introduction and the
// ambient branch (zones 0-9). The player of every zone is made by the level rules.

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "game/BlobGenerationRules.h"
#include "game/LevelRules.h"
#include "game/LevelSetup.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

// ---- shared helpers ----

void RandomPointInRing(float inner, float outer, float& x, float& y)
{
    if (inner > outer)
        std::swap(inner, outer); // otherwise no point could ever qualify
    // Points are drawn in the enclosing square and thrown away until one falls in the ring, which
    // spreads them evenly over its area. Comparing squares saves the root: for radii 1 and 2, (1,
    // 1) gives 2 and lies between 1 and 4, while (2, 2) gives 8 and is drawn again.
    const float lo = inner * inner, hi = outer * outer;
    for (;;) {
        x = RandomFloat(-outer, outer);
        y = RandomFloat(-outer, outer);
        const float dd = x * x + y * y;
        if (lo <= dd && dd <= hi)
            return;
    }
}

void SetOrbitVelocity(CBlob& blob, const CBlob& body, bool reverse, float gm)
{
    const float dx = blob.m_X - body.m_X, dy = blob.m_Y - body.m_Y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // The test comes before the divisions by d below, which would otherwise divide by zero.
    if (!(d > 0.0f)) {
        // At the body's centre there is no orbit: it just moves along.
        blob.m_VX = body.m_VX;
        blob.m_VY = body.m_VY;
        return;
    }
    // The speed of a circular orbit: gm 400 at distance 4 gives 10, and four times the distance
    // halves it.
    const float speed = std::sqrt(gm / d);
    // The line to the body turned by a quarter: a blob straight to the right of it (dy = 0) gets
    // the direction (0, 1), or (0, -1) when reversed.
    float ux = -dy / d, uy = dx / d;
    if (reverse) {
        ux = -ux;
        uy = -uy;
    }
    // The body's own velocity is added so that the orbit holds relative to a body that itself
    // moves.
    blob.m_VX = speed * ux + body.m_VX;
    blob.m_VY = speed * uy + body.m_VY;
}

CBlob& BlobRules::Body(int32_t j) const { return m_World.Blob(j); }

void BlobRules::SetMass(float mass) const { m_Blob.SetMass(mass, m_World.m_RadiusExponent); }

void BlobRules::SetAttractorMass(float mass) const { m_Blob.SetMass(mass, m_World.m_AttractorRadiusExponent); }

void BlobRules::SetAttractorRadius(float radius) const
{
    m_Blob.SetRadius(radius, m_World.m_AttractorRadiusExponent);
}

// Each factor of ten is equally likely: between 0.01 and 1, half the blobs come out lighter than
// 0.1. lo must be above zero.
void BlobRules::SetLogUniformMass(float lo, float hi) const { SetMass(RandomPowerLaw(lo, hi, -1.0f)); }

float BlobRules::Theta() { return 6.28318f * RandomFloat(0.0f, 1.0f); }

void BlobRules::PlaceAtDistance(float cx, float cy, float d) const
{
    const float t = Theta();
    m_Blob.m_X = cx + d * std::cos(t);
    m_Blob.m_Y = cy + d * std::sin(t);
}

void BlobRules::OrbitBody(CBlob& blob, int32_t c, bool reverse) const
{
    const CBlob& body = Body(c);
    // The speed follows from the body's mass, position and velocity and from the blob's position,
    // so all of these have to be set before this call.
    SetOrbitVelocity(blob, body, reverse, m_G * body.m_Mass);
}

void BlobRules::MakeFixedBody(float x, float y, bool repulsor) const
{
    if (repulsor)
        m_Blob.m_IsRepulsor = true;
    else
        m_Blob.m_IsAttractor = true;
    // Mass is left to the caller, who has to set it before anything is put in orbit around this
    // body.
    m_Blob.m_IsFrozen = true;
    m_Blob.m_Angle = RandomFloat(0.0f, 360.0f);
    m_Blob.m_X = x;
    m_Blob.m_Y = y;
    m_Blob.m_VX = m_Blob.m_VY = 0.0f;
}

void BlobRules::MakeCreature(int32_t brainType) const
{
    m_Blob.m_HasBrain = true;
    // The blob holds the new brain from here on; GenerateBlob's Reset deletes it when the slot is
    // made again.
    m_Blob.m_Brain = new CBlobBrain(brainType);
}

namespace {

// ---- zones 0-9 ----

void GenerateImpasseBlob(const BlobRules& r)
{
    CDavodavuva& w = r.m_World;
    const int zone = w.m_Zone;
    const int32_t i = r.m_Index;
    const float L = static_cast<float>(r.m_Level);
    const float n = static_cast<float>(w.m_BlobCount);
    const float k = static_cast<float>(r.m_Attempt);
    // Zone 8, and zone 5 outside level 2, use the steeper fall in size and are the cases that mix
    // in antimatter below.
    const bool steep = zone == 8 || (zone == 5 && r.m_Level != 2);
    // The first blobs are the big ones; then the size falls with the attempt number, so a
    // rejected blob makes every later one a little smaller.
    float base;
    // Runs from 5/6 for blob 1 down to 5/9 for blob 4, whatever the attempt number. Later blobs
    // start below 0.5: with k equal to n the plain formula gives 0.25.
    if (i <= 4)
        base = 5.0f / static_cast<float>(i + 5);
    else if (steep)
        base = 0.5f * n / (std::pow(k, 1.1f) + n);
    else
        base = 0.5f * n / (k + n);
    // Zone 3 cubes the base, so 0.25 becomes about 0.016 of the reference mass, and leaves before
    // the antimatter step.
    if (zone == 3) {
        r.SetMass(std::pow(base + 0.0001f, 3.0f) * r.m_M);
        return;
    }
    // The steep exponent is 2.7 at level 1 and sinks towards 1 as the level rises. As the base is
    // below 1, a smaller exponent makes the small blobs heavier.
    const float e = steep ? 1.0f + 1.7f / L : 2.2f;
    r.SetMass(std::pow(base + 0.000001f, e) * r.m_M);
    if (steep) {
        // Antimatter keeps about the share q of the mass placed so far.
        const float q = zone == 5 ? 0.2f + 0.3f * L / (L + 1.0f) : 0.2f + 0.3f * (L + 3.0f) / (L + 4.0f);
        // At level 1 the share q is 0.35 in zone 5 and 0.44 in zone 8; in both it climbs towards
        // 0.5 with the level.
        if (q * (w.m_TotalMatterMass + w.m_TotalAntimatterMass) > w.m_TotalAntimatterMass)
            r.m_Blob.m_IsAntimatter = true;
    }
}

} // namespace

void GenerateAmbientBlob(const BlobRules& r)
{
    CDavodavuva& w = r.m_World;
    CBlob& b = r.m_Blob;
    const int32_t i = r.m_Index;
    const int32_t level = r.m_Level;
    const float P = r.m_P, M = r.m_M, R = r.m_R;
    switch (w.m_Zone) {
    case 0: {
        b.m_IsTarget = true;
        b.m_Angle = RandomFloat(0.0f, 360.0f);
        r.SetMass(RandomFloat(10.0f * M, 140.0f * M));
        // No blob of the menu world stands still.
        const float s = w.m_BlobSpeed;
        // Velocities are redrawn until the speed reaches about 0.17 s, the root of 0.03. If s is 0
        // the test fails at once, so the loop still ends.
        while (b.m_VX * b.m_VX + b.m_VY * b.m_VY < 0.03f * s * s) {
            b.m_VX = RandomFloat(-s, s);
            b.m_VY = RandomFloat(-s, s);
        }
        break;
    }
    case 1:
        // Other levels set nothing here and leave a blob without mass to the fallback at the end
        // of GenerateBlob.
        if (level == 2) {
            b.m_IsTarget = true;
            b.m_Angle = RandomFloat(0.0f, 360.0f);
            // Blobs 1 to 3 replace this size with their own mass below; later ones keep it, along
            // with their random position.
            b.SetRadius(0.7f * w.Blob(0).m_Radius, w.m_RadiusExponent);
            b.m_VX = b.m_VY = 0.0f;
            if (i == 1) {
                b.m_X = 0.4242f * g_ArenaLeft;
                b.m_Y = 0.3f * g_ArenaTop;
                r.SetMass(0.5f * P);
            } else if (i == 2) {
                b.m_X = 0.0f;
                b.m_Y = 0.6f * g_ArenaBottom;
                r.SetMass(1.3f * P);
            } else if (i == 3) {
                b.m_X = 0.4242f * g_ArenaRight;
                b.m_Y = 0.3f * g_ArenaTop;
                r.SetMass(0.5f * P);
            }
        }
        break;
    case 2:
    case 4:
    case 7:
        r.SetLogUniformMass(0.01f * P, M);
        break;
    case 3:
        if (level == 1) {
            r.SetLogUniformMass(0.01f * P, M);
        } else if (level == 2) {
            r.SetLogUniformMass(0.01f * P, M);
            b.m_IsAntimatter = RandomBit() != 0;
        } else if (level == 3) {
            // Eight resting blobs in two rings: four on the axes, four on the diagonals.
            static const float kAxis[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            static const float kDiagonal[4][2] = {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
            if (i >= 1 && i <= 4) {
                // This ring lies at 0.35 R. The diagonal entries are about 0.71 long, so the other
                // ring lies at 0.71 R.
                b.m_X = 0.35f * R * kAxis[i - 1][0];
                b.m_Y = 0.35f * R * kAxis[i - 1][1];
                r.SetMass(0.4f * M);
            } else if (i >= 5 && i <= 8) {
                b.m_X = R * kDiagonal[i - 5][0];
                b.m_Y = R * kDiagonal[i - 5][1];
                r.SetMass(0.2f * M);
            }
        } else if (level == 4) {
            GenerateImpasseBlob(r);
        }
        break;
    case 5:
    case 8:
        GenerateImpasseBlob(r);
        break;
    case 6:
    case 9:
        r.SetLogUniformMass(0.01f * P, M);
        // Antimatter until it balances the matter.
        if (0.98f * w.m_TotalMatterMass > w.m_TotalAntimatterMass)
            b.m_IsAntimatter = true;
        break;
    default:
        break;
    }
}

// Makes slot i afresh on each call, so a rejected blob can simply be generated again. Blob 0 has
// to come first, because the rules for the others read the player's mass. An index outside the
// table is ignored.
void GenerateBlob(CDavodavuva& w, int32_t i, int32_t attempt)
{
    if (i < 0 || i >= kMaxBlobs)
        return;
    CBlob& b = w.Blob(i);
    b.Reset(i); // deletes a brain the slot still held
    if (i == 0) {
        b.m_HasBrain = false;
        b.m_SeedCount = 10;
        MakePlayer(w, b);
        // Read after MakePlayer, which is what gives the blob its mass.
        w.m_PlayerStartMass = b.m_Mass;
        return;
    }

    // Starting values for every blob: zone rules that set only a mass keep this position and
    // velocity, and the others overwrite them.
    b.m_X = RandomFloat(g_ArenaLeft, g_ArenaRight);
    b.m_Y = RandomFloat(g_ArenaTop, g_ArenaBottom);
    b.m_VX = RandomFloat(-w.m_BlobSpeed, w.m_BlobSpeed);
    b.m_VY = RandomFloat(-w.m_BlobSpeed, w.m_BlobSpeed);

    // The values follow the field order of BlobRules. World and blob are references, but the
    // player's mass is a copy taken now.
    const BlobRules rules{w,
                          b,
                          i,
                          attempt,
                          w.m_Level,
                          w.Blob(0).m_Mass,
                          w.m_CollapseMassRef,
                          g_ArenaBottom,
                          w.m_GravityConstant,
                          w.m_GoalObjectsAtStart};
    // A zone outside 0 to 22 matches no branch and goes straight on to the mass check below.
    const int zone = w.m_Zone;
    if (zone >= 0 && zone <= 9)
        GenerateAmbientBlob(rules);
    else if (zone >= 10 && zone <= 17)
        GenerateForceBlob(rules);
    else if (zone >= 18 && zone <= 22)
        GenerateSmartBlob(rules);

    // Levels past a zone's design (reached only by command) fall back to the plain dish rather
    // than leave a massless blob.
    if (!(b.m_Mass > 0.0f))
        rules.SetLogUniformMass(0.01f * rules.m_P, rules.m_M);
}
