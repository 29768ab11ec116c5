#pragma once
#include <cstdint>

class CBlob;
class CDavodavuva;

// Shared by the blob generation files: the values every zone's rule reads, and small helpers
// that draw in the order the rules are written.
struct BlobRules {
    CDavodavuva& m_World;
    CBlob& m_Blob;      // blob i, being made
    int32_t m_Index;    // i
    int32_t m_Attempt;  // k: grows with every generation call of the placement
    int32_t m_Level;
    float m_P;  // the player's mass
    float m_M;  // the level's reference mass (a blob of radius m_SpawnSize)
    float m_R;  // g_ArenaBottom: the radius of a circle arena
    float m_G;  // the gravity constant
    int32_t m_GoalObjects; // g

    CBlob& Body(int32_t j) const;
    // Mass and radius with the ordinary or the attractor exponent.
    void SetMass(float mass) const;
    void SetAttractorMass(float mass) const;
    void SetAttractorRadius(float radius) const;
    // Mass uniform in the logarithm between lo and hi.
    void SetLogUniformMass(float lo, float hi) const;
    // A fresh angle in radians.
    static float Theta();
    // At distance d from (cx, cy) in a freshly drawn direction.
    void PlaceAtDistance(float cx, float cy, float d) const;
    // On a circular orbit around blob c.
    void OrbitBody(CBlob& blob, int32_t c, bool reverse) const;
    void Orbit(int32_t c, bool reverse) const { OrbitBody(m_Blob, c, reverse); }
    // A frozen attractor (or repulsor) with a random look angle, at rest at (x, y).
    void MakeFixedBody(float x, float y, bool repulsor) const;
    void MakeCreature(int32_t brainType) const;
};

// The zone rules for blobs other than the player: zones 0-9, 10-17, 18-22.
void GenerateAmbientBlob(const BlobRules& r);
void GenerateForceBlob(const BlobRules& r);
void GenerateSmartBlob(const BlobRules& r);
