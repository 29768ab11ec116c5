/*
 * Drives a control set with pointer events and time steps, without a window, and checks clicks,
 * sliders, tooltips, page fades and captions. A test places controls, sends moves and buttons
 * through the set, lets time pass with Update, then looks at the queued command text, the
 * control's state or what the renderer recorded. Pointer positions count down from the top of the
 * window while control positions count up from the bottom, so in the 720-pixel view window y 600
 * is control y 120.
 */
#include "UiTestSupport.h"

#include "console/Localization.h"
#include "render/Batcher.h"
#include "render/Font.h"
#include "ui/Controls.h"
#include "ui/UiDraw.h"

#include <cmath>
#include <limits>

using namespace tarvo_test;

namespace {

class ControlsTest : public CUiFixture {
protected:
    // Activated here because an inactive set reports no hover time and shows no tooltip.
    ControlsTest() : m_Set(new CControlSet) { m_Set->Activate(); }

    // A region at (100, 100) of 200 x 40 pixels, y upward; the view is 720 high.
    CSmartPtr<CExecRegion> AddRegion(const wchar_t* command, CControlPage* page = nullptr)
    {
        CSmartPtr<CExecRegion> region(new CExecRegion(m_Controller));
        region->SetPosition(100, 100);
        region->SetSize(200, 40);
        region->SetCommand(command);
        if (page)
            page->AddControl(CSmartPtr<CControlBase>(region));
        else
            m_Set->AddControl(CSmartPtr<CControlBase>(region));
        return region;
    }
    void Press(int x, int y)
    {
        // The move comes first so that the set knows the pointer's place before the button
        // changes, as with a real mouse.
        m_Set->OnMouseMove(x, y);
        m_Set->OnMouseButton(0, true, x, y);
    }
    void Release(int x, int y)
    {
        m_Set->OnMouseMove(x, y);
        m_Set->OnMouseButton(0, false, x, y);
    }

    CSmartPtr<CControlSet> m_Set;
};

TEST_F(ControlsTest, AClickCountsWhereThePressWasAndQueuesTheCommandText)
{
    AddRegion(L"exitApp");
    // Window y 600 is 120 pixels up: inside. The region's edges are part of it.
    Press(150, 600);
    Release(500, 100);
    EXPECT_EQ(Queued(), "exitApp\n") << "a press inside and a release outside still runs it";
    Press(500, 100);
    Release(150, 600);
    // Queued() still holds the text of the first click, so an unchanged string means that this
    // click added nothing.
    EXPECT_EQ(Queued(), "exitApp\n") << "a press outside and a release inside runs nothing";
    Press(300, 580); // the top right corner, y = 140
    Release(300, 580);
    EXPECT_EQ(Queued(), "exitApp\nexitApp\n");
}

TEST_F(ControlsTest, OnlyTheThreeMouseButtonsCount)
{
    AddRegion(L"exitApp");
    m_Set->OnMouseMove(150, 600);
    // Numbers next to the valid 0 to 2 and far beyond them must leave the mask alone; as shift
    // counts, -1 and 1000 would be undefined behaviour.
    for (int button : {-1, 3, 7, 1000}) {
        EXPECT_FALSE(m_Set->OnMouseButton(button, true, 150, 600)) << button;
        EXPECT_EQ(m_Set->GetInput().m_Buttons, 0) << button;
    }
    // The right button presses nothing of a region but is tracked.
    EXPECT_FALSE(m_Set->OnMouseButton(2, true, 150, 600));
    // Button 2 is bit 2 of the mask: 1 << 2 = 4.
    EXPECT_EQ(m_Set->GetInput().m_Buttons, 4);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ControlsTest, APageDeliversOnlyPressesInsideItsOwnRectangle)
{
    CSmartPtr<CControlPage> page(new CControlPage);
    page->SetPosition(0, 0);
    page->SetSize(250, 250); // the region reaches x = 300, beyond the page
    m_Set->AddControl(CSmartPtr<CControlBase>(page));
    AddRegion(L"inside", page.Get());
    // x = 280 lies within the region (100 to 300) but outside the page (0 to 250); x = 150 further
    // down lies in both.
    Press(280, 600);
    Release(280, 600);
    EXPECT_TRUE(Queued().empty());
    Press(150, 600);
    Release(150, 600);
    EXPECT_EQ(Queued(), "inside\n");
}

// A button whose press empties its set and fills it again: the walk over the old children
// goes on safely (the sanitizer build checks that nothing freed is touched).
class CRebuildOnPress : public CControlButtonCallback {
public:
    // Holds a plain reference, since the set owns the buttons that hold this callback; an owning
    // pointer back would close a cycle. The set must outlive it.
    explicit CRebuildOnPress(CControlSet& set) : m_Set(set) {}
    void OnButton(CControlButton*) override
    {
        ++m_Calls;
        m_Set.RemoveAllControls();
        CSmartPtr<CControlButton> fresh(new CControlButton);
        m_Set.AddControl(CSmartPtr<CControlBase>(fresh));
    }
    CControlSet& m_Set;
    int m_Calls = 0;
};

TEST_F(ControlsTest, ACallbackThatRebuildsTheTreeDuringDispatchDoesNotBreakTheWalk)
{
    CSmartPtr<CRebuildOnPress> callback(new CRebuildOnPress(*m_Set));
    // The three buttons lie on the same spot, so a single press reaches each of them, and the
    // first call already removes them from the set.
    for (int i = 0; i < 3; ++i) {
        CSmartPtr<CControlButton> button(new CControlButton);
        button->SetPosition(100, 100);
        button->SetSize(50, 50);
        button->SetPressCallback(CSmartPtr<CControlButtonCallback>(callback.Get()));
        m_Set->AddControl(CSmartPtr<CControlBase>(button));
    }
    Press(120, 600);
    EXPECT_EQ(callback->m_Calls, 3) << "every button of the old tree got the press";
    // Each call empties the set before adding its button, so three calls leave one button and not
    // three.
    EXPECT_EQ(m_Set->GetRoot().GetControlCount(), 1);
    // The rebuilt tree must also take a release, an update and a draw.
    Release(120, 600);
    m_Set->Update(0.1f);
    m_Set->Draw(m_Renderer);
}

TEST_F(ControlsTest, SliderPositionsSnapClampAndSurviveEmptyRanges)
{
    CSmartPtr<CControlSlider> slider(new CControlSlider);
    slider->SetPosition(100, 100);
    slider->SetSize(200, 8);
    slider->SetSnapToTicks(true);
    // n ticks make n - 1 steps: with 4 ticks, 0.4 * 3 = 1.2 rounds to step 1, which is 1/3, and
    // with 11, 0.37 * 10 = 3.7 rounds to 4, which is 0.4. Exactly half goes down with two ticks
    // but up with one. The last two rows are clamped to the ends.
    struct Case {
        int ticks;
        float in, out;
    } cases[] = {{4, 0.4f, 1.0f / 3.0f}, {4, 0.9f, 1.0f}, {2, 0.5f, 0.0f},  {2, 0.51f, 1.0f}, {11, 0.37f, 0.4f},
                 {1, 0.49f, 0.0f},       {1, 0.5f, 1.0f}, {4, -2.0f, 0.0f}, {4, 7.0f, 1.0f}};
    for (const Case& c : cases) {
        slider->SetTickCount(c.ticks);
        slider->SetNormalizedPosition(c.in);
        EXPECT_FLOAT_EQ(slider->GetPosition(), c.out) << c.ticks << " ticks, " << c.in;
    }
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // the slider must settle on 0.
    slider->SetNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->GetPosition(), 0.0f);

    slider->SetSnapToTicks(false);
    // With both ends equal, turning a value into a position would divide by 2 - 2 = 0. The
    // position must be 0 while the value stays 2.
    slider->SetRange(2.0f, 2.0f);
    slider->SetValue(2.0f);
    EXPECT_EQ(slider->GetPosition(), 0.0f);
    EXPECT_EQ(slider->GetValue(), 2.0f);
    slider->SetRange(0.0f, 10.0f);
    // A width of zero would likewise divide by zero. With 200 pixels, pointer x 150 is (150 - 100)
    // / 200 = 0.25 of the way, hence 2.5 in a range of 0 to 10.
    slider->SetSize(0, 8);
    slider->SetFromPointerX(150);
    EXPECT_EQ(slider->GetValue(), 0.0f);
    slider->SetSize(200, 8);
    slider->SetFromPointerX(150);
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.5f);
}

class CSetAgain : public CControlSliderCallback {
public:
    // Changes the value from inside the change notice, which would call itself again if the slider
    // did not hold back nested notices.
    void OnSliderChanged(CControlSlider* slider) override
    {
        ++m_Calls;
        slider->SetValue(0.0f);
    }
    int m_Calls = 0;
};

TEST_F(ControlsTest, ASliderIsDraggedByTheLeftButtonAndItsCallbackIsNotReentered)
{
    CSmartPtr<CControlSlider> slider(new CControlSlider);
    slider->SetPosition(100, 100);
    slider->SetSize(200, 8);
    m_Set->AddControl(CSmartPtr<CControlBase>(slider));
    Press(150, 615); // y = 105
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    // (250 - 100) / 200 = 0.75, although window y 700 is y = 20, well below the slider.
    m_Set->OnMouseMove(250, 700); // dragging goes on outside the slider
    m_Set->Update(0.01f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
    Release(250, 700);
    // If the drag were still on, x = 120 would give 0.1.
    m_Set->OnMouseMove(120, 615);
    m_Set->Update(0.01f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f) << "no drag without the button";

    CSmartPtr<CSetAgain> again(new CSetAgain);
    slider->SetCallback(CSmartPtr<CControlSliderCallback>(again.Get()));
    // Setting 0.5 calls back once; the callback's own change to 0 takes effect without a second
    // call.
    slider->SetValue(0.5f);
    EXPECT_EQ(again->m_Calls, 1);
    EXPECT_EQ(slider->GetValue(), 0.0f);
}

TEST_F(ControlsTest, TooltipsWaitRestBetweenControlsAndStayInsideTheView)
{
    CSmartPtr<CExecRegion> a = AddRegion(L"a");
    a->SetTooltip(L"first", false);
    CSmartPtr<CExecRegion> b(new CExecRegion(m_Controller));
    b->SetPosition(1200, 0);
    b->SetSize(80, 40);
    b->SetTooltip(L"a second tooltip, long enough to reach the edge", false);
    m_Set->AddControl(CSmartPtr<CControlBase>(b));

    m_Set->OnMouseMove(150, 600);
    // The hover time adds up over updates: 0.5 s is short of the delay, 1.0 s is past it.
    m_Set->Update(0.5f);
    EXPECT_FALSE(m_Set->IsTooltipShown());
    m_Set->Update(0.5f); // past tooltipTime (0.75 s)
    EXPECT_TRUE(m_Set->IsTooltipShown());
    EXPECT_EQ(m_Set->GetTooltipText(), CWideString(L"first"));
    // Between controls for less than 0.2 s: the tooltip stays and switches.
    m_Set->OnMouseMove(700, 600);
    // x = 700 is over neither control, as the first ends at 300 and the second starts at 1200.
    m_Set->Update(0.15f);
    EXPECT_TRUE(m_Set->IsTooltipShown());
    m_Set->OnMouseMove(1270, 710);
    // The second text appears after only 0.05 s, so the full delay is not waited for again.
    m_Set->Update(0.05f);
    EXPECT_TRUE(m_Set->IsTooltipShown());
    EXPECT_EQ(m_Set->GetTooltipText().ToUtf8(), "a second tooltip, long enough to reach the edge");
    m_Set->Update(0.5f);

    // Drawn: the box ends one pixel before the right edge and starts at y = 1 near the bottom.
    m_Renderer.ClearRecord();
    m_Set->Draw(m_Renderer);
    // The box is 6 pixels wider than its text: a text of 294 makes it 300 wide, and it starts at
    // 1280 - 1 - 300 = 979.
    const int width = UiFont(1).MeasureWidth(m_Set->GetTooltipText().CStr()) + 6;
    const std::string outline = "DrawRectOutline " + FormatNumber(static_cast<float>(1280 - 1 - width)) + " 1 " +
                                FormatNumber(static_cast<float>(width)) + " 18";
    EXPECT_EQ(m_Renderer.Count(outline), 1) << outline;

    // Leaving every control for more than 0.2 s hides it.
    m_Set->OnMouseMove(700, 300);
    m_Set->Update(0.25f);
    EXPECT_FALSE(m_Set->IsTooltipShown());
}

TEST_F(ControlsTest, AnInactiveSetTracksHoverButReportsNoneAndShowsNoTooltip)
{
    CSmartPtr<CExecRegion> a = AddRegion(L"a");
    a->SetTooltip(L"tip", false);
    m_Set->Deactivate();
    m_Set->OnMouseMove(150, 600);
    // Two seconds is well past the tooltip delay, so a missing tooltip comes from the set being
    // inactive and not from too short a wait.
    m_Set->Update(2.0f);
    EXPECT_FLOAT_EQ(a->GetHoverTime(), 2.0f);
    EXPECT_EQ(m_Set->GetMaxHoverTime(), 0.0f);
    EXPECT_FALSE(m_Set->IsTooltipShown());
}

TEST_F(ControlsTest, AHiddenPageFadesOutAndStopsDrawingWithinASecond)
{
    CSmartPtr<CControlPage> page(new CControlPage);
    page->SetSize(1280, 720);
    m_Set->AddControl(CSmartPtr<CControlBase>(page));
    CSmartPtr<CControlText> text(new CControlText);
    text->SetFont(&UiFont(6));
    text->SetText(L"hello", false);
    page->AddControl(CSmartPtr<CControlBase>(text));
    page->Show();
    m_Set->Update(1.0f);
    EXPECT_FLOAT_EQ(page->GetAlpha(), 1.0f);
    page->Hide();
    m_Set->Update(0.5f);
    // Emptied before each draw, so that PendingText sees only the text of that draw.
    m_Renderer.GetScreenBatcher().Clear();
    page->Draw(m_Renderer, m_Set->GetInput(), 1.0f);
    EXPECT_EQ(PendingText(6), L"hello") << "still fading out";
    // The second half second completes the one-second fade, after which drawing the page must add
    // no text.
    m_Set->Update(0.5f);
    m_Renderer.GetScreenBatcher().Clear();
    page->Draw(m_Renderer, m_Set->GetInput(), 1.0f);
    EXPECT_EQ(PendingText(6), L"");
}

TEST_F(ControlsTest, CaptionsAreDrawnAsTheyStandWithDoubledPercentSignsMadeOne)
{
    // No arguments are supplied for %s and %d, so they must come out as plain text; only the
    // doubled percent sign changes.
    SetLocalizedText(L"Test_Percent", L"Save 50%% now %s %d");
    CSmartPtr<CControlText> text(new CControlText);
    text->SetFont(&UiFont(6));
    text->SetText(L"Test_Percent", true);
    EXPECT_EQ(text->GetText().ToUtf8(), "Save 50% now %s %d");
    text->Draw(m_Renderer, m_Set->GetInput(), 1.0f);
    // Every character is drawn, the format directives included (groups per glyph: the blank,
    // the percent sign and the others each once).
    int quads = 0;
    // Quads are summed over the batches because the text is split among several; each quad counts
    // six, two triangles of three corners.
    for (const RenderBatch* batch : m_Renderer.GetScreenBatcher().GetBatches())
        quads += batch->count / 6;
    // 14 visible characters and 4 blanks make 18 quads, so blanks are drawn as quads too.
    EXPECT_EQ(quads, static_cast<int>(std::wstring(L"Save50%now%s%d").size()) + 4) << "with its four blanks";
    EXPECT_NE(PendingText(6).find(L'%'), std::wstring::npos);
    // A tooltip too.
    text->SetTooltip(L"Test_Percent", true);
    EXPECT_EQ(text->GetTooltip().ToUtf8(), "Save 50% now %s %d");
}

} // namespace
