/*
 * Feeds quads to a batcher, flushes it into a renderer that records every draw, and compares the
 * recorded batches with what was put in. A group is identified by its texture and blend pair:
 * selecting the same pair again adds to the group instead of opening a new one. The fixture
 * supplies textures from a fake device whose uploads can be made to fail. Tests of colour packing
 * and buffer growth look at the batcher directly, and one passes in its own allocator to force
 * failures.
 */
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "render/Batcher.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using tarvo_test::CFakeRenderDevice;
using tarvo_test::CRecordingRenderer;
using tarvo_test::DrawnBatch;

// Textures with a picture, from a fake device that reports binds to the recorder.
class Batcher : public ::testing::Test {
protected:
    Batcher()
    {
        // The record is cleared after Init so that the tests see just the calls made by their own
        // flushes.
        m_Renderer.Init();
        m_Renderer.ClearRecord();
    }
    // The failure switch is set anew on each call, so a failing texture does not spoil the next
    // one. The eight bytes make a 2 x 2 picture of two bytes a pixel. The fixture owns the
    // texture, and the returned pointer stays good when the vector grows, since only the
    // unique_ptrs move.
    CTexture* MakeTexture(bool resident = true)
    {
        m_Device.m_FailUploads = !resident;
        m_Textures.push_back(m_Device.CreateTexture());
        m_Textures.back()->CreateFromPixels(std::vector<uint8_t>(8, 255), 2, 2);
        return m_Textures.back().get();
    }
    // One quad's worth, marked by its x so the draw order can be read back.
    void Quad(CTexture* texture, BlendPair blend, float x)
    {
        m_Batcher.SetState(texture, blend);
        m_Batcher.AddSquare(x, 0.0f, 1.0f);
    }
    // The centre x of each drawn batch's first quad.
    std::vector<float> DrawnOrder() const
    {
        std::vector<float> xs;
        // Vertices 0 and 1 are the left and right corners of the first quad, so their mean is its
        // centre: a quad put at 5 has corners at 4 and 6. Later quads of the same batch do not
        // show here.
        for (const DrawnBatch& d : m_Renderer.m_Draws)
            xs.push_back(0.5f * (d.vertices[0].x + d.vertices[1].x));
        return xs;
    }

    CRecordingRenderer m_Renderer;
    // Declared after the renderer it points to and before the textures it creates, so destruction
    // runs textures, device, renderer.
    CFakeRenderDevice m_Device{&m_Renderer};
    std::vector<std::unique_ptr<CTexture>> m_Textures;
    CBatcher m_Batcher;
};

TEST_F(Batcher, GroupsDrawInCreationOrderWithAdditiveGroupsLast)
{
    CTexture* a = MakeTexture();
    CTexture* b = MakeTexture();
    Quad(a, kAdditiveBlend, 1); // additive first: still drawn after every alpha group
    Quad(a, kAlphaBlend, 2);
    Quad(b, kAlphaBlend, 3);
    Quad(nullptr, {BLEND_ZERO, BLEND_SRC_ALPHA}, 4);
    Quad(a, kAlphaBlend, 5); // joins its group, drawn with it
    m_Batcher.Flush(m_Renderer, false);

    // Quad 5 is missing because it sits second in the batch of quad 2. Quad 1 was added first but
    // drawn last, being additive.
    EXPECT_EQ(DrawnOrder(), (std::vector<float>{2, 3, 4, 1}));
    ASSERT_EQ(m_Renderer.m_Draws.size(), 4u);
    EXPECT_EQ(m_Renderer.m_Draws[0].vertices.size(), 12u); // quads 2 and 5
    EXPECT_EQ(m_Renderer.m_Draws[0].texture, a);
    EXPECT_EQ(m_Renderer.m_Draws[1].texture, b);
    EXPECT_FALSE(m_Renderer.m_Draws[2].textured);
    EXPECT_EQ(m_Renderer.m_Draws[2].src, BLEND_ZERO);
    // The destination factor tells the additive group apart from the alpha group, which has the
    // same texture.
    EXPECT_EQ(m_Renderer.m_Draws[3].dst, BLEND_ONE);
    // Untextured: texturing goes off for the group and on again after it.
    EXPECT_EQ(m_Renderer.CallsStartingWith("Texturing"), (std::vector<std::string>{"Texturing 0", "Texturing 1"}));
}

TEST_F(Batcher, ThousandsOfGlyphGroupsKeepTheOrderOfTheirFirstUse)
{
    constexpr int kGroups = 3000;
    std::vector<CTexture*> textures;
    for (int i = 0; i < kGroups; ++i)
        textures.push_back(MakeTexture());
    // First uses in a scrambled order, then every group selected again many times.
    std::vector<int> firstUse;
    for (int i = 0; i < kGroups; ++i)
        firstUse.push_back((i * 7919) % kGroups);
    for (int i : firstUse)
        Quad(textures[static_cast<size_t>(i)], kAlphaBlend, static_cast<float>(i));
    // Three more rounds in falling order: selecting a group again must not move it.
    for (int round = 0; round < 3; ++round)
        for (int i = kGroups - 1; i >= 0; --i)
            Quad(textures[static_cast<size_t>(i)], kAlphaBlend, static_cast<float>(i));

    ASSERT_EQ(m_Batcher.GetBatches().size(), static_cast<size_t>(kGroups));
    m_Batcher.Flush(m_Renderer, false);
    ASSERT_EQ(m_Renderer.m_Draws.size(), static_cast<size_t>(kGroups));
    for (int k = 0; k < kGroups; ++k) {
        const DrawnBatch& d = m_Renderer.m_Draws[static_cast<size_t>(k)];
        ASSERT_EQ(d.texture, textures[static_cast<size_t>(firstUse[static_cast<size_t>(k)])]) << k;
        // One quad from the first use and three from the rounds, at six vertices each.
        ASSERT_EQ(d.vertices.size(), 24u);
    }
}

TEST_F(Batcher, AGroupWhoseTextureIsNotResidentIsSkipped)
{
    CTexture* good = MakeTexture();
    CTexture* failing = MakeTexture(false);
    // This texture differs from the failing one: no upload was ever tried. Both must be skipped
    // without stopping the groups after them.
    auto empty = m_Device.CreateTexture(); // never given a picture
    Quad(good, kAlphaBlend, 1);
    Quad(failing, kAlphaBlend, 2);
    Quad(empty.get(), kAlphaBlend, 3);
    Quad(good, kAdditiveBlend, 4);
    m_Batcher.Flush(m_Renderer, false);
    EXPECT_EQ(DrawnOrder(), (std::vector<float>{1, 4}));
    for (const DrawnBatch& d : m_Renderer.m_Draws)
        EXPECT_EQ(d.texture, good);
}

TEST_F(Batcher, SelectedGroupsWithoutQuadsAndRepeatedFlushesDrawNothing)
{
    CTexture* a = MakeTexture();
    m_Batcher.SetState(a, kAlphaBlend);
    // The group exists by now, but it holds no vertices, so there is nothing to draw.
    m_Batcher.Flush(m_Renderer, true);
    EXPECT_TRUE(m_Renderer.m_Draws.empty());

    Quad(a, kAlphaBlend, 1);
    m_Batcher.Flush(m_Renderer, false);
    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    // FlushCurrent draws at once but leaves the pending mark alone; the next Flush finds nothing.
    Quad(nullptr, kAlphaBlend, 2);
    m_Batcher.FlushCurrent(m_Renderer);
    EXPECT_EQ(m_Renderer.m_Draws.size(), 2u);
    m_Batcher.Flush(m_Renderer, false);
    EXPECT_EQ(m_Renderer.m_Draws.size(), 2u);
    // A flush empties the groups it draws; otherwise this one would repeat earlier quads.
    m_Batcher.Flush(m_Renderer, false);
    EXPECT_EQ(m_Renderer.m_Draws.size(), 2u);
}

TEST_F(Batcher, AnUntexturedQuadOnANewBatcherDrawsAtOnce)
{
    // No SetState comes first: a new batcher starts on an untextured alpha group of its own, which
    // is not counted among the created batches.
    m_Batcher.SetColor(0, 0, 0, 1);
    m_Batcher.AddSquare(0, 0, 5);
    m_Batcher.FlushCurrent(m_Renderer);
    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    EXPECT_FALSE(m_Renderer.m_Draws[0].textured);
    EXPECT_EQ(m_Renderer.m_Draws[0].dst, BLEND_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(m_Batcher.GetBatches().empty());
}

// Converting NaN or a value out of range straight to an integer is undefined in C++, so the clamp
// has to come first. Within the range the product is cut, not rounded: 0.5 * 255 = 127.5 gives
// 127.
TEST(BatcherColor, ComponentsAreClampedBeforeTheyBecomeBytes)
{
    struct Case {
        float value;
        uint32_t byte;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0},       {1.2f, 255},
                 {-0.5f, 0},  {NAN, 0},    {INFINITY, 255}, {-INFINITY, 0}};
    CBatcher batcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        batcher.SetColor(c.value, 1.0f, 0.0f, c.value);
        // Red is the lowest byte, then green, blue and alpha. For 0.5 the result is 0x7F00FF7F.
        EXPECT_EQ(batcher.GetPackedColor(), c.byte | 255u << 8 | c.byte << 24);
    }
    batcher.SetColor(1.0f, 0.5f, 0.0f, 1.0f);
    float r, g, b, a;
    batcher.GetColor(r, g, b, a);
    // The colour is read back from its byte, so 0.5 returns as about 0.498.
    EXPECT_FLOAT_EQ(g, 127.0f / 255.0f);
}

TEST_F(Batcher, QuadsHaveTheirCornersTextureCoordinatesAndColours)
{
    Quad(nullptr, kAlphaBlend, 0);
    // The four quads share one batch, six vertices each: the plain square at 0 to 5, the turned
    // square at 6 to 11, the turned rectangle at 12 to 17 and the coloured quad at 18 to 23.
    m_Batcher.AddRotatedSquare(0.0f, 0.0f, 1.0f, 90.0f);
    m_Batcher.AddRotatedRect(0.0f, 0.0f, 2.0f, 1.0f, 90.0f);
    const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    const float colors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    m_Batcher.AddQuadUVColors(xs, ys, us, vs, colors);
    m_Batcher.FlushCurrent(m_Renderer);
    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    const std::vector<BatchVertex>& v = m_Renderer.m_Draws[0].vertices;
    ASSERT_EQ(v.size(), 24u);
    // Triangles (A, B, C) and (A, C, D) with texture coordinates A (0, 0) B (1, 0) C (1, 1) D (0, 1).
    const int corner[6] = {0, 1, 2, 0, 2, 3};
    const float squareX[4] = {-1, 1, 1, -1}, squareY[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const int k = corner[i];
        EXPECT_EQ(v[static_cast<size_t>(i)].x, squareX[k]);
        EXPECT_EQ(v[static_cast<size_t>(i)].y, squareY[k]);
        EXPECT_EQ(v[static_cast<size_t>(i)].u, us[k]);
        EXPECT_EQ(v[static_cast<size_t>(i)].v, vs[k]);
        // Turned by 90 degrees every corner lands where the next one was.
        EXPECT_NEAR(v[static_cast<size_t>(6 + i)].x, squareX[(k + 1) % 4], 1e-6);
        EXPECT_NEAR(v[static_cast<size_t>(6 + i)].y, squareY[(k + 1) % 4], 1e-6);
    }
    // The rectangle 4 x 2 turned upright: its first corner (-2, -1) goes to (1, -2).
    EXPECT_NEAR(v[12].x, 1.0f, 1e-6);
    EXPECT_NEAR(v[12].y, -2.0f, 1e-6);
    // Per-corner colours, red in the lowest byte.
    EXPECT_EQ(v[18].color, 0xFF0000FFu);
    EXPECT_EQ(v[19].color, 0xFF00FF00u);
    // Vertex 23 is corner D, white with zero alpha.
    EXPECT_EQ(v[23].color, 0x00FFFFFFu);
}

TEST(BatcherGrowth, GrowsBySteps)
{
    CBatcher batcher;
    // Room for 48 vertices, which is 8 quads; the ninth forces the first growth.
    batcher.SetState(nullptr, BLEND_ONE, BLEND_ONE, 48);
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        batcher.AddSquare(0, 0, 1);
        const int capacity = batcher.GetCurrent().capacity;
        if (capacities.empty() || capacities.back() != capacity)
            capacities.push_back(capacity);
    }
    // Each step adds 256 vertices. 560 is too few for 600, and 816 is enough, so growth stops
    // there.
    EXPECT_EQ(capacities, (std::vector<int>{48, 304, 560, 816})); // 100 quads are 600 vertices
    EXPECT_TRUE(batcher.Reserve(nullptr, 1000, BLEND_ONE, BLEND_ONE));
    // An explicit request is met exactly instead of being rounded up to the next step, 1072.
    EXPECT_EQ(batcher.GetCurrent().capacity, 1000);
}

// Refuses every growth beyond the first allocations.
int g_AllowedAllocations = 0;
// On refusal the old block is left untouched, as with realloc itself, so the caller can go on
// using it.
void* LimitedRealloc(void* p, size_t bytes)
{
    if (g_AllowedAllocations <= 0)
        return nullptr;
    --g_AllowedAllocations;
    return std::realloc(p, bytes);
}

TEST_F(Batcher, AFailedGrowthKeepsTheQuadsItHasAndDropsTheNew)
{
    g_AllowedAllocations = 2; // the first group and the one below
    CBatcher batcher(LimitedRealloc);
    batcher.SetState(nullptr, kAlphaBlend.m_Src, BLEND_ZERO, 12);
    tarvo_test::CScopedLogCapture log;
    // Twelve vertices hold quads 0 and 1. Quads 2, 3 and 4 each need a growth that is refused, so
    // three are dropped.
    for (int i = 0; i < 5; ++i)
        batcher.AddSquare(static_cast<float>(i), 0, 1);
    EXPECT_EQ(batcher.GetCurrent().capacity, 12);
    EXPECT_EQ(batcher.GetCurrent().count, 12);
    EXPECT_EQ(batcher.GetDroppedQuads(), 3);
    EXPECT_FALSE(batcher.Reserve(nullptr, 100, kAlphaBlend.m_Src, BLEND_ZERO));
    const std::wstring& text = log.Text();
    // First and last occurrence coincide when there is just one, but also when there is none,
    // which the next check rules out.
    EXPECT_EQ(text.find(L"could not grow"), text.rfind(L"could not grow")); // once, not for every quad
    EXPECT_NE(text.find(L"could not grow"), std::wstring::npos);
    batcher.Flush(m_Renderer, false);
    ASSERT_EQ(m_Renderer.m_Draws.size(), 1u);
    // Quad 1 has its centre at 1 and half a side of 1, so its left corner is at 0.
    EXPECT_EQ(m_Renderer.m_Draws[0].vertices[6].x, 0.0f); // the second quad, intact
}

} // namespace
