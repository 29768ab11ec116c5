// The collision sweep and the overlap rule of absorption.

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

inline int IndexOf(const CBlob* blob)
{
    return blob ? blob->m_Id : -1;
}

} // namespace

CDavodavuva::ESweep CDavodavuva::SettleContact(int result, int& a, int b, int& neighbour)
{
    // After RemoveBlob(slot) the former last blob lives in `slot`: every index the sweep still
    // holds follows it there, A included when A itself was the last blob.
    auto follow = [this](int& index, int slot) {
        if (index == m_BlobCount)
            index = slot;
    };
    const EDeathCause causeOfA = DeathCauseOf(m_Blobs[a]);
    const EDeathCause causeOfB = DeathCauseOf(m_Blobs[b]);

    bool bRemoved = false;
    if (result == 2) {
        RemoveBlob(b);
        bRemoved = true;
    } else if (!(m_Blobs[b].m_Mass > 0.0f)) {
        bRemoved = DropMassless(b, &causeOfA);
    }
    if (bRemoved) {
        follow(a, b);
        follow(neighbour, b);
    }

    bool aGone = result == 1;
    if (!aGone && !(m_Blobs[a].m_Mass > 0.0f)) {
        if (a == 0)
            DropMassless(0, &causeOfB);
        else
            aGone = true;
    }
    if (!aGone)
        return ESweep::Continue;
    int next = IndexOf(m_Blobs[a].m_Next);
    if (result == 1)
        RemoveBlob(a);
    else
        DropMassless(a, nullptr);
    follow(next, a);
    if (next < 0)
        return ESweep::End;
    a = next;
    return ESweep::Restart;
}

void CDavodavuva::CollisionSweep(float inverseStep)
{
    // Every pair is examined from its larger blob, so each blob only looks at neighbours in
    // x order no larger than itself and no further than twice its own radius.
    int a = IndexOf(m_ListHead);
    while (a >= 0) {
        ESweep state = ESweep::Continue;

        int b = IndexOf(m_Blobs[a].m_Prev);
        while (b >= 0) {
            const CBlob& A = m_Blobs[a];
            const CBlob& B = m_Blobs[b];
            if (!(A.m_X - B.m_X < 2.0f * A.m_Radius))
                break;
            int neighbour = IndexOf(B.m_Prev);
            if (A.m_Radius >= B.m_Radius) {
                float dx = B.m_X - A.m_X, dy = B.m_Y - A.m_Y;
                float d2 = dx * dx + dy * dy;
                float reach = A.m_Radius + B.m_Radius;
                if (reach * reach > d2) {
                    state = SettleContact(Absorb(a, b, d2, inverseStep), a, b, neighbour);
                    if (state != ESweep::Continue)
                        break;
                }
            }
            b = neighbour;
        }
        if (state == ESweep::End)
            return;
        if (state == ESweep::Restart)
            continue;

        b = IndexOf(m_Blobs[a].m_Next);
        while (b >= 0) {
            const CBlob& A = m_Blobs[a];
            const CBlob& B = m_Blobs[b];
            if (!(B.m_X - A.m_X < 2.0f * A.m_Radius))
                break;
            int neighbour = IndexOf(B.m_Next);
            if (B.m_Radius <= A.m_Radius) {
                float dx = B.m_X - A.m_X, dy = B.m_Y - A.m_Y;
                float d2 = dx * dx + dy * dy;
                float reach = A.m_Radius + B.m_Radius;
                if (reach * reach > d2) {
                    state = SettleContact(Absorb(a, b, d2, inverseStep), a, b, neighbour);
                    if (state != ESweep::Continue)
                        break;
                }
            }
            b = neighbour;
        }
        if (state == ESweep::End)
            return;
        if (state == ESweep::Restart)
            continue;

        a = IndexOf(m_Blobs[a].m_Next);
    }
}

void CDavodavuva::MarkClaimedPrey(CBlob& absorber, const CBlob& victim)
{
    if (absorber.m_HasBrain && absorber.m_Brain && victim.m_ClaimedBy >= 0) {
        absorber.m_Brain->m_NextThinkTime = g_SimClock + 0.1f;
        absorber.m_Brain->m_HasEaten = true;
    }
}

void CDavodavuva::AbsorbSound(const CBlob& victim)
{
    const CBlob& player = m_Blobs[0];
    float q = std::sqrt(player.m_Radius / victim.m_Radius);
    float dx = victim.m_X - player.m_X, dy = victim.m_Y - player.m_Y;
    float gap = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - player.m_Radius - victim.m_Radius);
    float lengths = std::max(0.0f, m_Settings->SoundLengths());
    float volume = 1.0f - 0.1f * gap * lengths / (0.05f * g_ArenaBottom);
    if (!(volume > 0.0f))
        return;
    if (q > 1.0f)
        volume = 0.35f * volume * volume / q;
    q = std::max(q, 0.15f);
    volume = std::min(1.1f * volume, 0.05f);
    if (m_AttractorAbsorbSound && victim.IsGravityBody())
        RaiseEvent(kEventGravityAbsorbed, 1.0f, 1.0f);
    else
        RaiseEvent(kEventAbsorbed, volume, q);
}

int CDavodavuva::Absorb(int a, int b, float d2, float inverseStep)
{
    CBlob& first = m_Blobs[a];
    CBlob& second = m_Blobs[b];
    // The larger blob absorbs, except that an attractor eats an ordinary blob of any size
    // (never when the player is one of the two).
    const bool swapped = a != 0 && b != 0 && second.m_IsAttractor && !first.m_IsAttractor;
    CBlob& absorber = swapped ? second : first;
    CBlob& victim = swapped ? first : second;
    const bool annihilate = absorber.m_IsAntimatter != victim.m_IsAntimatter;

    if (d2 < first.m_Radius * first.m_Radius) {
        // The victim's centre is inside: it is swallowed whole.
        if (absorber.m_Id == 0) {
            if (victim.m_IsAntimatter)
                m_PlayerMassLost += victim.m_Mass;
            else
                m_PlayerMassGained += victim.m_Mass;
        }
        if (victim.m_Id == 0) {
            if (m_PlayerDead)
                return 0;
            CountPlayerDeath(DeathCauseOf(absorber));
            m_PlayerMassLost += victim.m_Mass;
            KillPlayer();
            return 0;
        }
        if (victim.m_IsSeed)
            absorber.ScheduleSplit(static_cast<int>(std::lround(std::pow(absorber.m_Mass, 0.125f))));
        if (!m_PlayerDead)
            AbsorbSound(victim);
        ReplaceTracked(victim.m_Id, absorber.m_Id);

        const float ma = absorber.m_Mass, mv = victim.m_Mass;
        const float r = absorber.m_Radius;
        absorber.SetMass(annihilate ? ma - mv : ma + mv, ExponentFor(absorber));
        if (!annihilate)
            absorber.m_GrowthPulse += (absorber.m_Radius - r) / r;
        if (!absorber.m_IsCarrier) {
            absorber.m_VX = (ma * absorber.m_VX + mv * victim.m_VX) / (ma + mv);
            absorber.m_VY = (ma * absorber.m_VY + mv * victim.m_VY) / (ma + mv);
        }
        absorber.m_SeedCount += victim.m_SeedCount;
        MarkClaimedPrey(absorber, victim);
        return swapped ? 1 : 2;
    }

    // Partial: the absorber takes the lens where the two discs overlap.
    const float d = std::sqrt(d2);
    const float R = absorber.m_Radius, r = victim.m_Radius;
    const float cosA = std::clamp((R * R + d2 - r * r) / (2.0f * R * d), -1.0f, 1.0f);
    const float cosB = std::clamp((r * r + d2 - R * R) / (2.0f * r * d), -1.0f, 1.0f);
    const float alpha = std::acos(cosA), beta = std::acos(cosB);
    const float sinB = std::sin(beta);
    const float lens = R * R * (alpha - std::sin(alpha) * cosA) + r * r * (beta - sinB * cosB);
    const float rho = second.m_Radius;
    const float transfer = lens / (kSimPi * rho * rho) * victim.m_Mass;

    const float ma = absorber.m_Mass;
    const float mixedVX = (victim.m_VX * transfer + absorber.m_VX * ma) / (transfer + ma);
    const float mixedVY = (victim.m_VY * transfer + absorber.m_VY * ma) / (transfer + ma);
    if (m_CollisionParticles) {
        float ex = (absorber.m_X - victim.m_X) / d, ey = (absorber.m_Y - victim.m_Y) / d;
        SparkChord chord;
        chord.m_CX = victim.m_X + ex * r * cosB;
        chord.m_CY = victim.m_Y + ey * r * cosB;
        chord.m_UX = -ey;
        chord.m_UY = ex;
        chord.m_VX = mixedVX;
        chord.m_VY = mixedVY;
        chord.m_HalfLength = r * sinB;
        chord.m_Spacing = 3.0f * r * (1.0f - cosB);
        chord.m_Intensity = Length2D(absorber.m_VX - victim.m_VX, absorber.m_VY - victim.m_VY) / R;
        chord.m_StepsPerSecond = inverseStep;
        chord.m_Doubled = annihilate;
        m_CollisionParticles->EmitChord(chord);
    }
    if (!absorber.m_IsCarrier) {
        absorber.m_VX = mixedVX;
        absorber.m_VY = mixedVY;
    }

    const float playerRadius = m_Blobs[0].m_Radius;
    victim.SetMass(victim.m_Mass - transfer, ExponentFor(victim));
    absorber.SetMass(annihilate ? ma - transfer : ma + transfer, ExponentFor(absorber));
    if (!annihilate) {
        float growth = (absorber.m_Radius - R) / R;
        absorber.m_GrowthPulse += growth;
        absorber.m_GrowthThisStep += growth;
    }

    const float newPlayerRadius = m_Blobs[0].m_Radius;
    const float playerShrink = newPlayerRadius > 0.0f ? (playerRadius - newPlayerRadius) / newPlayerRadius : 0.0f;
    if (victim.m_Id == 0) {
        m_PlayerMassLost += transfer;
        m_PlayerShrink += playerShrink;
    } else if (absorber.m_Id == 0) {
        if (annihilate) {
            m_PlayerMassLost += transfer;
            m_PlayerShrink += playerShrink;
        } else {
            m_PlayerMassGained += transfer;
        }
    }

    MarkClaimedPrey(absorber, victim);
    if (absorber.m_Id == 0 || absorber.m_HasBrain) {
        victim.m_EatenThisStep = true;
        if (absorber.m_HasBrain && absorber.m_Brain)
            absorber.m_Brain->m_HasEaten = true;
    }
    if (victim.m_Radius < 3.0f) {
        absorber.m_SeedCount += victim.m_SeedCount;
        victim.m_SeedCount = 0;
    }
    return 0;
}
