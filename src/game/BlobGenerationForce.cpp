// Blob generation of the force branch (zones 10-17): orbits around central attractors,
// repulsor fields, warped gravity, and carriers with their moons.

#include <cmath>
#include <iterator>

#include "core/Math.h"
#include "game/BlobGenerationRules.h"
#include "game/LevelSetup.h"
#include "sim/World.h"

namespace {

// Blob 1 sits frozen at the centre with a hundred reference masses; the player circles it.
void MakeCentralAttractor(const BlobRules& r)
{
    r.MakeFixedBody(0.0f, 0.0f, false);
    // The mass has to be set before the player's orbit is worked out from it. The player keeps its
    // position and only its velocity changes; a hundred times the mass means ten times the orbital
    // speed.
    r.SetAttractorMass(100.0f * r.m_M);
    r.OrbitBody(r.Body(0), 1, false);
}

// Every other blob of a central attractor dish: on a circular orbit between a × r_1 and 0.9 R.
void CentralAttractorDish(const BlobRules& r, float a)
{
    // Blob 1 must be made before the rest, which read its radius here and its mass and position
    // through Orbit.
    if (r.m_Index == 1) {
        MakeCentralAttractor(r);
        return;
    }
    // The lower bound grows with the attractor, so a larger one pushes its nearest orbits
    // outwards. At a = 1 they start right at its rim.
    const float d = RandomFloat(a * r.Body(1).m_Radius, 0.9f * r.m_R);
    r.PlaceAtDistance(0.0f, 0.0f, d);
    r.SetLogUniformMass(0.01f * r.m_P, r.m_M);
    // Comes after the placing, since the speed and direction depend on where the blob stands.
    r.Orbit(1, false);
}

// Resting blobs spread evenly over the disc, clear of its rim.
void UniformOverDisc(const BlobRules& r)
{
    // The mass comes first because it fixes the radius that the next line subtracts to keep the
    // whole blob inside the arena.
    r.SetLogUniformMass(0.01f * r.m_P, r.m_M);
    // The chance of a distance grows in step with it, as the circumference does. So a quarter of
    // the blobs fall within half the radius, instead of crowding at the centre.
    const float d = RandomPowerLaw(0.0f, r.m_R - r.m_Blob.m_Radius, 1.0f);
    r.PlaceAtDistance(0.0f, 0.0f, d);
}

void Repulsor(const BlobRules& r, float x, float y, float mass)
{
    CBlob& b = r.m_Blob;
    // Unlike MakeFixedBody this neither freezes the blob nor stops it, so the velocity drawn in
    // GenerateBlob stays.
    b.m_IsRepulsor = true;
    b.m_Angle = RandomFloat(0.0f, 360.0f);
    b.m_X = x;
    b.m_Y = y;
    r.SetMass(mass);
}

void MoveNextToCarrier(const BlobRules& r, float dx, float dy)
{
    // Moves blob 0, not the blob being made. The carrier needs its position, mass and velocity by
    // now, since the player's orbit is built on all three.
    CBlob& player = r.Body(0);
    const CBlob& carrier = r.m_Blob;
    player.m_X = carrier.m_X + dx;
    player.m_Y = carrier.m_Y + dy;
    r.OrbitBody(player, r.m_Index, false);
}

// A carrier on the great orbit at 0.7 R, the k-th of K around blob 1.
void PlaceCarrier(const BlobRules& r, int32_t k, int32_t K)
{
    CBlob& b = r.m_Blob;
    // The carriers are spaced evenly: with K = 3 they stand at 0, 120 and 240 degrees, the first
    // of them straight to the right of blob 1.
    const float phi = 6.28318f * static_cast<float>(k) / static_cast<float>(K);
    b.m_X = 0.7f * r.m_R * std::cos(phi);
    b.m_Y = 0.7f * r.m_R * std::sin(phi);
}

// A moon in a ring around its carrier c (blob 1 itself for q = 0), heavier around the carriers
// of lower number.
void Moon(const BlobRules& r, int32_t K, bool steep)
{
    CBlob& b = r.m_Blob;
    // Deals the moons out in turn over blob 1 and the K carriers. With K = 3, blob 5 gives q = 1
    // and circles blob 2, while blob 8 gives q = 0 and circles blob 1.
    const int32_t q = r.m_Index % (K + 1);
    const int32_t c = q + 1;
    const float span = static_cast<float>(K + 1 - q);
    // With K = 3, span runs from 4 around blob 1 down to 1 around the last carrier, so f runs from
    // 16 to 1 when steep and from 8 to 1 otherwise.
    const float f = steep ? span * span : std::pow(span, 1.5f);
    const CBlob& carrier = r.Body(c);
    float x = 0.0f, y = 0.0f;
    // The ring is drawn around the origin and then shifted to the carrier. Its bounds scale with
    // the carrier's radius, so moons start clear of its surface.
    RandomPointInRing(2.5f * carrier.m_Radius, 6.5f * carrier.m_Radius, x, y);
    b.m_X = carrier.m_X + x;
    b.m_Y = carrier.m_Y + y;
    r.SetLogUniformMass(0.4f * r.m_P * f, 1.8f * r.m_P * f);
    // Takes over the carrier's velocity as well, so the moon travels along the great orbit with
    // it.
    r.Orbit(c, false);
}

void Epicycles(const BlobRules& r)
{
    CBlob& b = r.m_Blob;
    const int32_t i = r.m_Index;
    const int32_t level = r.m_Level;
    const float S = r.m_World.m_SpawnSize;
    if (level == 1) {
        if (i == 1) {
            r.MakeFixedBody(0.0f, 0.0f, false);
            r.SetAttractorRadius(3.0f * S);
        } else if (i <= 4) {
            b.m_IsCarrier = true;
            PlaceCarrier(r, i - 2, 3);
            r.SetAttractorRadius(3.0f * S);
            r.Orbit(1, false);
            // Carrier 2 stands straight to the right of blob 1, so the negative offset puts the
            // player on its inner side, 2.5 radii from its centre.
            if (i == 2)
                MoveNextToCarrier(r, -2.5f * b.m_Radius, 0.0f);
        } else {
            // Targets ride next to the carriers, a little further out on each.
            b.m_IsTarget = true;
            b.m_Angle = RandomFloat(0.0f, 360.0f);
            // Blob 5 gives j = 2 and rides with carrier 4, blob 6 gives j = 0 and rides with
            // carrier 2. The distances are 1.9, 2.3 and 2.7 carrier radii for j = 0, 1 and 2.
            const int32_t j = i % 3;
            const int32_t c = 2 + j;
            const CBlob& carrier = r.Body(c);
            b.m_X = carrier.m_X + (1.9f + 0.4f * static_cast<float>(j)) * carrier.m_Radius;
            b.m_Y = carrier.m_Y;
            r.SetMass(0.6f * r.m_P);
            r.Orbit(c, false);
        }
        return;
    }
    // Blobs 2 to K + 1 are the carriers, and every number above that is a moon.
    const int32_t K = level == 2 ? 4 : 3;
    if (i == 1) {
        r.MakeFixedBody(0.0f, 0.0f, false);
        r.SetAttractorRadius(4.0f * S);
    } else if (i <= K + 1) {
        b.m_IsCarrier = true;
        b.m_Angle = RandomFloat(0.0f, 360.0f);
        PlaceCarrier(r, i - 2, K);
        const float fi = static_cast<float>(i);
        // The carriers shrink with their number: from 3 S to 1.5 S for blobs 2 to 5 at level 2,
        // otherwise from 2.75 S to 1.65 S for blobs 2 to 4.
        r.SetAttractorRadius(level == 2 ? (8.0f - fi) * 0.5f * S : (7.0f - fi) * 0.55f * S);
        r.Orbit(1, false);
        // The player starts at the last and smallest carrier, about 4.2 of its radii away, once
        // that carrier has its orbit.
        if (i == K + 1)
            MoveNextToCarrier(r, 3.0f * b.m_Radius, 3.0f * b.m_Radius);
    } else {
        Moon(r, K, level != 2);
    }
}

void EpicyclesForever(const BlobRules& r)
{
    CBlob& b = r.m_Blob;
    const int32_t i = r.m_Index;
    const float L = static_cast<float>(r.m_Level);
    const float S = r.m_World.m_SpawnSize;
    if (i == 1) {
        r.MakeFixedBody(0.0f, 0.0f, false);
        r.SetAttractorRadius(4.0f * S);
    } else if (i <= 4) {
        b.m_IsCarrier = true;
        b.m_Angle = RandomFloat(0.0f, 360.0f);
        PlaceCarrier(r, i - 2, 3);
        const float fi = static_cast<float>(i);
        // At level 1 the step per carrier is 0.85 S, giving 3.15 S, 2.3 S and 1.45 S. As L grows
        // the step nears S and the sizes near 3 S, 2 S and S.
        r.SetAttractorRadius((4.0f - (fi - 1.0f) * (0.8f + 0.2f * L / (L + 3.0f))) * S);
        r.Orbit(1, false);
        if (i == 4)
            MoveNextToCarrier(r, 3.0f * b.m_Radius, 3.0f * b.m_Radius);
    } else {
        Moon(r, 3, true);
    }
}

} // namespace

// Picks the rule by zone and level. Many of these rules read blob 1, and the moons and targets
// read the carriers too, so blobs have to be made in rising order.
void GenerateForceBlob(const BlobRules& r)
{
    CDavodavuva& w = r.m_World;
    CBlob& b = r.m_Blob;
    const int32_t i = r.m_Index;
    const int32_t level = r.m_Level;
    const float P = r.m_P, M = r.m_M, R = r.m_R;
    switch (w.m_Zone) {
    case 10:
        if (level == 2) {
            if (i == 1) {
                b.m_IsRepulsor = true;
                r.SetMass(1.01f * P);
                // A fixed spot that does not scale with the arena, unlike the repulsors of zone
                // 11.
                b.m_X = 250.0f;
                b.m_Y = 250.0f;
            } else {
                UniformOverDisc(r);
            }
        } else {
            CentralAttractorDish(r, level == 3 ? 1.5f : 1.0f);
        }
        break;
    case 11:
        if (level == 2) {
            if (i == 1)
                Repulsor(r, 0.426f * g_ArenaLeft, 0.3f * g_ArenaTop, 4.01f * P);
            else if (i == 2)
                Repulsor(r, 0.426f * g_ArenaRight, 0.3f * g_ArenaTop, 4.01f * P);
            else if (i == 3)
                Repulsor(r, 0.0f, 0.6f * g_ArenaBottom, 4.01f * P);
            else
                UniformOverDisc(r);
        } else if (level == 3) {
            if (i == 1) {
                r.MakeFixedBody(0.0f, 0.0f, false);
                r.SetAttractorMass(8.0f * M);
                r.OrbitBody(r.Body(0), 1, false);
            } else {
                // The further out, the heavier.
                const float d = RandomFloat(2.0f * r.Body(1).m_Radius, 0.9f * R);
                r.PlaceAtDistance(0.0f, 0.0f, d);
                // The drawn mass holds at 0.6 R; it is halved at 0.3 R and grows by half at 0.9 R.
                r.SetMass(RandomPowerLaw(0.01f * P, M, -1.0f) * d / (0.6f * R));
                r.Orbit(1, false);
            }
        } else {
            CentralAttractorDish(r, 1.5f);
        }
        break;
    case 12:
        if (i == 1) {
            MakeCentralAttractor(r);
        } else if (level == 2) {
            // An inner ring of heavy blobs going the other way, a light outer ring.
            const float n = static_cast<float>(w.m_BlobCount);
            // With 100 blobs, numbers 2 to 19 form the inner ring and the rest the outer one.
            const bool inner = static_cast<float>(i) < 0.2f * n;
            const float d = inner ? RandomFloat(0.3f * R, 0.6f * R) : RandomFloat(0.65f * R, 0.95f * R);
            if (inner)
                r.SetLogUniformMass(1.2f * P, 1.6f * M);
            else
                r.SetLogUniformMass(0.01f * P, 0.5f * M);
            r.PlaceAtDistance(0.0f, 0.0f, d);
            r.Orbit(1, inner);
        } else if (level == 3) {
            // Planets of growing mass, each on its own ring in the level's shuffled order.
            const float n = static_cast<float>(w.m_BlobCount);
            const float r1 = r.Body(1).m_Radius;
            // Numbers beyond the shuffled table take the plain order, so the table is not read
            // past its end.
            const int32_t ring = i < static_cast<int32_t>(std::size(w.m_OrbitOrder)) ? w.m_OrbitOrder[i] : i - 1;
            // Blobs 2, 3 and 4 get 0.7, 0.98 and about 1.37 times the player's mass.
            r.SetMass(0.7f * P * std::pow(1.4f, static_cast<float>(i - 2)));
            // Divides the space between the attractor's rim and 0.9 R into n - 2 steps: ring 1 is
            // one step out from the rim and ring n - 2 lies at 0.9 R.
            r.PlaceAtDistance(0.0f, 0.0f, r1 + (0.9f * R - r1) * static_cast<float>(ring) / (n - 2.0f));
            r.Orbit(1, false);
        } else {
            CentralAttractorDish(r, 1.0f);
        }
        break;
    case 13:
    case 16:
        // Four goal objects get 0.5, 1, 1.5 and 2 times the player's mass. With none, no blob
        // enters this branch and the division by zero cannot happen.
        if (i <= r.m_GoalObjects) {
            // Wandering attractors of growing mass, the heaviest twice the player.
            b.m_IsAttractor = true;
            r.SetMass(2.0f * static_cast<float>(i) / static_cast<float>(r.m_GoalObjects) * P);
            b.m_Angle = RandomFloat(0.0f, 360.0f);
        } else {
            r.SetLogUniformMass(0.001f * P, M);
        }
        break;
    case 14:
        Epicycles(r);
        break;
    case 15:
        CentralAttractorDish(r, 1.0f);
        break;
    case 17:
        EpicyclesForever(r);
        break;
    default:
        break;
    }
}
