#pragma once
#include <cstdint>

class CBlob;

// What a brain decided this step: eject m_Fraction of the creature's mass in the direction
// (m_DirX, m_DirY) (not necessarily of unit length). The world zeroes it before each Think.
struct EjectRequest {
    float m_Fraction = 0.0f;
    float m_DirX = 0.0f;
    float m_DirY = 0.0f;
};

// The mind of a creature, owned by its blob. The world drives it once per step, in index order:
// Prepare, Think, UpdateLook, then ejects what the request asks for.
//
// The decision making itself (prey, intercept plans, escapes) comes with the creatures; until
// then a brain only keeps the fields the world touches and never asks to eject.
class CBlobBrain {
public:
    explicit CBlobBrain(int32_t type = 0);
    virtual ~CBlobBrain();

    void ResetState();
    void Prepare(CBlob* blobs, int32_t blobCount, int32_t selfIndex);
    void Think(EjectRequest& request, float h);
    void UpdateLook(float h);

    int32_t m_Type;
    // g_SimClock value from which the next decision is due; 0 until first scheduled. The world
    // moves it to g_SimClock + 0.1 after a wall hit or when the creature eats claimed prey.
    float m_NextThinkTime = 0.0f;
    // Set by absorption when this creature took mass.
    bool m_HasEaten = false;

    CBlob* m_Blobs = nullptr;
    int32_t m_BlobCount = 0;
    int32_t m_SelfIndex = -1;
};
