/*
 * Runs a tree of pointer-driven controls. Mouse events enter through CControlSet, which keeps
 * buttons, positions and drags in one shared ControlInputState and offers it to the root page's
 * children, last drawn first. Button changes are delivered at once, while drags wait for the next
 * Update, which also runs fades, hover times and the tooltip. A control remembers which buttons
 * went down inside it, and so gets their drags and releases wherever the pointer has gone. Pages
 * pass calls on to their children and multiply their own opacity into what they draw.
 */
#include "ui/Controls.h"

#include "console/Command.h"
#include "console/Settings.h"
#include "core/Math.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "ui/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLineColor[3] = {0.8f, 0.9f, 1.0f};

void Scaled(const float rgba[4], float alpha, float out[4])
{
    out[0] = rgba[0];
    out[1] = rgba[1];
    out[2] = rgba[2];
    out[3] = rgba[3] * alpha;
}

// Must be asked before a button number is used as a shift count or an array index.
bool ValidButton(int button) { return button >= 0 && button < kControlButtonCount; }

// A white box over a control's rectangle: the fill at its opacity, the outline at half.
void DrawWhiteBox(IBlobRenderer& renderer, const CControlBase& c, float fillAlpha, float alpha)
{
    const float fill[4] = {1.0f, 1.0f, 1.0f, fillAlpha * alpha};
    const float x = static_cast<float>(c.GetX()), y = static_cast<float>(c.GetY());
    const float w = static_cast<float>(c.GetWidth()), h = static_cast<float>(c.GetHeight());
    FillRect(renderer, x, y, x + w, y + h, fill);
    renderer.SetLineWidth(2.0f);
    renderer.SetColor4(1.0f, 1.0f, 1.0f, 0.5f * alpha);
    renderer.DrawRectOutline(x, y, w, h);
}

} // namespace

// ---- CControlBase ----

void CControlBase::CollectControlsAt(const ControlInputState& input, ControlList& list)
{
    // Tests the rectangle alone; whether the control is shown plays no part here.
    if (ContainsPointer(input))
        list.push_back(CSmartPtr<CControlBase>(this));
}

// Raises maxHoverTime to this control's time if that is longer, so the caller must zero it before
// the first control. An empty tooltip leaves the one found so far in place, and a later control
// with a text replaces it.
void CControlBase::UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                               CWideString& tooltip)
{
    if (m_Shown && m_HoverEnabled && allowHover && ContainsPointer(input)) {
        m_HoverTime += dt;
        if (!m_Tooltip.IsEmpty())
            tooltip = m_Tooltip;
    } else {
        // One update off the control starts the count again from zero.
        m_HoverTime = 0.0f;
    }
    maxHoverTime = std::max(maxHoverTime, m_HoverTime);
}

void CControlBase::SetPosition(int x, int y)
{
    m_Left = x;
    m_Bottom = y;
    UpdateBounds();
}

void CControlBase::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
    UpdateBounds();
}

// The right and top edges are derived, so this must follow a change of position or size; the hit
// test and the slider read them directly.
void CControlBase::UpdateBounds()
{
    m_Right = m_Left + m_Width;
    m_Top = m_Bottom + m_Height;
}

void CControlBase::SetShown(bool shown)
{
    if (shown)
        Show();
    else
        Hide();
}

void CControlBase::SetTextColor(float r, float g, float b, float a)
{
    m_TextColor[0] = r;
    m_TextColor[1] = g;
    m_TextColor[2] = b;
    m_TextColor[3] = a;
}

void CControlBase::SetHighlightColor(float r, float g, float b, float a)
{
    m_HighlightColor[0] = r;
    m_HighlightColor[1] = g;
    m_HighlightColor[2] = b;
    m_HighlightColor[3] = a;
}

void CControlBase::SetText(const wchar_t* text, bool localize)
{
    m_Text = localize ? LocalizedText(text) : CWideString(text);
}

void CControlBase::SetTooltip(const wchar_t* text, bool localize)
{
    m_Tooltip = localize ? LocalizedText(text) : CWideString(text);
}

bool CControlBase::ContainsPointer(const ControlInputState& input) const
{
    // Both edges belong to the control: left 10 and width 20 take x from 10 to 30, so two controls
    // side by side share a column.
    return m_Left <= input.m_PointerX && input.m_PointerX <= m_Right && m_Bottom <= input.m_PointerY &&
           input.m_PointerY <= m_Top;
}

bool CControlBase::DispatchButtons(const ControlInputState& input)
{
    if (!m_Shown)
        return false;
    bool handled = false;
    for (int i = 0; i < kControlButtonCount; ++i) {
        // A release counts if the press began in here, even when the pointer has since left. The
        // mark is cleared after OnButton, which can still see it.
        if (input.WentUp(i) && m_PressedInside[i]) {
            // The call stands before the || so that it runs even when handled is already true.
            handled = OnButton(input) || handled;
            m_PressedInside[i] = false;
        }
    }
    bool pressed = false;
    for (int i = 0; i < kControlButtonCount; ++i) {
        if (input.WentDown(i) && ContainsPointer(input)) {
            m_PressedInside[i] = true;
            pressed = true;
        }
    }
    // Several buttons pressed together make one OnButton call, whereas a release makes one for its
    // button.
    if (pressed)
        handled = OnButton(input) || handled;
    return handled;
}

bool CControlBase::DispatchDrag(const ControlInputState& input)
{
    if (!m_Shown)
        return false;
    bool handled = false;
    // A drag that began outside the control is ignored, even if it passes over it.
    for (int i = 0; i < kControlButtonCount; ++i)
        if (m_PressedInside[i] && ((input.m_Dragged >> i) & 1))
            handled = OnDrag(i, input) || handled;
    return handled;
}

void CControlBase::DrawIfShown(IBlobRenderer& renderer, const ControlInputState& input, float alpha)
{
    // The second condition lets a page that was just hidden go on drawing while it fades out;
    // CControlPage::Draw ends that once its own m_Alpha is below kInvisible.
    if (m_Shown || alpha > CControlPage::kInvisible)
        Draw(renderer, input, alpha);
}

void CControlBase::DrawCaption(IBlobRenderer& renderer, float x, float y, float alpha, const float* overrideColor) const
{
    if (!m_Font || m_Text.IsEmpty())
        return;
    float color[4], highlight[4];
    // The override replaces the text colour alone; the highlight colour stays the control's own,
    // and both are faded by alpha.
    Scaled(overrideColor ? overrideColor : m_TextColor, alpha, color);
    Scaled(m_HighlightColor, alpha, highlight);
    renderer.SetScreenColor(color);
    m_Font->SetFontColor(highlight);
    // The caption is drawn as it stands: a percent sign in it is a percent sign.
    renderer.DrawPixelText(*m_Font, m_TextAlign, x, y, m_Text.CStr());
}

// ---- text, exec region, button ----

void CControlText::Draw(IBlobRenderer& renderer, const ControlInputState&, float alpha)
{
    DrawCaption(renderer, static_cast<float>(m_Left), static_cast<float>(m_Bottom), alpha);
}

CExecRegion::CExecRegion(const CSmartPtr<CCommandController>& controller) : m_Controller(controller) {}

bool CExecRegion::OnButton(const ControlInputState& input)
{
    // The press merely arms the region and is not claimed as handled; the command runs on release.
    // As DispatchButtons delivers the release wherever the pointer is, moving away does not cancel
    // it.
    if (input.WentDown(0)) {
        m_Pressed = true;
        return false;
    }
    if (input.WentUp(0) && m_Pressed) {
        m_Pressed = false;
        return Execute();
    }
    return false;
}

bool CExecRegion::Execute()
{
    if (m_Command.IsEmpty() || !m_Controller)
        return false;
    // The line break ends the command in the controller's text. The controller's answer becomes
    // the handled result of the click.
    return m_Controller->AddText((m_Command + L"\n").CStr());
}

void CExecRegion::Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha)
{
    // With the left button held, the region lights up only if the press was its own, so dragging
    // from elsewhere across it shows nothing.
    const bool hovered = m_HoverTime > 0.0f && (!input.IsDown(0) || m_Pressed);
    if (hovered)
        DrawWhiteBox(renderer, *this, m_Pressed ? 0.2f : 0.1f, alpha);
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The caption is placed at the middle of the box, unlike CControlButton's, which starts at the
    // lower left corner.
    DrawCaption(renderer, static_cast<float>(m_Left + m_Width / 2), static_cast<float>(m_Bottom + m_Height / 2), alpha,
                hovered && m_Pressed ? kWhite : nullptr);
}

bool CControlButton::OnButton(const ControlInputState& input)
{
    if (input.WentDown(0)) {
        // Set before the callback runs, so the callback finds the button in its new state; the
        // release below does the same.
        m_Pressed = true;
        if (m_OnPress)
            m_OnPress->OnButton(this);
        return true;
    }
    if (input.WentUp(0)) {
        m_Pressed = false;
        if (m_OnRelease)
            m_OnRelease->OnButton(this);
        return true;
    }
    return false;
}

void CControlButton::Draw(IBlobRenderer& renderer, const ControlInputState&, float alpha)
{
    DrawWhiteBox(renderer, *this, m_Pressed ? 0.4f : 0.125f, alpha);
    DrawCaption(renderer, static_cast<float>(m_Left), static_cast<float>(m_Bottom), alpha);
}

// ---- slider ----

bool CControlSlider::OnButton(const ControlInputState& input)
{
    if (!input.WentDown(0))
        return false;
    // Uses the recorded button position, which the mouse moves carry along during a drag, so press
    // and drag share one path.
    SetFromPointerX(input.m_ButtonPos[0].x);
    return true;
}

bool CControlSlider::OnDrag(int button, const ControlInputState& input)
{
    if (button != 0)
        return false;
    SetFromPointerX(input.m_ButtonPos[0].x);
    return true;
}

// Position and value stay as they were; they fit the new range after the next SetValue or
// SetNormalizedPosition.
void CControlSlider::SetRange(float min, float max)
{
    m_Min = min;
    m_Max = max;
}

void CControlSlider::SetFromPointerX(int x)
{
    // Guards the division below.
    if (m_Width <= 0) {
        SetNormalizedPosition(0.0f);
        return;
    }
    // With left 100 and width 200, x = 150 gives 0.25. A pointer beyond the ends gives less than 0
    // or more than 1, which SetNormalizedPosition limits.
    SetNormalizedPosition(static_cast<float>(x - m_Left) / static_cast<float>(m_Width));
}

void CControlSlider::SetValue(float value)
{
    const float range = m_Max - m_Min;
    // An empty range gives position 0 and hence the value m_Min.
    SetNormalizedPosition(range != 0.0f ? (value - m_Min) / range : 0.0f);
}

// Finds the nearest tick. Five ticks make 4 steps: 0.4 lies between 0.25 and 0.5 and goes to 0.5,
// while 0.375, exactly between them, goes to the lower one.
float CControlSlider::Snap(float p) const
{
    if (p <= 0.0f)
        return 0.0f;
    if (p >= 1.0f)
        return 1.0f;
    // One tick or none leaves just the two ends; 0.5 goes to 1. This also keeps the step count
    // below from being zero.
    if (m_TickCount <= 1)
        return std::floor(p + 0.5f);
    const float steps = static_cast<float>(m_TickCount - 1);
    const float lower = std::floor(p * steps);
    const float below = lower / steps, above = (lower + 1.0f) / steps;
    return (above - p < p - below) ? above : below;
}

// The setters and the pointer end up here, which keeps m_Position within 0 to 1 and m_Value in
// step with it.
void CControlSlider::SetNormalizedPosition(float position)
{
    // NaN fails every comparison and would pass through both Snap and clamp, so it is replaced
    // first.
    if (IsNaN(position))
        position = 0.0f;
    m_Position = m_SnapToTicks ? Snap(position) : std::clamp(position, 0.0f, 1.0f);
    m_Value = m_Min + (m_Max - m_Min) * m_Position;
    // The flag lets a callback set the slider again without being called recursively. The callback
    // also runs when the value has not changed.
    if (m_Callback && !m_InCallback) {
        m_InCallback = true;
        m_Callback->OnSliderChanged(this);
        m_InCallback = false;
    }
}

void CControlSlider::Draw(IBlobRenderer& renderer, const ControlInputState&, float alpha)
{
    const float left = static_cast<float>(m_Left), right = static_cast<float>(m_Right);
    const float bottom = static_cast<float>(m_Bottom), top = static_cast<float>(m_Top);
    renderer.SetLineWidth(1.0f);
    renderer.SetBlend(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    renderer.SetColor4(kLineColor[0], kLineColor[1], kLineColor[2], 0.6f * alpha);
    if (m_TickCount > 1) {
        for (int i = 0; i < m_TickCount; ++i) {
            // Ticks sit on whole pixels from the left edge: width 100 with 4 ticks gives 0, 33, 66
            // and 100.
            const float x = left + std::trunc(static_cast<float>(i * m_Width) / static_cast<float>(m_TickCount - 1));
            renderer.DrawLine(x, bottom, x, top);
        }
        renderer.DrawLine(left, bottom, right, bottom);
    }
    const float handle = left + static_cast<float>(m_Width) * m_Position;
    CTTFont& font = UiFont(3);
    font.SetFontColor(1.0f, 1.0f, 1.0f, alpha);
    renderer.SetScreenColor4(kLineColor[0], kLineColor[1], kLineColor[2], 0.6f * alpha);
    renderer.DrawPixelTextF(font, kAlignCenter, handle, bottom - 7.0f, L"%.1f", static_cast<double>(m_Value));
    renderer.DrawPixelText(font, kAlignCenter, left, top + 7.0f, LocalizedText(L"Slider_Min").CStr());
    renderer.DrawPixelText(font, kAlignCenter, right, top + 7.0f, LocalizedText(L"Slider_Max").CStr());
    CBatcher& batcher = renderer.GetScreenBatcher();
    batcher.SetState(nullptr, kAlphaBlend);
    batcher.SetColor(1.0f, 1.0f, 1.0f, alpha);
    // The two upper corners coincide, which makes the quad a triangle pointing up at the current
    // position.
    batcher.AddQuad(handle + 6.0f, bottom - 1.0f, handle - 6.0f, bottom - 1.0f, handle, top + 1.0f, handle, top + 1.0f);
    batcher.FlushCurrent(renderer);
}

// ---- page ----

void CControlPage::Show()
{
    m_Shown = true;
    m_FadingIn = true;
}

// Input stops at once because m_Shown is false, but the opacity falls gradually in Animate.
void CControlPage::Hide()
{
    m_Shown = false;
    m_FadingIn = false;
}

void CControlPage::CollectControlsAt(const ControlInputState& input, ControlList& list)
{
    // Walks a copy of the list, so a child that adds or removes controls during the call does not
    // disturb the loop. The page does not list itself.
    for (const auto& child : Snapshot())
        child->CollectControlsAt(input, list);
}

void CControlPage::Update(float dt)
{
    for (const auto& child : Snapshot())
        child->Update(dt);
}

void CControlPage::Animate(float dt)
{
    // m_FadeSpeed is opacity per unit of dt: a speed of 2 takes 0.5 from invisible to full. A
    // change of direction midway continues from the present opacity.
    m_Alpha = std::clamp(m_Alpha + (m_FadingIn ? dt : -dt) * m_FadeSpeed, 0.0f, 1.0f);
    for (const auto& child : Snapshot())
        child->Animate(dt);
}

void CControlPage::UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                               CWideString& tooltip)
{
    // A hidden page contributes neither hover time nor tooltip; its children keep their times
    // until ResetHover.
    if (!m_Shown)
        return;
    for (const auto& child : Snapshot())
        child->UpdateHover(dt, input, allowHover, maxHoverTime, tooltip);
}

void CControlPage::ResetHover()
{
    m_HoverTime = 0.0f;
    for (const auto& child : Snapshot())
        child->ResetHover();
}

void CControlPage::CancelPress()
{
    for (const auto& child : Snapshot())
        child->CancelPress();
}

bool CControlPage::OnButton(const ControlInputState& input)
{
    const ControlList children = Snapshot();
    bool handled = false;
    // Goes backwards because later children are drawn on top. A child that handles the event does
    // not stop the others from getting it.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        handled = (*it)->DispatchButtons(input) || handled;
    return handled;
}

bool CControlPage::OnDrag(int button, const ControlInputState& input)
{
    const ControlList children = Snapshot();
    bool handled = false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->IsShown() && (*it)->IsPressedInside(button))
            handled = (*it)->OnDrag(button, input) || handled;
    return handled;
}

CControlBase* CControlPage::GetControl(int index) const
{
    if (index < 0 || index >= GetControlCount())
        return nullptr;
    return m_Controls[static_cast<size_t>(index)].Get();
}

// The half width matters when narrow is set; otherwise the backdrop spans the view.
void CControlPage::SetBackdrop(float alpha, bool narrow, float halfWidth)
{
    m_BackdropAlpha = alpha;
    m_NarrowBackdrop = narrow;
    m_BackdropHalfWidth = halfWidth;
}

void CControlPage::DrawBackdrop(IBlobRenderer& renderer, float alpha) const
{
    if (alpha < 0.02f)
        return;
    int w = 1, h = 1;
    CControlSet::GetViewSize(w, h);
    const float half = m_NarrowBackdrop ? m_BackdropHalfWidth : 0.5f * static_cast<float>(w);
    const float cx = 0.5f * static_cast<float>(w);
    // What earlier pages left in the batchers goes first, so that the backdrop covers it.
    renderer.FlushWorld();
    renderer.FlushScreen();
    const float black[4] = {0.0f, 0.0f, 0.0f, alpha};
    FillRect(renderer, cx - half, 0.0f, cx + half, static_cast<float>(h), black);
}

void CControlPage::Draw(IBlobRenderer& renderer, const ControlInputState& input, float parentAlpha)
{
    if (m_Alpha < kInvisible)
        return;
    // Nested pages multiply: 0.5 inside 0.5 draws at 0.25.
    const float a = m_Alpha * parentAlpha;
    DrawBackdrop(renderer, a * m_BackdropAlpha);
    for (const auto& child : Snapshot())
        child->DrawIfShown(renderer, input, a);
}

// ---- set ----

CControlSet::CControlSet() { ResetInput(); }

// Gives at least 1 x 1, even without a device, so callers need not check for zero.
void CControlSet::GetViewSize(int& width, int& height)
{
    width = height = 0;
    if (IRenderDevice* device = GetRenderDevice())
        device->GetViewSize(width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
}

bool CControlSet::OnMouseButton(int button, bool down, int x, int y)
{
    if (!ValidButton(button))
        return false;
    int w = 1, h = 1;
    GetViewSize(w, h);
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    const uint8_t before = m_Input.m_Buttons;
    // Taken afresh at each event, so the previous and current bits differ in this button's bit at
    // most, and a repeated press is no change.
    m_Input.m_PrevButtons = before;
    if (down) {
        m_Input.m_Buttons = static_cast<uint8_t>(m_Input.m_Buttons | bit);
    } else {
        m_Input.m_Buttons = static_cast<uint8_t>(m_Input.m_Buttons & ~bit);
        m_Input.m_Dragged = static_cast<uint8_t>(m_Input.m_Dragged & ~bit);
        m_Input.m_DragDelta[button] = ControlPoint();
    }
    // The view's y grows upwards: with height 600, a mouse y of 100 becomes 500. The pointer
    // itself is not moved here, so a press is hit-tested at the place of the last reported move.
    if (m_Input.m_Buttons != before)
        m_Input.m_ButtonPos[button] = ControlPoint{x, h - y};
    const ControlList children = m_Root.Snapshot();
    bool handled = false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        handled = (*it)->DispatchButtons(m_Input) || handled;
    return handled;
}

void CControlSet::OnMouseMove(int x, int y)
{
    int w = 1, h = 1;
    GetViewSize(w, h);
    m_Input.m_PointerX = x;
    m_Input.m_PointerY = h - y;
    for (int i = 0; i < kControlButtonCount; ++i) {
        if (!m_Input.IsDown(i))
            continue;
        m_Input.m_Dragged = static_cast<uint8_t>(m_Input.m_Dragged | (1u << i));
        // The step since the button's last recorded position, which is why that position is
        // updated afterwards and not before.
        m_Input.m_DragDelta[i] =
            ControlPoint{m_Input.m_PointerX - m_Input.m_ButtonPos[i].x, m_Input.m_PointerY - m_Input.m_ButtonPos[i].y};
        m_Input.m_ButtonPos[i] = ControlPoint{m_Input.m_PointerX, m_Input.m_PointerY};
    }
    m_Input.m_Moved = true;
}

void CControlSet::OnMouseMoveBy(int dx, int dy)
{
    m_Input.m_PointerX += dx;
    // The mouse's dy grows downwards, so it is subtracted. Held buttons' positions shift by the
    // same amount, which keeps a dragged slider following.
    m_Input.m_PointerY -= dy;
    for (int i = 0; i < kControlButtonCount; ++i) {
        if (!m_Input.IsDown(i))
            continue;
        m_Input.m_Dragged = static_cast<uint8_t>(m_Input.m_Dragged | (1u << i));
        m_Input.m_DragDelta[i].x += dx;
        m_Input.m_DragDelta[i].y -= dy;
        m_Input.m_ButtonPos[i].x += dx;
        m_Input.m_ButtonPos[i].y -= dy;
    }
    m_Input.m_Moved = true;
}

void CControlSet::Update(float dt)
{
    // Runs even when the set is inactive, so pages can finish fading.
    m_Root.Animate(dt);
    if (m_Active) {
        if (m_Input.m_Moved) {
            // Several moves between two updates make one round of drags with the latest position.
            // Cleared before the round, so a move reported during it is kept for the next update.
            m_Input.m_Moved = false;
            const ControlList children = m_Root.Snapshot();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                (*it)->DispatchDrag(m_Input);
        }
        m_Root.Update(dt);
    }
    m_MaxHoverTime = 0.0f;
    m_Root.UpdateHover(dt, m_Input, true, m_MaxHoverTime, m_TooltipText);
    if (!m_Active)
        m_MaxHoverTime = 0.0f;
    // Time since a control was last hovered. The tooltip outlives gaps of up to 0.2, so it does
    // not flicker on the way from one control to the next.
    m_IdleTime = m_MaxHoverTime > 0.0f ? 0.0f : m_IdleTime + dt;
    if (m_IdleTime > 0.2f)
        m_TooltipShown = false;
    else if (m_MaxHoverTime > g_TooltipTimeVar.GetFloat())
        m_TooltipShown = true;
    // Fades in over 0.4 and out over 0.2. The text is not cleared here, so a tooltip on its way
    // out still has something to show.
    m_TooltipAlpha = std::clamp(m_TooltipAlpha + (m_TooltipShown ? 2.5f * dt : -5.0f * dt), 0.0f, 1.0f);
}

void CControlSet::Draw(IBlobRenderer& renderer)
{
    renderer.Begin2D();
    // Draws the root's children directly at full opacity, so the root page's own fade and backdrop
    // have no effect.
    for (const auto& child : m_Root.Snapshot())
        child->DrawIfShown(renderer, m_Input, 1.0f);
    renderer.FlushWorld();
    if (m_TooltipsEnabled && m_Active && m_TooltipAlpha > 0.0f && !m_TooltipText.IsEmpty())
        DrawTooltip(renderer);
    renderer.End2D();
    renderer.FlushScreen();
}

void CControlSet::DrawTooltip(IBlobRenderer& renderer)
{
    const float a = m_TooltipAlpha;
    // Captions still waiting in the screen batcher go out first, or they would appear over the
    // box.
    renderer.FlushScreen();
    CTTFont& font = UiFont(1);
    int w = 1, h = 1;
    GetViewSize(w, h);
    const int boxWidth = font.MeasureWidth(m_TooltipText.CStr()) + 6;
    int x = m_Input.m_PointerX, y = m_Input.m_PointerY - 38;
    // Pushes the box back inside the right edge: a view of 800, a box of 100 and x = 750 give 699.
    // A box wider than the view starts at 1.
    if (x + boxWidth >= w)
        x = std::max(w - 1 - boxWidth, 1);
    if (y <= 0)
        y = 1;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(boxWidth);
    const float box[4] = {0.0f, 0.0f, 0.0f, 0.8f * a};
    FillRect(renderer, fx, fy, fx + fw, fy + 18.0f, box);
    renderer.SetLineWidth(1.0f);
    renderer.DisableLineSmooth();
    renderer.SetColor4(0.0f, 0.0f, 0.0f, 0.6f * a);
    renderer.DrawRectOutline(fx + 1.0f, fy - 1.0f, fw, 18.0f);
    renderer.SetColor4(kLineColor[0], kLineColor[1], kLineColor[2], 0.6f * a);
    renderer.DrawRectOutline(fx, fy, fw, 18.0f);
    renderer.SetScreenColor4(kLineColor[0], kLineColor[1], kLineColor[2], 0.6f * a);
    font.SetFontColor(1.0f, 1.0f, 1.0f, a);
    renderer.DrawPixelText(font, kAlignLeft, fx + 2.0f, fy + 10.0f, m_TooltipText.CStr());
}

// Forgets buttons, drags and the tooltip but keeps the pointer's place, so hovering goes on from
// where the mouse is. Controls must drop their presses too: a later release finds the button's bit
// already clear and would not end them.
void CControlSet::ResetInput()
{
    m_Root.CancelPress();
    const int32_t x = m_Input.m_PointerX, y = m_Input.m_PointerY;
    m_Input = ControlInputState();
    m_Input.m_PointerX = x;
    m_Input.m_PointerY = y;
    m_TooltipShown = false;
    m_TooltipAlpha = 0.0f;
    m_MaxHoverTime = 0.0f;
    m_TooltipText.Clear();
}

// Unlike ResetInput, leaves the button and drag state alone and clears what belongs to hovering.
void CControlSet::Deactivate()
{
    m_Active = false;
    m_TooltipShown = false;
    m_TooltipAlpha = 0.0f;
    m_MaxHoverTime = 0.0f;
    m_TooltipText.Clear();
    for (const auto& child : m_Root.Snapshot())
        child->ResetHover();
}

// Appends to the list in drawing order, so the topmost control comes last; the caller supplies an
// empty list if it wants this result alone.
void CControlSet::CollectControlsUnderPointer(ControlList& list)
{
    for (const auto& child : m_Root.Snapshot())
        child->CollectControlsAt(m_Input, list);
}
