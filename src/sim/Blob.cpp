/*
 * Holds the state of one mote and predicts where it goes if it keeps moving in a straight line.
 * SetRadius and SetMass keep mass, radius and eject speed in step, so code that writes m_Mass
 * directly has to refresh the others itself. Reset, CopyFrom and MoveFrom manage a slot in the
 * world's array, where the brain is owned but copied as a plain pointer. The predictions use
 * relative position and velocity and ignore forces; TimeToArenaWall also yields the mirror image
 * from which a brain looks past a bounce.
 */
#include "sim/Blob.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/Math.h"
#include "sim/BlobBrain.h"
#include "sim/WorldHooks.h"

float MassForRadius(float radius, float exponent)
{
    if (exponent == 2.0f)
        return kSimPi * (radius * radius);
    return kSimPi * std::pow(radius, exponent);
}

float RadiusForMass(float mass, float exponent)
{
    // Written as a negation so that a NaN mass also gives radius 0 instead of reaching the root.
    if (!(mass > 0.0f))
        return 0.0f;
    if (exponent == 2.0f)
        return std::sqrt(mass / kSimPi);
    return std::pow(mass / kSimPi, 1.0f / exponent);
}

// Reset deletes m_Brain, so the pointer has to be null before it runs.
CBlob::CBlob() : m_Brain(nullptr)
{
    Reset(-1);
}

CBlob::~CBlob()
{
    delete m_Brain;
}

void CBlob::Reset(int32_t id)
{
    delete m_Brain;
    m_Brain = nullptr;
    m_Id = id;
    m_X = m_Y = 0;
    m_Angle = 0;
    m_VX = m_VY = 0;
    m_FX = m_FY = 0;
    m_Mass = 0;
    m_Radius = 0;
    m_EjectSpeed = 0;
    m_IsAttractor = m_IsCarrier = m_IsRepulsor = m_IsSeed = false;
    m_HasBrain = m_IsTarget = m_IsFrozen = m_IsAntimatter = false;
    m_HalfForceOnce = false;
    m_ClaimedBy = -1;
    m_SplitTimer = 0;
    m_SeedCount = 0;
    m_EatenThisStep = false;
    m_GrowthPulse = 0;
    m_GrowthGlow = 0;
    m_GrowthThisStep = 0;
    m_ImpactDamping = 0;
    m_Prev = m_Next = nullptr;
    for (uint32_t& v : m_AnimNoise.m_Values)
        v = static_cast<uint32_t>(RandomNext());
    m_AnimNoise.m_Phase = Random01();
    m_AnimNoise.m_Rate = 0.7f;
    // This only forgets the systems; any that should finish need ReleaseParticleSystems before the
    // reset.
    m_ParticleSystems.clear();
}

void CBlob::RefreshEjectSpeed()
{
    float s = m_Mass > 0.0f ? std::sqrt(m_Mass) : 0.0f;
    // With a positive mass scale the bracket grows from 1 at mass 0 toward 2, and is 1.5 where the
    // root of the mass equals g_EjectSpeedMassScale.
    m_EjectSpeed = (s / (s + g_EjectSpeedMassScale) + 1.0f) * g_EjectSpeedBase;
}

void CBlob::SetRadius(float radius, float exponent)
{
    m_Radius = radius;
    m_Mass = MassForRadius(radius, exponent);
    RefreshEjectSpeed();
}

void CBlob::SetMass(float mass, float exponent)
{
    if (!(mass > 0.0f))
        std::fputs("zero mass!!!!\n", stdout);
    m_Mass = mass;
    m_Radius = RadiusForMass(mass, exponent);
    RefreshEjectSpeed();
}

// Covers the fields except m_ParticleSystems, which the two callers treat differently. A new field
// must be added here or it is left behind when a blob moves. The old brain pointer is overwritten
// without a delete, and afterwards both blobs hold the same brain, so one side has to drop it
// before both are reset or destroyed.
void CBlob::CopyFields(const CBlob& o)
{
    m_Id = o.m_Id;
    m_X = o.m_X;
    m_Y = o.m_Y;
    m_Angle = o.m_Angle;
    m_VX = o.m_VX;
    m_VY = o.m_VY;
    m_FX = o.m_FX;
    m_FY = o.m_FY;
    m_Mass = o.m_Mass;
    m_Radius = o.m_Radius;
    m_EjectSpeed = o.m_EjectSpeed;
    m_IsAttractor = o.m_IsAttractor;
    m_IsCarrier = o.m_IsCarrier;
    m_IsRepulsor = o.m_IsRepulsor;
    m_IsSeed = o.m_IsSeed;
    m_HasBrain = o.m_HasBrain;
    m_IsTarget = o.m_IsTarget;
    m_IsFrozen = o.m_IsFrozen;
    m_IsAntimatter = o.m_IsAntimatter;
    m_HalfForceOnce = o.m_HalfForceOnce;
    m_ClaimedBy = o.m_ClaimedBy;
    m_SplitTimer = o.m_SplitTimer;
    m_SeedCount = o.m_SeedCount;
    m_EatenThisStep = o.m_EatenThisStep;
    m_GrowthPulse = o.m_GrowthPulse;
    m_GrowthGlow = o.m_GrowthGlow;
    m_GrowthThisStep = o.m_GrowthThisStep;
    m_ImpactDamping = o.m_ImpactDamping;
    m_Prev = o.m_Prev;
    m_Next = o.m_Next;
    m_AnimNoise = o.m_AnimNoise;
    m_Brain = o.m_Brain;
}

void CBlob::CopyFrom(const CBlob& other)
{
    if (&other == this)
        return;
    CopyFields(other);
    m_ParticleSystems = other.m_ParticleSystems;
}

void CBlob::MoveFrom(CBlob& other)
{
    // Without this the clear below would empty the blob's own list.
    if (&other == this)
        return;
    CopyFields(other);
    m_ParticleSystems.clear();
    std::swap(m_ParticleSystems, other.m_ParticleSystems);
}

void CBlob::ReleaseParticleSystems(IWorldParticles& particles)
{
    for (CParticleSystemBase* system : m_ParticleSystems)
        particles.FinishSystem(system);
    m_ParticleSystems.clear();
}

// True when the timer crosses a multiple of 1.5. ScheduleSplit(2) sets 3.01, so with short steps
// it fires just below 3 and again just below 1.5: two splits. The extra 0.01 makes the first one
// come almost at once. A step that crosses two multiples still reports one.
bool CBlob::TickSplitTimer(float dt)
{
    if (!(m_SplitTimer > 0.0f))
        return false;
    int before = static_cast<int>(m_SplitTimer / 1.5f);
    m_SplitTimer -= dt;
    int after = static_cast<int>(m_SplitTimer / 1.5f);
    return before != after;
}

float CBlob::Speed() const
{
    return std::sqrt(m_VX * m_VX + m_VY * m_VY);
}

void CBlob::TurnAnimNoise()
{
    BlobAnimNoise& n = m_AnimNoise;
    n.m_Values[2] = n.m_Values[1];
    n.m_Values[1] = n.m_Values[0];
    n.m_Values[0] = static_cast<uint32_t>(RandomNext());
    float b = m_Radius > 0.0f ? Speed() / m_Radius : 0.0f;
    // The speed in radii per unit of time sets the rate: 0.7 at rest, 1.85 at 15, and below 3
    // however fast the blob goes.
    n.m_Rate = b * 2.3f / (b + 15.0f) + 0.7f;
    // Subtracting 1 rather than zeroing keeps the overshoot, so a phase of 1.2 goes on from 0.2.
    n.m_Phase -= 1.0f;
}

bool CBlob::Overlaps(const CBlob& o) const
{
    float dx = o.m_X - m_X, dy = o.m_Y - m_Y;
    float rr = m_Radius + o.m_Radius;
    // Comparing squares avoids a root. Discs that just touch do not overlap: radii 1 and 2 at
    // distance 3 give 9 > 9.
    return rr * rr > dx * dx + dy * dy;
}

// Minimises the squared distance, giving -(p.v)/(v.v). With the other blob at (10, 3) and relative
// velocity (-2, 0) the result is 20/4 = 5. It is negative when the closest point already lies
// behind.
float CBlob::TimeOfClosestApproach(const CBlob& o) const
{
    float px = o.m_X - m_X, py = o.m_Y - m_Y;
    float vx = o.m_VX - m_VX, vy = o.m_VY - m_VY;
    float vv = vx * vx + vy * vy;
    if (vv > 0.0f)
        return -(px * vx + py * vy) / vv;
    return 1e10f;
}

float CBlob::SeparationAt(const CBlob& o, float t, float* dx, float* dy) const
{
    float sx = (o.m_X - m_X) + (o.m_VX - m_VX) * t;
    float sy = (o.m_Y - m_Y) + (o.m_VY - m_VY) * t;
    if (dx)
        *dx = sx;
    if (dy)
        *dy = sy;
    return std::sqrt(sx * sx + sy * sy);
}

// The distance first falls and then rises, so clamping the time to 0..maxT gives the nearest point
// within that window. Equal velocities give 1e10, which the cap turns into maxT.
float CBlob::ClosestApproachDistance(const CBlob& o, float maxT) const
{
    float t = TimeOfClosestApproach(o);
    if (t > maxT)
        t = maxT;
    if (t < 0.0f)
        t = 0.0f;
    return SeparationAt(o, t);
}

// Solves |p + v*t| = reach. From 10 away, closing at 2 with reach 4, the roots are 3 and 7, so t
// is 3. From 3 away they are -0.5 and 3.5: one behind and one ahead means already inside, so t is
// -1.
bool CBlob::TimeToContact(const CBlob& o, float reach, float& t) const
{
    float px = o.m_X - m_X, py = o.m_Y - m_Y;
    float vx = o.m_VX - m_VX, vy = o.m_VY - m_VY;
    const float gap = px * px + py * py - reach * reach;
    const float speed2 = vx * vx + vy * vy;
    // At rest relative to each other the distance never changes: already within reach is a
    // contact that lasts, otherwise there is none to come.
    if (speed2 == 0.0f) {
        if (!(gap < 0.0f))
            return false;
        t = -1.0f;
        return true;
    }
    float r1 = 0, r2 = 0;
    int n = SolveQuadratic(speed2, 2.0f * (px * vx + py * vy), gap, r1, r2);
    if (n < 2)
        return false;
    // Both crossings are over; the blobs are moving apart.
    if (r2 < 0.0f)
        return false;
    t = r1 > 0.0f ? r1 : -1.0f;
    return true;
}

// The velocity change that, given to this blob now, brings the centres together after t; the
// return value is its size. Two blobs at rest 10 apart with t = 5 need 2. t must not be 0.
float CBlob::ApproachRate(const CBlob& o, float t, float* dvx, float* dvy) const
{
    float ax = (o.m_VX - m_VX) + (o.m_X - m_X) / t;
    float ay = (o.m_VY - m_VY) + (o.m_Y - m_Y) / t;
    if (dvx)
        *dvx = ax;
    if (dvy)
        *dvy = ay;
    return std::sqrt(ax * ax + ay * ay);
}

float CBlob::TimeToArenaWall(WallContact* contact) const
{
    const float r = m_Radius;
    if (g_ArenaShape == kArenaCircle) {
        // The round arena is centred on the origin with g_ArenaBottom as its radius, so the centre
        // of the disc may go as far as that less its own radius.
        float reach = g_ArenaBottom - r;
        float r1 = 0, r2 = 0;
        float pp = m_X * m_X + m_Y * m_Y;
        // A blob at rest has no leading coefficient: no root, no wall ahead.
        int n = SolveQuadraticNonNegative(m_VX * m_VX + m_VY * m_VY, 2.0f * (m_X * m_VX + m_Y * m_VY),
                                          pp - reach * reach, r1, r2);
        if (n == 0) {
            if (contact)
                *contact = WallContact();
            return kNever;
        }
        // From outside the circle the first root is the way in and the second the next wall. This
        // is what a mirror image needs: at 16 on the x axis, moving at -2 with reach 10, the roots
        // are 3 and 13, and 13 counts.
        float t = (pp > reach * reach && n == 2) ? r2 : r1;
        if (contact) {
            float cx = m_X + m_VX * t, cy = m_Y + m_VY * t;
            float len = std::sqrt(cx * cx + cy * cy);
            // Used only when the contact is at the very centre, where no direction can be derived.
            float nx = 0.0f, ny = -1.0f;
            if (len > 0.0f) {
                nx = -cx / len;
                ny = -cy / len;
            }
            // Mirrors the start across the tangent at the contact. From (4, 0) at velocity (2, 0)
            // with reach 10, contact is at t = 3, a is -6 and the image starts at x = 16; it
            // reaches 10 at the same moment.
            float a = nx * (cx - m_X) + ny * (cy - m_Y);
            contact->m_Time = t;
            contact->m_ImageX = m_X + 2.0f * a * nx;
            contact->m_ImageY = m_Y + 2.0f * a * ny;
            contact->m_ImageVX = m_VX;
            contact->m_ImageVY = m_VY;
            float impact;
            ReflectVelocity(contact->m_ImageVX, contact->m_ImageVY, nx, ny, impact);
            contact->m_NormalX = nx;
            contact->m_NormalY = ny;
        }
        return t;
    }

    // In the box each axis is solved alone and the earlier wall wins. An axis without motion keeps
    // kNever.
    WallContact c;
    if (m_VX < 0.0f) {
        c.m_Time = (g_ArenaLeft + r - m_X) / m_VX;
        c.m_ImageX = 2.0f * (g_ArenaLeft + r) - m_X;
        c.m_NormalX = 1.0f;
    } else if (m_VX > 0.0f) {
        c.m_Time = (g_ArenaRight - r - m_X) / m_VX;
        c.m_ImageX = 2.0f * (g_ArenaRight - r) - m_X;
        c.m_NormalX = -1.0f;
    }
    c.m_ImageY = m_Y;
    c.m_ImageVX = -m_VX;
    c.m_ImageVY = m_VY;
    float ty = kNever, imageY = 0.0f, normalY = 0.0f;
    if (m_VY < 0.0f) {
        ty = (g_ArenaTop + r - m_Y) / m_VY;
        imageY = 2.0f * (g_ArenaTop + r) - m_Y;
        normalY = 1.0f;
    } else if (m_VY > 0.0f) {
        ty = (g_ArenaBottom - r - m_Y) / m_VY;
        imageY = 2.0f * (g_ArenaBottom - r) - m_Y;
        normalY = -1.0f;
    }
    // On a tie, as in a corner, the vertical wall is kept and only x is mirrored.
    if (ty < c.m_Time) {
        c.m_Time = ty;
        c.m_ImageX = m_X;
        c.m_ImageY = imageY;
        c.m_ImageVX = m_VX;
        c.m_ImageVY = -m_VY;
        c.m_NormalX = 0.0f;
        c.m_NormalY = normalY;
    }
    // Without motion the image fields above are half filled, so they go back to their defaults.
    if (c.m_Time >= kNever)
        c = WallContact();
    if (contact)
        *contact = c;
    return c.m_Time;
}
