/*
 * Checks how the view limits and eases its zoom, places the visible rectangle over the level and
 * converts between pixels and world units. Each test starts from a world holding one blob, the
 * player, seen through an 800 x 600 view. Tests set world and view fields directly, call the view
 * and compare with numbers worked out by hand. Tests of the rectangle settle the zoom first, then
 * update the rectangle, and only then map the pointer.
 */
#include "console/Settings.h"
#include "game/GameView.h"
#include "game/ScriptSequence.h"
#include "sim/SimGlobals.h"
#include "sim/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A level of extents +-640 x +-480 with the player at rest in it.
class GameView : public ::testing::Test {
protected:
    GameView()
    {
        // The member initialisers have already built the world and the view here, so this reset
        // comes after their construction.
        ResetSimGlobals();
        g_ZoomSmoothnessVar.SetString(g_ZoomSmoothnessVar.GetDefault(), false);
        g_MaxZoomSpeedVar.SetString(g_MaxZoomSpeedVar.GetDefault(), false);
        m_World->m_Zone = 1;
        m_World->m_BlobCount = 1;
        m_World->Blob(0).SetRadius(10.0f, 2.0f);
        m_View.SetViewSize(800, 600);
    }
    ~GameView() override
    {
        // These settings are global and outlive the fixture; a speed set by one test would
        // otherwise reach the next.
        g_ZoomSmoothnessVar.SetString(g_ZoomSmoothnessVar.GetDefault(), false);
        g_MaxZoomSpeedVar.SetString(g_MaxZoomSpeedVar.GetDefault(), false);
        ResetSimGlobals();
    }

    // Must stay declared before m_View, which is initialised from *m_World.
    std::unique_ptr<CDavodavuva> m_World = std::make_unique<CDavodavuva>();
    CGameView m_View{*m_World};
};

TEST_F(GameView, TheMinimumFitsTheLevelWithFiftyPixelsToSpare)
{
    m_View.SetTargetZoom(0.3f);
    // Height gives (600 - 100) / 960 = 0.5208 and width (800 - 100) / 1280 = 0.5469. The smaller
    // one fits both ways, and the requested 0.3 is raised to it.
    EXPECT_FLOAT_EQ(m_View.m_MinZoom, std::min(500.0f / 960.0f, 700.0f / 1280.0f)); // 0.520833...
    EXPECT_FLOAT_EQ(m_View.m_TargetZoom, m_View.m_MinZoom);
}

TEST_F(GameView, TheMaximumKeepsThePlayerSmallEnough)
{
    // The limit is divided by the radius and capped at 10: 80 / 10 = 8, while 80 / 1 = 80 becomes
    // 10.
    struct Case {
        float radius, limit;
        bool zoomAllowed, dead;
        float zoomBefore, expectedMax;
    } cases[] = {
        {10.0f, 80.0f, true, false, 1.0f, 8.0f},   // the zoom-in limit over the player's radius
        {1.0f, 80.0f, true, false, 1.0f, 10.0f},   // never beyond 10
        {0.0f, 80.0f, true, false, 1.0f, 10.0f},   // a player of radius 0 (an infinite limit)
        {10.0f, 80.0f, true, true, 2.5f, 2.5f},    // a dead player's view may no longer zoom in
        {10.0f, 80.0f, false, false, 1.0f, 10.0f}, // the zone's limit does not apply: the previous
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        m_World->Blob(0).m_Radius = c.radius;
        m_World->m_ZoomInLimit = c.limit;
        m_World->m_ZoomAllowed = c.zoomAllowed;
        m_World->m_PlayerDead = c.dead;
        // The last case expects the previous maximum to survive, so it must be set again here; the
        // dead player's case leaves 2.5 behind.
        m_View.m_MaxZoom = 10.0f;
        m_View.m_Zoom = c.zoomBefore;
        // Above every expected maximum, so the target lands exactly on the limit.
        m_View.SetTargetZoom(100.0f);
        EXPECT_FLOAT_EQ(m_View.m_MaxZoom, c.expectedMax);
        EXPECT_FLOAT_EQ(m_View.m_TargetZoom, c.expectedMax);
        EXPECT_LE(m_View.m_MaxZoom, 10.0f);
    }
}

TEST_F(GameView, TheMinimumWinsOverTheMaximum)
{
    // The request of 5 is cut to 80 / 400 = 0.2 and then raised to 0.5208, so the minimum has to
    // be applied last.
    m_World->Blob(0).SetRadius(400.0f, 2.0f); // maximum 0.2, below the minimum 0.52
    m_View.SetTargetZoom(5.0f);
    EXPECT_FLOAT_EQ(m_View.m_MaxZoom, 0.2f);
    EXPECT_FLOAT_EQ(m_View.m_TargetZoom, m_View.m_MinZoom);
}

TEST_F(GameView, ATargetAtTheMinimumFollowsTheMinimumWhenTheViewChanges)
{
    // From 0.5208 the minimum rises to 0.5469 at height 900, where the width decides, and falls to
    // 0.3125 at height 400. Clamping alone would cover the rise; the fall needs the view to notice
    // that the target sat at the old minimum.
    for (int height : {900, 400}) {
        SCOPED_TRACE(height);
        m_View.SetViewSize(800, 600);
        m_View.SetTargetZoom(0.01f);
        ASSERT_FLOAT_EQ(m_View.m_TargetZoom, m_View.m_MinZoom);
        m_View.SetViewSize(800, height);
        m_View.UpdateZoomLimits(false);
        EXPECT_FLOAT_EQ(m_View.m_TargetZoom, m_View.m_MinZoom);
        EXPECT_FLOAT_EQ(m_View.m_MinZoom, std::min((static_cast<float>(height) - 100.0f) / 960.0f, 700.0f / 1280.0f));
    }
}

TEST_F(GameView, TheZoomEasesAtARateIndependentOfTheFrameRate)
{
    // The distance to go is 1. With a limit of 0.25 the step is 0.25 x 0.1 = 0.025; limits of 1
    // and 5 do not bite, giving 0.1. At 30 frames a second one frame covers two steps of 60, so 1
    // - 0.9 x 0.9 = 0.19.
    struct Case {
        const wchar_t* maxSpeed;
        float fps, expected;
    } cases[] = {
        {L"0.25", 60.0f, 1.025f}, // the step is limited to 0.25 first, then eased by 0.1
        {L"1", 60.0f, 1.1f},
        {L"5", 60.0f, 1.1f},
        {L"0.05", 60.0f, 1.005f},
        {L"5", 30.0f, 1.19f}, // 0.9 squared per frame at 30 frames a second
        {L"5", 0.0f, 2.0f},   // no rate yet (the smoothing restarts): the zoom jumps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        g_MaxZoomSpeedVar.SetString(c.maxSpeed, false);
        m_View.m_Zoom = 1.0f;
        m_View.m_TargetZoom = 2.0f;
        m_View.UpdateZoom(c.fps);
        EXPECT_NEAR(m_View.m_Zoom, c.expected, 1e-5f);
        // The margin is 50 pixels in world units, so it has to follow the new zoom: at 1.025 it is
        // about 48.8.
        EXPECT_FLOAT_EQ(m_View.m_EdgeMarginX, 50.0f / m_View.m_Zoom);
    }
}

TEST_F(GameView, TheViewStopsFiftyPixelsBeyondTheLevel)
{
    m_View.SetZoom(1.0f);
    m_View.UpdateZoom(60.0f);
    CBlob& p = m_World->Blob(0);
    // At zoom 1 the view reaches 400 units sideways and 300 up and down from the player. At x =
    // -630 the left edge would be -1030 and is held at -640 - 50 = -690; at x = 630 the right edge
    // is held at 690, so the left is 690 - 800 = -110. World y grows upwards in the view, so
    // m_ViewTop is the larger value.
    struct Case {
        float x, y;
        float left, top;
    } cases[] = {
        {0.0f, 0.0f, -400.0f, 300.0f},     // centred on the player
        {-630.0f, 0.0f, -690.0f, 300.0f},  // near the left edge: 50 pixels beyond it
        {630.0f, 0.0f, -110.0f, 300.0f},   // near the right edge
        {0.0f, -470.0f, -400.0f, 70.0f},   // near the top (the smallest y)
        {0.0f, 470.0f, -400.0f, 530.0f},   // near the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        p.m_X = c.x;
        p.m_Y = c.y;
        m_View.UpdateViewRect();
        EXPECT_FLOAT_EQ(m_View.m_ViewLeft, c.left);
        EXPECT_FLOAT_EQ(m_View.m_ViewRight, c.left + 800.0f);
        EXPECT_FLOAT_EQ(m_View.m_ViewTop, c.top);
        EXPECT_FLOAT_EQ(m_View.m_ViewBottom, c.top - 600.0f);
    }
}

TEST_F(GameView, AViewWiderThanTheLevelIsCentredHorizontally)
{
    // 3000 units exceed the level and its margins, 1280 + 100, so both edges cannot be held. The
    // player's x of 500 is ignored and the level's centre, 0, is used.
    m_View.SetViewSize(3000, 600);
    m_View.SetZoom(1.0f);
    m_View.UpdateZoom(60.0f);
    m_World->Blob(0).m_X = 500.0f;
    m_View.UpdateViewRect();
    EXPECT_FLOAT_EQ(m_View.m_ViewLeft, -1500.0f);
    EXPECT_FLOAT_EQ(m_View.m_ViewRight, 1500.0f);
}

TEST_F(GameView, ThePointerMapsToTheWorldAndBack)
{
    m_View.SetZoom(2.0f);
    m_View.UpdateZoom(60.0f);
    m_World->Blob(0).m_X = 100.0f;
    m_World->Blob(0).m_Y = -50.0f;
    m_View.UpdateViewRect();
    m_View.SetPointer(400, 300); // the centre of the view: the player
    float x = 0, y = 0;
    m_View.PointerToWorld(x, y);
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, -50.0f);
    // At zoom 2 the view spans x from -100 to 300 and y from 100 down to -200. Pixel 600 gives
    // -100 + 600 / 2 = 200; pixel 100 gives 100 - 100 / 2 = 50, as screen y runs downwards.
    m_View.SetPointer(600, 100); // 200 pixels right, 200 up: 100 world units each way
    m_View.PointerToWorld(x, y);
    EXPECT_FLOAT_EQ(x, 200.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);
    float sx = 0, sy = 0;
    m_View.WorldToScreen(x, y, sx, sy);
    EXPECT_FLOAT_EQ(sx, 600.0f);
    EXPECT_FLOAT_EQ(sy, 100.0f);
}

TEST_F(GameView, NoViewAndNoLevelStillGiveAPositiveZoom)
{
    // With no view the fitting formula gives (0 - 100) / 960, a negative minimum, so clamping -1
    // to it would not be enough.
    m_View.SetViewSize(0, 0);
    m_View.SetZoom(-1.0f);
    EXPECT_GT(m_View.m_Zoom, 0.0f);
    // A level of no size makes the same formula divide by zero; the zoom must still come out
    // finite, since the rectangle is computed from it.
    g_ArenaLeft = g_ArenaRight = 0.0f;
    g_ArenaTop = g_ArenaBottom = 0.0f;
    m_View.SetViewSize(800, 600);
    m_View.SetZoom(1.0f);
    EXPECT_GT(m_View.m_Zoom, 0.0f);
    EXPECT_TRUE(std::isfinite(m_View.m_Zoom));
    m_View.UpdateZoom(60.0f);
    m_View.UpdateViewRect();
    EXPECT_TRUE(std::isfinite(m_View.m_ViewLeft));
}

TEST_F(GameView, ALevelStartSnapsToItsStartZoomAndFillsTheCardsZoom)
{
    ScriptSequence script;
    auto* e = new ScriptElement;
    e->m_CameraZoomHold = 0.7f;
    script.AddElement(e);
    // Lies between the minimum 0.5208 and the maximum 80 / 10 = 8, so it is taken unchanged, and
    // the old zoom of 3 is dropped without easing.
    m_World->m_StartZoom = 0.8f;
    m_View.m_Zoom = 3.0f;
    m_View.ResetForLevel(&script);
    EXPECT_FLOAT_EQ(m_View.m_Zoom, 0.8f);
    EXPECT_FLOAT_EQ(m_View.m_MaxZoom, 8.0f); // 15 first, then the level's limit
    // The card's unset start zoom takes the level's 0.8, while the hold zoom given above is kept.
    EXPECT_FLOAT_EQ(e->m_CameraZoomStart, 0.8f);
    EXPECT_FLOAT_EQ(e->m_CameraZoomHold, 0.7f);
    EXPECT_FLOAT_EQ(m_View.m_Fade, 0.0f);
    // Zone 0 starts at a fade of 0.4 instead of 0, and a null script is accepted.
    m_World->m_Zone = 0;
    m_View.ResetForLevel(nullptr);
    EXPECT_FLOAT_EQ(m_View.m_Fade, 0.4f);
}

} // namespace
