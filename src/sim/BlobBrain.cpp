#include "sim/BlobBrain.h"

CBlobBrain::CBlobBrain(int32_t type) : m_Type(type) {}

CBlobBrain::~CBlobBrain() = default;

void CBlobBrain::ResetState()
{
    m_HasEaten = false;
}

void CBlobBrain::Prepare(CBlob* blobs, int32_t blobCount, int32_t selfIndex)
{
    m_Blobs = blobs;
    m_BlobCount = blobCount;
    m_SelfIndex = selfIndex;
}

void CBlobBrain::Think(EjectRequest& request, float h)
{
    (void)request;
    (void)h;
}

void CBlobBrain::UpdateLook(float h)
{
    (void)h;
}
