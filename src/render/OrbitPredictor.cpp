/*
 * Predicts the player's path by moving private copies of the gravity bodies forward, a limited
 * amount of work per call, and keeps the results in a ring of traces. Step drives it all: it
 * copies the world, on the next call smooths the starting velocity and picks a method, then
 * tabulates an ellipse or simulates until the trace finishes and the next slot is taken. The live
 * world is only read. Copy 0 is the player throughout.
 */
#include "render/OrbitPredictor.h"

#include "core/Math.h"
#include "sim/Gravity.h"
#include "sim/LevelGeom.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The forces are not set here; Gravitate clears them before each use.
OrbitBody Snapshot(const CBlob& blob)
{
    OrbitBody body;
    body.x = blob.m_X;
    body.y = blob.m_Y;
    body.vx = blob.m_VX;
    body.vy = blob.m_VY;
    body.mass = blob.m_Mass;
    body.radius = blob.m_Radius;
    body.attractor = blob.m_IsAttractor;
    body.carrier = blob.m_IsCarrier;
    body.frozen = blob.m_IsFrozen;
    return body;
}

bool IsRunning(EOrbitTrace state)
{
    return state == EOrbitTrace::Started || state == EOrbitTrace::Simulating || state == EOrbitTrace::Tabulating;
}

} // namespace

// One flat buffer for all traces, two floats a point: point i of a slot begins at (slot *
// kMaxPoints + i) * 2.
COrbitPredictor::COrbitPredictor() : m_Points(static_cast<size_t>(kTraces) * kMaxPoints * 2, 0.0f) {}

// The smoothed velocity restarts at the player's present one, so the first new trace does not lag
// behind. Old points stay in the buffer, but with counts of 0 they are no longer part of a trace.
void COrbitPredictor::Reset(const CDavodavuva& world)
{
    m_TraceCount = 0;
    m_Slot = 0;
    const CBlob& player = world.Blob(0);
    m_SmoothedVX = player.m_VX;
    m_SmoothedVY = player.m_VY;
    m_Counts.fill(0);
    m_Work.fill(0);
    m_States.fill(EOrbitTrace::Empty);
    m_Copies.clear();
}

bool COrbitPredictor::Step(const CDavodavuva& world, float displayAlpha)
{
    // Negated so that a NaN opacity also resets.
    if (!(displayAlpha >= 0.01f)) {
        Reset(world);
        return false;
    }
    if (world.m_PlayerDead || world.m_BlobCount <= 0) {
        m_TraceCount = 0;
        return false;
    }
    EOrbitTrace& state = m_States[static_cast<size_t>(m_Slot)];
    // A slot that still holds a finished trace from the last round is not running, so it is
    // started afresh. With fewer than two copies there is nothing to attract the player.
    if (m_Copies.size() < 2 || !IsRunning(state))
        return StartTrace(world);
    if (state == EOrbitTrace::Tabulating)
        return Tabulate();
    if (state == EOrbitTrace::Started) {
        // Right after a shot the prediction follows the new velocity only gradually.
        const float g = std::clamp(0.96f - 0.2f * (g_SimClock - world.m_LastEjectSimTime), 0.0f, 0.96f);
        OrbitBody& player = m_Copies[0];
        // Applied once per trace. Right after a shot g is 0.96 and a trace takes on 4% of the new
        // velocity; 2.3 clock units later g is 0.5, and from 4.8 on the player's velocity is used
        // as it is.
        m_SmoothedVX = g * m_SmoothedVX + (1.0f - g) * player.vx;
        m_SmoothedVY = g * m_SmoothedVY + (1.0f - g) * player.vy;
        player.vx = m_SmoothedVX;
        player.vy = m_SmoothedVY;
        if (TryEllipse(world))
            return true;
        state = EOrbitTrace::Simulating;
        return true;
    }
    return Simulate(world);
}

bool COrbitPredictor::StartTrace(const CDavodavuva& world)
{
    const auto slot = static_cast<size_t>(m_Slot);
    m_States[slot] = EOrbitTrace::Started;
    m_Counts[slot] = 0;
    m_Work[slot] = 0;
    m_HasCarriers = false;
    m_Copies.clear();
    m_Copies.push_back(Snapshot(world.Blob(0)));
    for (int i = 1; i < world.m_BlobCount; ++i) {
        const CBlob& blob = world.Blob(i);
        // Skipped bodies make the copies' indices differ from the world's; only index 0 is the
        // same in both.
        if (!blob.IsGravityBody())
            continue;
        m_Copies.push_back(Snapshot(blob));
        m_HasCarriers = m_HasCarriers || blob.m_IsCarrier;
    }
    if (m_Copies.size() >= 2)
        return true;
    // This drops the finished traces too, not just the one begun here.
    Reset(world); // nothing to orbit
    return false;
}

// A player alone with one frozen body on a bound ellipse that touches neither the body nor the
// arena's wall: the ellipse is tabulated rather than simulated.
bool COrbitPredictor::TryEllipse(const CDavodavuva& world)
{
    // The kind check must come before the cast to Circle below. Anything that fails here is left
    // to the simulation.
    if (m_Copies.size() != 2 || !m_Copies[1].frozen || world.m_GeometryCount <= 0 || !world.Geometry(0) ||
        world.Geometry(0)->GetKind() != ILevelGeom::kKindCircle)
        return false;
    const OrbitBody& player = m_Copies[0];
    const OrbitBody& body = m_Copies[1];
    OrbitElements orbit;
    if (!ComputeOrbitElementsAt(player.x, player.y, player.vx, player.vy, body.x, body.y,
                                world.m_GravityConstant * body.mass, orbit))
        return false;
    const float e = orbit.m_Eccentricity, a = orbit.m_SemiMajorAxis;
    const float arenaRadius = static_cast<const Circle*>(world.Geometry(0))->m_R;
    // For a = 10 and e = 0.5 the nearest distance is 5 and the furthest 15.
    const float periapsis = a * (1.0f - e * e) / (1.0f + e);
    const float apoapsis = a * (1.0f - e * e) / (1.0f - e);
    // Both tests are negated so that a NaN rejects the ellipse.
    if (!(periapsis > player.radius + body.radius) || !(apoapsis < arenaRadius - player.radius))
        return false;
    float angle = std::atan2(player.y - body.y, player.x - body.x);
    // Brings atan2's range of -pi to pi to 0 to 2 pi.
    if (angle < 0.0f)
        angle += 2.0f * kPi;
    // The player is at true anomaly m_StartAngle: the periapsis lies that far behind it along
    // the sense of revolution.
    m_StartAngle = orbit.m_Clockwise ? angle + orbit.m_StartAngle : angle - orbit.m_StartAngle;
    // With the start angle, these are all Tabulate needs besides the body's position. A player at
    // 90 degrees with an anomaly of 30 has its periapsis at 60 when revolving counter-clockwise
    // and at 120 when clockwise.
    m_Eccentricity = e;
    m_SemiMajor = a;
    m_States[static_cast<size_t>(m_Slot)] = EOrbitTrace::Tabulating;
    return true;
}

// Half of the ellipse per call, a point a degree.
bool COrbitPredictor::Tabulate()
{
    const auto slot = static_cast<size_t>(m_Slot);
    const OrbitBody& body = m_Copies[1];
    // The conic's parameter p: for a = 10 and e = 0.5 it is 7.5, giving r = 5 at 0 degrees and 15
    // at 180.
    const float e = m_Eccentricity, p = (1.0f - e * e) * m_SemiMajor;
    // The count doubles as the resume point: the first call writes 0 to 180, the second 181 to
    // 360. Point 360 repeats point 0 to close the curve, so a slot must have room for 361 points.
    int i = m_Counts[slot];
    for (;; ++i) {
        const float theta = static_cast<float>(i) * kPi / 180.0f;
        const float r = p / (e * std::cos(theta) + 1.0f);
        float* point = &m_Points[(slot * kMaxPoints + static_cast<size_t>(i)) * 2];
        point[0] = body.x + r * std::cos(theta + m_StartAngle);
        point[1] = body.y + r * std::sin(theta + m_StartAngle);
        if (i == 180 || i >= 360)
            break;
    }
    m_Counts[slot] = i + 1;
    // The count is 181 after the first call and 361 after the second, which finishes the trace.
    if (m_Counts[slot] < 360)
        return false;
    m_States[slot] = EOrbitTrace::Ellipse;
    return Finish();
}

bool COrbitPredictor::Simulate(const CDavodavuva& world)
{
    const auto slot = static_cast<size_t>(m_Slot);
    // Work counts force evaluations and copies rather than steps, so crowded levels take fewer
    // steps per call.
    int& work = m_Work[slot];
    const int before = work;
    const float unit = world.m_ArenaScale;
    for (;;) {
        const OrbitBody& player = m_Copies[0];
        const float speed = Length2D(player.vx, player.vy);
        // A step moves the player at most one arena unit.
        float dt = speed < 15.0f * unit ? 1.0f / 15.0f : unit / speed;
        // Catches a zero or non-finite step, for example from an arena scale of 0, which would
        // stall or spoil the trace.
        if (!(dt > 0.0f) || !IsFinite(dt))
            dt = 1.0f / 15.0f;
        EOrbitTrace outcome = EOrbitTrace::Simulating;
        const bool met = Gravitate(world, work, outcome);
        // Added even when no body attracts, so the work limit is reached in any case and the loop
        // ends.
        work += static_cast<int>(m_Copies.size());
        // A trace that meets a body ends there, before the point of contact moves on.
        if (met) {
            m_States[slot] = outcome;
            return Finish();
        }
        Move(dt);
        if (HitsDangerousWall(world)) {
            // Ending in an absorbing wall shares the outcome, and so the colour, of running into a
            // bigger body.
            m_States[slot] = EOrbitTrace::IntoBigger;
            return Finish();
        }
        if (work > kWorkPerTrace) {
            m_States[slot] = EOrbitTrace::RanOn;
            return Finish();
        }
        if (work - before > kWorkPerCall) {
            // A trace with room left keeps its state and copies for the next call; a full one ends
            // here, since further points would only overwrite the last.
            if (m_Counts[slot] < kMaxPoints)
                return false; // on in the next frame
            m_States[slot] = EOrbitTrace::RanOn;
            return Finish();
        }
    }
}

// The forces of one step, with the live simulation's pull; true when the player's disc meets a
// body's (the outcome says which kind).
bool COrbitPredictor::Gravitate(const CDavodavuva& world, int& work, EOrbitTrace& outcome)
{
    const int n = static_cast<int>(m_Copies.size());
    const float G = world.m_GravityConstant, k = world.m_GravityExponent;
    for (OrbitBody& body : m_Copies)
        body.fx = body.fy = 0.0f;
    OrbitBody& player = m_Copies[0];
    const auto contact = [&](const OrbitBody& body, float distance) {
        // The outcome is written only on contact. Equal radii count as running into a smaller
        // body.
        if (!(body.radius + player.radius > distance))
            return false;
        outcome = body.radius > player.radius ? EOrbitTrace::IntoBigger : EOrbitTrace::IntoSmaller;
        return true;
    };
    for (int j = 1; j < n; ++j) {
        OrbitBody& source = m_Copies[static_cast<size_t>(j)];
        if (!source.attractor)
            continue;
        // One evaluation for the player and one for each body after j: 1 + (n - 1 - j).
        work += n - j;
        const float strength = G * source.mass;
        float fx = 0, fy = 0;
        const float d = PairForceAt(source.x, source.y, player.x, player.y, player.mass, k, strength, fx, fy);
        if (contact(source, d))
            return true;
        // One evaluation serves both bodies: the force is added to the source and taken from the
        // other, equal and opposite.
        source.fx += fx;
        source.fy += fy;
        player.fx -= fx;
        player.fy -= fy;
        for (int q = j + 1; q < n; ++q) {
            OrbitBody& other = m_Copies[static_cast<size_t>(q)];
            PairForceAt(source.x, source.y, other.x, other.y, other.mass, k, strength, fx, fy);
            source.fx += fx;
            source.fy += fy;
            other.fx -= fx;
            other.fy -= fy;
        }
    }
    if (!m_HasCarriers)
        return false;
    // A carrier drags what it holds along with itself.
    for (int j = 1; j < n; ++j) {
        const OrbitBody& carrier = m_Copies[static_cast<size_t>(j)];
        if (!carrier.carrier)
            continue;
        for (int q = 0; q < n; ++q) {
            OrbitBody& other = m_Copies[static_cast<size_t>(q)];
            // Only bodies that are neither attractors nor carriers can be held; the player is
            // among them if it is neither.
            if (q == j || other.attractor || other.carrier)
                continue;
            work += 1;
            float fx = 0, fy = 0;
            const float d = PairForceAt(carrier.x, carrier.y, other.x, other.y, other.mass, k, G * carrier.mass, fx, fy);
            if (q == 0 && contact(carrier, d))
                return true;
            // Scaling by mass gives the held body the carrier's acceleration: a force of 50 on
            // mass 100 becomes 1 on mass 2, both 0.5. Subtracting fx and fy adds the carrier's own
            // pull.
            const float ratio = other.mass / carrier.mass;
            const float cx = carrier.fx * ratio - fx, cy = carrier.fy * ratio - fy;
            // The drag replaces the gathered force only when it is at least as strong, so a weak
            // carrier cannot override a stronger pull.
            if (Length2D(other.fx, other.fy) <= Length2D(cx, cy)) {
                other.fx = cx;
                other.fy = cy;
            }
        }
    }
    return false;
}

void COrbitPredictor::Move(float dt)
{
    for (size_t i = 0; i < m_Copies.size(); ++i) {
        OrbitBody& body = m_Copies[i];
        // Recorded before the move, so a trace's first point is where the player starts.
        if (i == 0)
            RecordPoint(body.x, body.y);
        if (body.frozen)
            continue;
        // The velocity is updated first and the position then uses the new one. A body without
        // mass keeps its velocity, which avoids dividing by zero.
        if (body.mass > 0.0f) {
            body.vx += dt * body.fx / body.mass;
            body.vy += dt * body.fy / body.mass;
        }
        body.x += dt * body.vx;
        body.y += dt * body.vy;
    }
}

bool COrbitPredictor::HitsDangerousWall(const CDavodavuva& world)
{
    bool playerHit = false;
    for (size_t i = 0; i < m_Copies.size(); ++i) {
        OrbitBody& body = m_Copies[i];
        // Collide takes a blob, so one probe is loaded with each copy in turn and read back
        // afterwards, carrying over what the walls did to it.
        m_Probe.m_X = body.x;
        m_Probe.m_Y = body.y;
        m_Probe.m_VX = body.vx;
        m_Probe.m_VY = body.vy;
        m_Probe.m_Radius = body.radius;
        // Every body is tested against every wall, and Collide stands before the player check so
        // that it runs for the others too; only the player on an absorbing wall sets the result.
        for (int w = 0; w < world.m_GeometryCount; ++w) {
            const ILevelGeom* wall = world.Geometry(w);
            GeomContact contact;
            if (wall && wall->Collide(m_Probe, contact) && i == 0 && wall->m_Absorbs)
                playerHit = true;
        }
        body.x = m_Probe.m_X;
        body.y = m_Probe.m_Y;
        body.vx = m_Probe.m_VX;
        body.vy = m_Probe.m_VY;
    }
    return playerHit;
}

void COrbitPredictor::RecordPoint(float x, float y)
{
    const auto slot = static_cast<size_t>(m_Slot);
    // From the last place on, the last point is overwritten: a trace never holds more.
    const int i = std::min(m_Counts[slot], kMaxPoints - 1);
    float* point = &m_Points[(slot * kMaxPoints + static_cast<size_t>(i)) * 2];
    point[0] = x;
    point[1] = y;
    // The count stops at kMaxPoints, which Simulate takes as full.
    if (m_Counts[slot] < kMaxPoints)
        ++m_Counts[slot];
}

// Moves on to the next slot, wrapping round so that the oldest trace is overwritten next. The
// result is always false, so callers can return it directly.
bool COrbitPredictor::Finish()
{
    m_TraceCount = std::min(kTraces, m_TraceCount + 1);
    m_Slot = (m_Slot + 1) % kTraces;
    return false;
}
