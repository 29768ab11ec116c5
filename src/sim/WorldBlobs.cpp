// The blobs' lifecycle: adding, removing (the last blob moves into the hole), splitting, and
// the player's death.

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

// Live blobs fill slots 0 to m_BlobCount - 1 of m_Blobs without gaps, the player in slot 0, so an
// index or pointer to a blob may name another one after a removal. A new blob starts outside the
// sorted list; its caller sets the position and then calls InsertSorted, as Split does. A full
// array yields nullptr, which is why Split tests the count before it takes a child. DropMassless
// sends the player to KillPlayer and other blobs to RemoveBlob.
CBlob* CDavodavuva::AddBlob()
{
    if (m_BlobCount >= kMaxBlobs)
        return nullptr;
    CBlob& blob = m_Blobs[m_BlobCount];
    blob.Reset(m_BlobCount);
    m_List.m_Pos[m_BlobCount] = -1;
    ++m_BlobCount;
    return &blob;
}

void CDavodavuva::ClearBlobs()
{
    for (int i = 0; i < m_BlobCount; ++i) {
        CBlob& b = m_Blobs[i];
        delete b.m_Brain;
        b.m_Brain = nullptr;
        b.ReleaseParticleSystems(*m_ParticleManager);
        b.m_Prev = b.m_Next = nullptr;
    }
    m_BlobCount = 0;
    m_List.m_Count = 0;
    m_List.m_Head = m_List.m_Tail = nullptr;
}

void CDavodavuva::ReplaceTracked(int from, int to)
{
    for (int k = 0; k < m_TrackedCount && k < kMaxTracked; ++k) {
        if (m_TrackedIds[k] == from)
            m_TrackedIds[k] = to;
    }
}

void CDavodavuva::RemoveBlob(int i)
{
    if (i <= 0 || i >= m_BlobCount) {
        LogError(L"RemoveBlob: bad index %d (%d blobs)", i, m_BlobCount);
        return;
    }
    // Taken while the bounds check above still speaks for it: last >= i >= 1.
    const int last = m_BlobCount - 1;
    CBlob& hole = m_Blobs[i];
    Unlink(hole);
    delete hole.m_Brain;
    hole.m_Brain = nullptr;
    hole.ReleaseParticleSystems(*m_ParticleManager);
    // Whoever listened to the vanished blob falls back to the player.
    ReplaceTracked(i, 0);

    if (m_BrainIndex.Built())
        m_BrainIndex.Move(last, i);
    if (i != last) {
        CBlob& moved = m_Blobs[last];
        hole.MoveFrom(moved);
        hole.m_Id = i;
        MoveListEntry(last, i);
        for (CParticleSystemBase* system : hole.m_ParticleSystems)
            m_ParticleManager->FollowBlob(system, &hole);
        moved.m_Prev = moved.m_Next = nullptr;
        moved.m_Brain = nullptr;
        // This must follow the fallback to the player above; done first, it would send the moved
        // blob's listeners to slot 0 too.
        ReplaceTracked(last, i);
    }
    // The count falls last because IsInList, used by Unlink and MoveListEntry, rejects an index at
    // or beyond it.
    --m_BlobCount;
}

void CDavodavuva::Split(int i)
{
    if (m_BlobCount >= kMaxBlobs)
        return;
    CBlob& parent = m_Blobs[i];
    CBlob& child = *AddBlob();
    float half = parent.m_Mass * 0.5f;
    // The child is a plain blob, but of the parent's matter: antimatter stays antimatter.
    child.m_IsAntimatter = parent.m_IsAntimatter;
    child.SetMass(half, m_RadiusExponent);
    parent.SetMass(parent.m_Mass - half, ExponentFor(parent));
    child.m_X = parent.m_X;
    child.m_Y = parent.m_Y;
    child.m_VX = parent.m_VX;
    child.m_VY = parent.m_VY;
    float r = child.m_Radius;
    parent.m_X += r;
    child.m_X -= r;
    // The halves part at equal and opposite speeds, so momentum is kept: r = 10 adds 1 to one and
    // takes 1 from the other.
    parent.m_VX += 0.1f * r;
    child.m_VX -= 0.1f * r;
    InsertSorted(child);
}

void CDavodavuva::KillPlayer()
{
    CBlob& player = m_Blobs[0];
    player.ReleaseParticleSystems(*m_ParticleManager);
    player.m_VX = player.m_VY = 0.0f;
    player.m_IsFrozen = true;
    // The mass stays above zero so that the census pass does not take the dead player for massless
    // at each step.
    player.SetMass(0.001f, m_RadiusExponent);
    m_PlayerDead = true;
    m_Finished = true;
    m_PlayerShrinkSmoothed = -1.0f;
    RaiseEvent(kEventPlayerDied, 0.25f, 1.0f);
    m_Stats->Save();
}

EDeathCause CDavodavuva::DeathCauseOf(const CBlob& killer) const
{
    if (killer.m_IsAttractor || killer.m_IsRepulsor)
        return EDeathCause::AttractorOrRepulsor;
    if (killer.m_HasBrain)
        return EDeathCause::Creature;
    return EDeathCause::OrdinaryBlob;
}

void CDavodavuva::CountPlayerDeath(EDeathCause cause)
{
    if (!m_Won)
        m_Stats->CountDeath(m_Zone, m_Level, cause);
}

// True means slot i was vacated and may hold another blob, so the caller must examine i again
// before advancing; the player stays, hence false.
bool CDavodavuva::DropMassless(int i, const EDeathCause* cause)
{
    LogError(L"zero mass!");
    if (i == 0) {
        if (!m_PlayerDead) {
            if (cause)
                CountPlayerDeath(*cause);
            KillPlayer();
        } else {
            m_Blobs[0].SetMass(0.001f, m_RadiusExponent);
        }
        return false;
    }
    RemoveBlob(i);
    return true;
}

// The gap is measured in radii of blob j: radii 2 and 4 with centres 10 apart give (10 - 6) / 4 =
// 1, and overlap gives 0.
float CDavodavuva::NormalizedGap(int i, int j) const
{
    const CBlob& a = m_Blobs[i];
    const CBlob& b = m_Blobs[j];
    float dx = b.m_X - a.m_X, dy = b.m_Y - a.m_Y;
    float gap = std::sqrt(dx * dx + dy * dy) - a.m_Radius - b.m_Radius;
    return std::max(0.0f, gap) / b.m_Radius;
}
