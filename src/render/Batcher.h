#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/RenderTypes.h"

class CTexture;
class IBlobRenderer;

// The quads of one render state (texture and blending) since the last flush.
struct RenderBatch {
    CTexture* texture = nullptr; // null: untextured
    int src = BLEND_SRC_ALPHA;
    int dst = BLEND_ONE_MINUS_SRC_ALPHA;
    BatchVertex* vertices = nullptr; // from the C allocator, so that it grows in place
    int capacity = 0;
    int count = 0;
};

// Collects textured quads between flushes, grouped by render state, and draws each group as one
// interleaved array of triangles. Quads are never sorted: groups draw in the order they were
// first selected, every non-additive group before every additive one, so the first use of a
// state decides its layer.
class CBatcher {
public:
    using ReallocFunction = void* (*)(void*, size_t);
    static constexpr int kDefaultCapacity = 48;

    // The allocator is a seam for tests of a failed growth; memory is always freed with free.
    explicit CBatcher(ReallocFunction reallocate = nullptr);
    ~CBatcher();
    CBatcher(const CBatcher&) = delete;
    CBatcher& operator=(const CBatcher&) = delete;

    // ---- state ----
    // Selects the group of this state, creating it (with room for `capacity` vertices) on its
    // first use. Finding a group is a hash look-up, whatever the number of groups.
    void SetState(CTexture* texture, int src, int dst, int capacity = kDefaultCapacity);
    void SetState(CTexture* texture, BlendPair blend, int capacity = kDefaultCapacity)
    {
        SetState(texture, blend.m_Src, blend.m_Dst, capacity);
    }
    // Selects the state and makes its group hold at least this many vertices. False when the
    // storage could not grow (the group keeps what it had).
    bool Reserve(CTexture* texture, int vertexCount, int src, int dst);
    // Components are clamped to 0..1 (NaN to 0) before they become bytes.
    void SetColor(float r, float g, float b, float a) { m_Color = PackColor(r, g, b, a); }
    void SetColorV(const float rgba[4]) { m_Color = PackColor(rgba[0], rgba[1], rgba[2], rgba[3]); }
    void GetColor(float& r, float& g, float& b, float& a) const;
    uint32_t GetPackedColor() const { return m_Color; }
    void SetPackedColor(uint32_t color) { m_Color = color; }
    void SetDepth(float z) { m_Depth = z; }

    // ---- quads: six vertices each, triangles (A, B, C) and (A, C, D), texture coordinates
    // A (0, 0), B (1, 0), C (1, 1), D (0, 1) unless given. A quad that finds no room (its
    // group could not grow) is dropped.
    void AddSquare(float cx, float cy, float half);
    void AddQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    void AddQuadXY(const float xs[4], const float ys[4]);
    // Turned counter-clockwise by the angle in degrees; at 0 the same as AddSquare.
    void AddRotatedSquare(float cx, float cy, float half, float degrees);
    void AddRotatedRect(float cx, float cy, float halfWidth, float halfHeight, float degrees);
    void AddQuadUV(const float xs[4], const float ys[4], const float us[4], const float vs[4]);
    // One RGBA colour per corner.
    void AddQuadUVColors(const float xs[4], const float ys[4], const float us[4], const float vs[4],
                         const float colors[4][4]);

    // ---- drawing, through the renderer's lower face ----
    // Draws the selected group at once and empties it (the backdrop and the dimmer rely on it).
    void FlushCurrent(IBlobRenderer& renderer);
    // Every group holding vertices, in order. A textured group whose texture is not resident
    // after binding (no pixels, or an upload that failed) is skipped, not drawn with whatever
    // texture was bound before.
    void DrawAll(IBlobRenderer& renderer);
    // When forced or when a quad was added since the last flush: draw all, then Clear.
    void Flush(IBlobRenderer& renderer, bool force);
    // Empties every group, keeping its storage.
    void Clear();
    // Deletes every group with its storage.
    void Free();

    bool HasPending() const { return m_Pending; }
    const std::vector<RenderBatch*>& GetBatches() const { return m_Batches; }
    const std::vector<RenderBatch*>& GetAdditiveBatches() const { return m_AdditiveBatches; }
    const RenderBatch& GetCurrent() const { return *m_Current; }
    // Quads dropped because a group could not grow.
    int GetDroppedQuads() const { return m_DroppedQuads; }

private:
    struct StateKey {
        CTexture* m_Texture;
        int m_Src;
        int m_Dst;
        bool operator==(const StateKey& other) const = default;
    };
    struct StateKeyHash {
        size_t operator()(const StateKey& key) const;
    };

    // Room for `count` more vertices in the current group, or null (the quad is dropped).
    BatchVertex* Append(int count);
    bool Grow(RenderBatch& batch, size_t capacity);
    void DrawBatch(IBlobRenderer& renderer, RenderBatch& batch);
    void WriteQuad(const float xs[4], const float ys[4], const float us[4], const float vs[4],
                   const uint32_t colors[4]);

    ReallocFunction m_Realloc;
    float m_Depth = 0.0f;
    uint32_t m_Color = 0;
    RenderBatch m_Initial;
    RenderBatch* m_Current = &m_Initial;
    std::vector<RenderBatch*> m_Batches;
    std::vector<RenderBatch*> m_AdditiveBatches;
    std::unordered_map<StateKey, RenderBatch*, StateKeyHash> m_Index;
    bool m_Pending = false;
    int m_DroppedQuads = 0;
};
