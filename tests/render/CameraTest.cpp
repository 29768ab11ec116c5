/*
 * Checks a camera's matrices and viewport from two sides. CRecordingRenderer logs the calls that
 * Activate makes, which shows their order and arguments. The matrices are judged by sending known
 * points through Transform and looking at where they land, so the tests rest on the mapping more
 * than on single matrix entries.
 */
#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "render/Camera.h"
#include "support/TestSupport.h"

#include <cmath>

namespace {

using tarvo_test::CRecordingRenderer;
using tarvo_test::CScopedFakeDevice;

// The matrix (column-major) times the point (x, y, z, 1), divided by w.
void Transform(const float m[16], float x, float y, float z, float out[3])
{
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    for (int i = 0; i < 3; ++i)
        out[i] = r[i] / r[3];
}

TEST(Camera, TouchesNothingUntilActivatedThenAppliesProjectionViewportAndView)
{
    CRecordingRenderer renderer;
    CCamera camera(&renderer, 1024, 768);
    camera.SetOrtho(-1.0f, 1.0f, 0.0f, 100.0f, 50.0f, 0.0f);
    EXPECT_TRUE(renderer.m_Calls.empty());
    camera.Activate();
    // The projection goes to stack 1 and the view to stack 0 last, which leaves the modelview
    // stack selected for whatever is drawn next.
    EXPECT_EQ(renderer.m_Calls, (std::vector<std::string>{"MatrixStack 1", "LoadMatrix", "Viewport 0 0 1024 768",
                                                          "MatrixStack 0", "LoadMatrix"}));
    camera.Activate(); // once only
    EXPECT_EQ(renderer.m_Calls.size(), 5u);
    // The view of the default orientation is the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderer.m_LoadedMatrix[MATRIX_MODELVIEW][i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(Camera, TheOrthographicWindowMapsOntoTheWholeView)
{
    // A null renderer will do here, because the matrix getters are used without Activate.
    CCamera camera(nullptr, 800, 600);
    camera.SetOrtho(-480.0f, 480.0f, -640.0f, 640.0f, 480.0f, -480.0f);
    float m[16];
    camera.GetProjectionMatrix(m);
    float p[3];
    Transform(m, -640.0f, -480.0f, 0.0f, p);
    EXPECT_FLOAT_EQ(p[0], -1.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    Transform(m, 640.0f, 480.0f, 0.0f, p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    // Depth 0 lies midway between the near and far values of -480 and 480, so it lands at 0.
    EXPECT_FLOAT_EQ(p[2], 0.0f);
}

// A level of no extent or a view of no size must not make an infinite projection.
TEST(Camera, AWindowOrDepthRangeOfNoSizeStillGivesAFiniteProjection)
{
    // The fields follow the argument order of CCamera::SetOrtho: near and far come first, and top
    // comes before bottom.
    struct Case {
        const char* what;
        float nearZ, farZ, left, right, top, bottom;
    } cases[] = {
        {"no depth (an arena of no extent)", -0.0f, 0.0f, -10, 10, 10, -10},
        {"no width (a view of no size)", -1, 1, 0, 0, 0, 0},
        {"not a number", -1, 1, NAN, 5, 5, -5},
        {"infinite", -1, INFINITY, -1, 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera(nullptr, 800, 600);
        camera.SetOrtho(c.nearZ, c.farZ, c.left, c.right, c.top, c.bottom);
        float m[16];
        camera.GetProjectionMatrix(m);
        for (float v : m)
            EXPECT_TRUE(std::isfinite(v));
        // Entries 0, 5 and 10 are the x, y and z scales; a finite matrix with a zero there would
        // still flatten the picture.
        EXPECT_NE(m[0], 0.0f);
        EXPECT_NE(m[5], 0.0f);
        EXPECT_NE(m[10], 0.0f);
    }
}

TEST(Camera, AViewFromElsewhereMovesTheWorldTheOtherWay)
{
    CCamera camera(nullptr, 800, 600);
    camera.m_Position[0] = 5.0f;
    camera.m_Position[1] = -2.0f;
    float m[16], p[3];
    camera.GetViewMatrix(m);
    // The point shares the camera's x and y, so both become 0, while its depth of -3 stays.
    Transform(m, 5.0f, -2.0f, -3.0f, p);
    EXPECT_NEAR(p[0], 0.0f, 1e-6);
    EXPECT_NEAR(p[1], 0.0f, 1e-6);
    EXPECT_NEAR(p[2], -3.0f, 1e-6);
    camera.m_Up[1] = 0.0f; // no up direction: nothing sensible to look along, the identity
    camera.m_Up[2] = -1.0f;
    camera.GetViewMatrix(m);
    // The position is still (5, -2), so a zero here shows that the identity replaces the
    // translation too.
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[0], 1.0f);
}

TEST(Camera, TheViewportIsAFractionOfTheScreen)
{
    CRecordingRenderer renderer;
    CCamera camera(&renderer, 1000, 500);
    camera.m_ViewportLeft = 0.5f;
    camera.m_ViewportBottom = 0.2f;
    camera.Activate();
    // Left is 0.5 * 1000 = 500 and bottom 0.2 * 500 = 100; the size is what remains, 500 by 400.
    EXPECT_EQ(renderer.CallsStartingWith("Viewport"), (std::vector<std::string>{"Viewport 500 100 500 400"}));
}

TEST(Camera, TheRendererMakesCamerasOfTheViewSize)
{
    CRecordingRenderer renderer;
    CScopedFakeDevice device(1023, 767);
    CSmartPtr<CCamera> camera = renderer.CreateCamera();
    EXPECT_EQ(camera->m_ScreenWidth, 1023);
    EXPECT_EQ(camera->m_ScreenHeight, 767);
    EXPECT_EQ(camera->GetRefCount(), 1);
    // The renderer's SetOrtho takes left, right, bottom, top and then the depths, unlike the
    // camera's, so (10, 20) is the upper right corner.
    renderer.SetOrtho(0, 10, 0, 20, -1, 1);
    EXPECT_EQ(renderer.m_Stack, MATRIX_MODELVIEW);
    float p[3];
    Transform(renderer.m_LoadedMatrix[MATRIX_PROJECTION], 10.0f, 20.0f, 0.0f, p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
}

} // namespace
