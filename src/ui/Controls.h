#pragma once
#include <cstdint>
#include <vector>

#include "core/RefCount.h"
#include "core/WideString.h"

class CCommandController;
class CTTFont;
class IBlobRenderer;

// The menus' small control toolkit: rectangles in window pixels (origin at the lower left, y
// upwards) that draw themselves through the blob renderer, track how long the pointer rests on
// them, show a tooltip, and react to the mouse. A click never calls game code directly: an exec
// region queues its command text, so every menu action is console text like a key binding.

inline constexpr int kControlButtonCount = 3;

struct ControlPoint {
    int32_t x = 0, y = 0;
};

// The pointer and the three mouse buttons, as one control set sees them.
struct ControlInputState {
    uint8_t m_Buttons = 0;     // bit i: button i is down
    uint8_t m_PrevButtons = 0; // m_Buttons before the latest button event
    ControlPoint m_ButtonPos[kControlButtonCount];
    uint8_t m_Dragged = 0; // bit i: the pointer moved while button i was down
    ControlPoint m_DragDelta[kControlButtonCount];
    int32_t m_PointerX = 0, m_PointerY = 0; // y already flipped
    bool m_Moved = false;

    bool IsDown(int button) const { return (m_Buttons >> button) & 1; }
    bool WentDown(int button) const { return IsDown(button) && !((m_PrevButtons >> button) & 1); }
    bool WentUp(int button) const { return !IsDown(button) && ((m_PrevButtons >> button) & 1); }
};

class CControlBase;
using ControlList = std::vector<CSmartPtr<CControlBase>>;

class CControlBase : public CRefCountBase {
public:
    CControlBase() = default;

    virtual void Show() { m_Shown = true; }
    virtual void Hide() { m_Shown = false; }
    virtual void CollectControlsAt(const ControlInputState& input, ControlList& list);
    // Each frame while the owning set is active.
    virtual void Update(float /*dt*/) {}
    // Each frame, active or not.
    virtual void Animate(float /*dt*/) {}
    virtual void UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                             CWideString& tooltip);
    virtual void ResetHover() { m_HoverTime = 0.0f; }
    virtual void CancelPress() {}
    virtual bool OnButton(const ControlInputState& /*input*/) { return false; }
    virtual bool OnDrag(int /*button*/, const ControlInputState& /*input*/) { return false; }
    virtual void Draw(IBlobRenderer& /*renderer*/, const ControlInputState& /*input*/, float /*alpha*/) {}

    void SetPosition(int x, int y);
    void SetSize(int width, int height);
    void UpdateBounds();
    int GetX() const { return m_Left; }
    int GetY() const { return m_Bottom; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRight() const { return m_Right; }
    int GetTop() const { return m_Top; }
    bool IsShown() const { return m_Shown; }
    void SetShown(bool shown);

    void SetFont(CTTFont* font) { m_Font = font; }
    CTTFont* GetFont() const { return m_Font; }
    void SetTextColor(float r, float g, float b, float a);
    void SetHighlightColor(float r, float g, float b, float a);
    void SetTextAlign(int align) { m_TextAlign = align; }
    void SetHoverEnabled(bool on) { m_HoverEnabled = on; }
    // With localize the argument is a key and its text (shown literally) is stored.
    void SetText(const wchar_t* text, bool localize);
    void SetTooltip(const wchar_t* text, bool localize);
    const CWideString& GetText() const { return m_Text; }
    const CWideString& GetTooltip() const { return m_Tooltip; }
    float GetHoverTime() const { return m_HoverTime; }
    bool IsPressedInside(int button) const { return m_PressedInside[button]; }

    // The inclusive rectangle test at the pointer.
    bool ContainsPointer(const ControlInputState& input) const;
    // How a container talks to a child.
    bool DispatchButtons(const ControlInputState& input);
    bool DispatchDrag(const ControlInputState& input);
    void DrawIfShown(IBlobRenderer& renderer, const ControlInputState& input, float alpha);

protected:
    // The caption at (x, y) in the text colour (or `override` when given), alphas scaled.
    void DrawCaption(IBlobRenderer& renderer, float x, float y, float alpha,
                     const float* overrideColor = nullptr) const;

    int32_t m_Left = 0, m_Bottom = 0, m_Right = 1, m_Top = 1;
    int32_t m_Width = 1, m_Height = 1;
    CTTFont* m_Font = nullptr;
    float m_TextColor[4] = {0.8f, 0.9f, 1.0f, 0.6f};
    float m_HighlightColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_TextAlign = 1;
    CWideString m_Text;
    CWideString m_Tooltip;
    float m_HoverTime = 0.0f;
    bool m_HoverEnabled = true;
    bool m_Shown = true;
    bool m_PressedInside[kControlButtonCount] = {false, false, false};
};

class CControlText : public CControlBase {
public:
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;
};

// A region that queues its command text when clicked with the left button.
class CExecRegion : public CControlBase {
public:
    explicit CExecRegion(const CSmartPtr<CCommandController>& controller);
    void CancelPress() override { m_Pressed = false; }
    bool OnButton(const ControlInputState& input) override;
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;
    virtual bool Execute();

    void SetCommand(const wchar_t* command) { m_Command = command; }
    const CWideString& GetCommand() const { return m_Command; }
    bool IsPressed() const { return m_Pressed; }

protected:
    bool m_Pressed = false;
    CWideString m_Command;
    CSmartPtr<CCommandController> m_Controller;
};

class CControlButton;
class CControlButtonCallback : public CRefCountBase {
public:
    virtual void OnButton(CControlButton* button) = 0;
};

class CControlButton : public CControlBase {
public:
    bool OnButton(const ControlInputState& input) override;
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;
    void SetPressCallback(const CSmartPtr<CControlButtonCallback>& callback) { m_OnPress = callback; }
    void SetReleaseCallback(const CSmartPtr<CControlButtonCallback>& callback) { m_OnRelease = callback; }
    bool IsPressed() const { return m_Pressed; }

private:
    bool m_Pressed = false;
    CSmartPtr<CControlButtonCallback> m_OnPress;
    CSmartPtr<CControlButtonCallback> m_OnRelease;
};

class CControlSlider;
class CControlSliderCallback : public CRefCountBase {
public:
    virtual void OnSliderChanged(CControlSlider* slider) = 0;
};

// A horizontal slider over a value range, with ticks it may snap to.
class CControlSlider : public CControlBase {
public:
    bool OnButton(const ControlInputState& input) override;
    bool OnDrag(int button, const ControlInputState& input) override;
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;

    void SetRange(float min, float max);
    void SetTickCount(int count) { m_TickCount = count; }
    void SetSnapToTicks(bool on) { m_SnapToTicks = on; }
    void SetCallback(const CSmartPtr<CControlSliderCallback>& callback) { m_Callback = callback; }
    float GetValue() const { return m_Value; }
    float GetPosition() const { return m_Position; }
    // An empty range puts the slider at its left end.
    void SetValue(float value);
    // Not a number counts as 0.
    void SetNormalizedPosition(float position);
    // A slider of no width puts the value at its left end.
    void SetFromPointerX(int x);

private:
    float Snap(float position) const;

    float m_Value = 0.0f;
    float m_Position = 0.0f;
    float m_Min = 0.0f;
    float m_Max = 1.0f;
    int32_t m_TickCount = 4;
    bool m_SnapToTicks = false;
    CSmartPtr<CControlSliderCallback> m_Callback;
    bool m_InCallback = false;
};

// An ordered container that fades in and out as a unit, over a dark backdrop.
class CControlPage : public CControlBase {
public:
    void Show() override;
    void Hide() override;
    void CollectControlsAt(const ControlInputState& input, ControlList& list) override;
    void Update(float dt) override;
    void Animate(float dt) override;
    void UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                     CWideString& tooltip) override;
    void ResetHover() override;
    void CancelPress() override;
    bool OnButton(const ControlInputState& input) override;
    bool OnDrag(int button, const ControlInputState& input) override;
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float parentAlpha) override;

    void AddControl(const CSmartPtr<CControlBase>& control) { m_Controls.push_back(control); }
    CControlBase* GetControl(int index) const;
    int GetControlCount() const { return static_cast<int>(m_Controls.size()); }
    // The children as they are now: what the loops walk, so that a callback that changes the
    // page while it runs leaves the walk intact.
    ControlList Snapshot() const { return m_Controls; }
    void RemoveAllControls() { m_Controls.clear(); }
    void SetFadeSpeed(float speed) { m_FadeSpeed = speed; }
    void SetBackdrop(float alpha, bool narrow, float halfWidth);
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    bool IsFadingIn() const { return m_FadingIn; }

    // Below this opacity a page is not drawn.
    static constexpr float kInvisible = 0.0039f;

private:
    void DrawBackdrop(IBlobRenderer& renderer, float alpha) const;

    ControlList m_Controls;
    bool m_FadingIn = false;
    float m_Alpha = 0.0f;
    float m_FadeSpeed = 1.0f;
    bool m_NarrowBackdrop = true;
    float m_BackdropAlpha = 0.7f;
    float m_BackdropHalfWidth = 190.0f;
};

// The root of a menu: one page, the pointer and button state, and the tooltip.
class CControlSet : public CRefCountBase {
public:
    CControlSet();

    // Window coordinates (y downward). False for a button outside 0..2.
    virtual bool OnMouseButton(int button, bool down, int x, int y);
    virtual void OnMouseMove(int x, int y);
    virtual void OnMouseMoveBy(int dx, int dy);
    virtual void Update(float dt);
    virtual void Draw(IBlobRenderer& renderer);

    void AddControl(const CSmartPtr<CControlBase>& control) { m_Root.AddControl(control); }
    void RemoveAllControls() { m_Root.RemoveAllControls(); }
    void SetActive(bool active) { m_Active = active; }
    void Activate() { m_Active = true; }
    void Deactivate();
    bool IsActive() const { return m_Active; }
    void SetTooltipsEnabled(bool on) { m_TooltipsEnabled = on; }
    void ResetInput();
    void CollectControlsUnderPointer(ControlList& list);

    const ControlInputState& GetInput() const { return m_Input; }
    CControlPage& GetRoot() { return m_Root; }
    bool IsTooltipShown() const { return m_TooltipShown; }
    float GetTooltipAlpha() const { return m_TooltipAlpha; }
    float GetMaxHoverTime() const { return m_MaxHoverTime; }
    const CWideString& GetTooltipText() const { return m_TooltipText; }

    // The view size in pixels, each at least 1 (from the render device).
    static void GetViewSize(int& width, int& height);

protected:
    void DrawTooltip(IBlobRenderer& renderer);

    bool m_Active = false;
    CControlPage m_Root;
    ControlInputState m_Input;
    bool m_TooltipsEnabled = true;
    bool m_TooltipShown = false;
    float m_TooltipAlpha = 0.0f;
    float m_MaxHoverTime = 0.0f;
    float m_IdleTime = 0.0f;
    CWideString m_TooltipText;
};
