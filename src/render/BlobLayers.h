#pragma once
#include <memory>
#include <vector>

#include "render/RenderTypes.h"
#include "sim/Blob.h"

class CTexture;

// The look of a kind of blob: lists of layer generators, each producing up to three textured,
// coloured, turned and scaled layers of the blob's disc for an animation time.

struct BlobLayer {
    CTexture* texture = nullptr;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    float rotation = 0.0f; // degrees
    float scale = 1.0f;    // relative to the blob's size
};

struct BlobLayerSet {
    static constexpr int kMaxLayers = 3;
    int src = BLEND_SRC_ALPHA;
    int dst = BLEND_ONE_MINUS_SRC_ALPHA;
    BlobLayer layers[kMaxLayers];
    int count = 0;
};

class BlobTexture {
public:
    virtual ~BlobTexture() = default;
    virtual void GetLayers(BlobLayerSet& out, float time, const BlobAnimNoise& noise) const = 0;
};

// One look of a kind of blob; the blob drawing scales its opacity and size per blob.
struct BlobLayerList {
    std::vector<std::unique_ptr<BlobTexture>> generators;
};
