/*
 * Gathers quads into vertex groups, one per combination of texture and blend factors, so that each
 * group goes to the renderer in one draw call. SetState or Reserve selects the current group; the
 * Add functions work out four corners and pass through WriteQuad to Append, which grows the
 * storage. Flush draws the listed groups and empties them, while FlushCurrent draws just the
 * selected one. Storage outlives a flush and is reused until Free. Within a list, drawing follows
 * the order in which groups were created, not the order in which quads were added.
 */
#include "render/Batcher.h"

#include "core/Log.h"
#include "render/BlobRenderer.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kGrowthStep = 256;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

constexpr float kUnitUs[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kUnitVs[4] = {0.0f, 0.0f, 1.0f, 1.0f};

void* DefaultRealloc(void* p, size_t bytes) { return std::realloc(p, bytes); }

} // namespace

size_t CBatcher::StateKeyHash::operator()(const StateKey& key) const
{
    uint64_t h = reinterpret_cast<uintptr_t>(key.m_Texture);
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(key.m_Src)) << 48 ^
         static_cast<uint64_t>(static_cast<uint32_t>(key.m_Dst)) << 56;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

CBatcher::CBatcher(ReallocFunction reallocate) : m_Realloc(reallocate ? reallocate : DefaultRealloc)
{
    Grow(m_Initial, 4);
}

// m_Initial is in neither list, so Free leaves its storage to be released here. Both places use
// std::free, so a custom reallocation function must return memory that std::free accepts.
CBatcher::~CBatcher()
{
    Free();
    std::free(m_Initial.vertices);
}

bool CBatcher::Grow(RenderBatch& batch, size_t capacity)
{
    if (capacity <= static_cast<size_t>(batch.capacity))
        return true;
    if (capacity > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        capacity > std::numeric_limits<size_t>::max() / sizeof(BatchVertex))
        return false;
    void* grown = m_Realloc(batch.vertices, capacity * sizeof(BatchVertex));
    if (!grown)
        return false; // the old storage stays as it was
    batch.vertices = static_cast<BatchVertex*>(grown);
    batch.capacity = static_cast<int>(capacity);
    return true;
}

void CBatcher::SetState(CTexture* texture, int src, int dst, int capacity)
{
    if (m_Current->texture == texture && m_Current->src == src && m_Current->dst == dst)
        return;
    const StateKey key{texture, src, dst};
    auto found = m_Index.find(key);
    if (found != m_Index.end()) {
        m_Current = found->second;
        return;
    }
    // Allocated singly, so the pointers in m_Index and m_Current stay valid when the lists grow.
    auto* batch = new RenderBatch;
    batch->texture = texture;
    batch->src = src;
    batch->dst = dst;
    // A failure here is only logged: the group is registered all the same, and Append tries to
    // grow it again when a quad arrives.
    if (!Grow(*batch, static_cast<size_t>(std::max(capacity, 0))))
        LogWarning(L"batcher: no room for %d vertices of a new group", capacity);
    (dst == BLEND_ONE ? m_AdditiveBatches : m_Batches).push_back(batch);
    m_Index.emplace(key, batch);
    m_Current = batch;
}

bool CBatcher::Reserve(CTexture* texture, int vertexCount, int src, int dst)
{
    SetState(texture, src, dst, vertexCount);
    // vertexCount is the group's total size, not room beyond its present count. On failure the
    // group stays selected.
    if (Grow(*m_Current, static_cast<size_t>(std::max(vertexCount, 0))))
        return true;
    LogWarning(L"batcher: no room for %d vertices", vertexCount);
    return false;
}

void CBatcher::GetColor(float& r, float& g, float& b, float& a) const
{
    float rgba[4];
    UnpackColor(m_Color, rgba);
    r = rgba[0];
    g = rgba[1];
    b = rgba[2];
    a = rgba[3];
}

BatchVertex* CBatcher::Append(int count)
{
    RenderBatch& batch = *m_Current;
    // Summed as size_t so that the total can't overflow an int. Growth adds at least kGrowthStep
    // vertices, to avoid a reallocation for each quad: a full group of 4 asked for 6 more needs 10
    // and gets 260.
    const size_t needed = static_cast<size_t>(batch.count) + static_cast<size_t>(count);
    if (static_cast<size_t>(batch.capacity) < needed &&
        !Grow(batch, std::max(needed, static_cast<size_t>(batch.capacity) + kGrowthStep))) {
        if (m_DroppedQuads++ == 0)
            LogWarning(L"batcher: a group could not grow beyond %d vertices; quads are dropped", batch.capacity);
        return nullptr;
    }
    BatchVertex* out = batch.vertices + batch.count;
    batch.count += count;
    m_Pending = true;
    return out;
}

void CBatcher::WriteQuad(const float xs[4], const float ys[4], const float us[4], const float vs[4],
                         const uint32_t colors[4])
{
    BatchVertex* out = Append(6);
    if (!out)
        return;
    // Two triangles sharing the diagonal from corner 0 to corner 2, so callers must give the
    // corners in order round the outline.
    static constexpr int kCorners[6] = {0, 1, 2, 0, 2, 3};
    for (int corner : kCorners) {
        *out++ = BatchVertex{us[corner], vs[corner], colors[corner], xs[corner], ys[corner], m_Depth};
    }
}

void CBatcher::AddSquare(float cx, float cy, float half)
{
    const float xs[4] = {cx - half, cx + half, cx + half, cx - half};
    const float ys[4] = {cy - half, cy - half, cy + half, cy + half};
    AddQuadXY(xs, ys);
}

void CBatcher::AddQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    const float xs[4] = {x1, x2, x3, x4};
    const float ys[4] = {y1, y2, y3, y4};
    AddQuadXY(xs, ys);
}

void CBatcher::AddQuadXY(const float xs[4], const float ys[4]) { AddQuadUV(xs, ys, kUnitUs, kUnitVs); }

void CBatcher::AddRotatedSquare(float cx, float cy, float half, float degrees)
{
    const float angle = degrees * kDegreesToRadians;
    // The sine and cosine already carry the half size, so each corner is a sum of the two. At 90
    // degrees s = half and c = 0, which moves the lower left corner to (cx + half, cy - half).
    const float s = half * std::sin(angle), c = half * std::cos(angle);
    const float xs[4] = {cx + s - c, cx + c + s, cx + c - s, cx - s - c};
    const float ys[4] = {cy - s - c, cy + s - c, cy + c + s, cy + c - s};
    AddQuadXY(xs, ys);
}

void CBatcher::AddRotatedRect(float cx, float cy, float halfWidth, float halfHeight, float degrees)
{
    const float angle = degrees * kDegreesToRadians;
    const float s = std::sin(angle), c = std::cos(angle);
    const float cornerX[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    const float cornerY[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = cx + cornerX[i] * c - cornerY[i] * s;
        ys[i] = cy + cornerX[i] * s + cornerY[i] * c;
    }
    AddQuadXY(xs, ys);
}

void CBatcher::AddQuadUV(const float xs[4], const float ys[4], const float us[4], const float vs[4])
{
    // The colour is stored per vertex, so a later colour change doesn't affect quads already
    // added.
    const uint32_t colors[4] = {m_Color, m_Color, m_Color, m_Color};
    WriteQuad(xs, ys, us, vs, colors);
}

void CBatcher::AddQuadUVColors(const float xs[4], const float ys[4], const float us[4], const float vs[4],
                               const float colors[4][4])
{
    uint32_t packed[4];
    for (int i = 0; i < 4; ++i)
        packed[i] = PackColor(colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
    WriteQuad(xs, ys, us, vs, packed);
}

void CBatcher::DrawBatch(IBlobRenderer& renderer, RenderBatch& batch)
{
    if (batch.texture) {
        // Residency is checked after Bind. A group whose texture isn't resident is skipped, and
        // its quads are lost, since the callers empty it anyway.
        batch.texture->Bind();
        if (!batch.texture->IsResident())
            return;
    }
    renderer.SetBlend(static_cast<BlendFactor>(batch.src), static_cast<BlendFactor>(batch.dst));
    if (!batch.texture)
        renderer.DisableTexturing();
    const int first = renderer.InterleavedArrays(ARRAY_T2F_C4UB_V3F, 0, batch.vertices);
    renderer.DrawArrays(PRIM_TRIANGLES, first, batch.count);
    // The callers enable texturing once before drawing, so the next textured group relies on it
    // being restored here.
    if (!batch.texture)
        renderer.EnableTexturing();
}

void CBatcher::FlushCurrent(IBlobRenderer& renderer)
{
    if (m_Current->count <= 0)
        return;
    renderer.EnableTexturing();
    DrawBatch(renderer, *m_Current);
    // m_Pending stays set, as other groups may still hold quads.
    m_Current->count = 0;
}

void CBatcher::DrawAll(IBlobRenderer& renderer)
{
    // Additive groups come after the others, whatever the order in which their quads were added.
    for (const std::vector<RenderBatch*>* list : {&m_Batches, &m_AdditiveBatches})
        for (RenderBatch* batch : *list)
            if (batch->count > 0)
                DrawBatch(renderer, *batch);
}

void CBatcher::Flush(IBlobRenderer& renderer, bool force)
{
    if (!force && !m_Pending)
        return;
    renderer.EnableTexturing();
    DrawAll(renderer);
    Clear();
}

void CBatcher::Clear()
{
    for (const std::vector<RenderBatch*>* list : {&m_Batches, &m_AdditiveBatches})
        for (RenderBatch* batch : *list)
            batch->count = 0;
    // The unlisted first group is drawn only by FlushCurrent; what else lands there is dropped
    // here rather than kept growing.
    m_Initial.count = 0;
    m_Pending = false;
}

void CBatcher::Free()
{
    for (std::vector<RenderBatch*>* list : {&m_Batches, &m_AdditiveBatches}) {
        for (RenderBatch* batch : *list) {
            std::free(batch->vertices);
            delete batch;
        }
        list->clear();
    }
    m_Index.clear();
    // The listed groups are gone, so the current pointer must leave them; a state has to be
    // selected again before Flush can draw new quads.
    m_Current = &m_Initial;
    m_Pending = false;
}
