#pragma once
#include <vector>

#include "particles/NoiseModule.h"
#include "ui/Controls.h"
#include "ui/MainMenuLayout.h"

class CGameStats;

// The main menu: a map of the zones. Each reachable zone is a round button; the three branches
// leave the intro zone in the middle (ambient to the lower right, force to the lower left, smart
// straight up), and an options button sits in the upper right corner. Buttons drift on a noise
// field, swell when the pointer rests on them and then show their level buttons, while a banner
// at the bottom names the zone and says whether it is locked, open or completed.

enum MenuButtonState : int {
    MBS_INITIAL = 0, // behaves as locked (level buttons of a locked zone keep it)
    MBS_LOCKED = 1,
    MBS_OPEN = 2,
    MBS_COMPLETED = 3,
    MBS_MASTERED = 4,
    MBS_OPTIONS = 5,
};

struct MenuBanner {
    int m_LevelNumber = -1; // the zone's hovered level, -1 for none
    float m_Alpha = 0.0f;
    float m_Line1Color[4] = {0, 0, 0, 0};
    float m_Line2Color[4] = {0, 0, 0, 0};
    CWideString m_Line1Text;
    CWideString m_Line2Text;
};

class CZoneButton;

// What every button of one build of the menu shares.
struct MainMenuContext {
    bool m_Active = false;
    bool m_NewLevelsAnimating = false;
    CZoneButton* m_HoveredZone = nullptr; // only one zone tracks hover at a time
};

class CMenuButtonBase : public CExecRegion {
public:
    CMenuButtonBase(const CSmartPtr<CCommandController>& controller, MainMenuContext& context, int zone);
    void Update(float dt) override;
    void Animate(float dt) override { m_Clock += dt; }
    void UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                     CWideString& tooltip) override;
    bool Execute() override;
    virtual bool IsLocked() const;
    bool IsUnlocked() const { return m_State != MBS_INITIAL && m_State != MBS_LOCKED; }
    // (m_HoverScale - 1) / 0.15: 0 at rest, 1 fully swollen.
    float HoverAmount() const { return (m_HoverScale - 1.0f) / 0.15f; }

    int m_ZoneIndex;
    int m_State = MBS_INITIAL;
    float m_UnlockTimer = 0.0f;
    float m_HoverScale = 1.0f;
    float m_Clock = 0.0f;
    float m_Home[3] = {0, 0, 0};
    float m_Centre[3] = {0, 0, 0};
    int m_BaseWidth = 1, m_BaseHeight = 1;
    float m_GrowFactor = 0.0f;
    bool m_IsZone = false;
    MenuBanner m_Banner;

protected:
    MainMenuContext& m_Context;
};

class CLevelButton;

class CZoneButton : public CMenuButtonBase {
public:
    using CMenuButtonBase::CMenuButtonBase;
    void UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                     CWideString& tooltip) override;
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;
    bool IsLocked() const override;

    CWideString m_Subscript;
    std::vector<CLevelButton*> m_Levels; // owned by the page

private:
    void DrawCaptionParts(IBlobRenderer& renderer, float k) const;
    void UpdateBanner(float alpha);
};

class CLevelButton : public CMenuButtonBase {
public:
    using CMenuButtonBase::CMenuButtonBase;
    void UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                     CWideString& tooltip) override;
    bool OnButton(const ControlInputState& input) override;
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;
    // 0..1: how far its zone has swollen open.
    float Visibility() const;

    int m_LevelNumber = 1;
    CSmartPtr<CZoneButton> m_Zone;
};

class CMainMenu : public CControlSet {
public:
    CMainMenu();

    // Rebuilds every button from the statistics for the current view size.
    void Build(const CSmartPtr<CCommandController>& controller, const CGameStats& stats);

    bool OnMouseButton(int button, bool down, int x, int y) override
    {
        return CControlSet::OnMouseButton(button, down, x, y);
    }
    void OnMouseMove(int x, int y) override { CControlSet::OnMouseMove(x, y); }
    void OnMouseMoveBy(int dx, int dy) override { CControlSet::OnMouseMoveBy(dx, dy); }
    void Update(float dt) override;
    void Draw(IBlobRenderer& renderer) override;

    const CSmartPtr<CControlPage>& GetPage() const { return m_Page; }
    bool IsAnimatingNewLevels() const { return m_Context.m_NewLevelsAnimating; }
    const std::vector<CSmartPtr<CZoneButton>>& GetZoneButtons() const { return m_ZoneButtons; }
    const std::vector<CSmartPtr<CLevelButton>>& GetLevelButtons() const { return m_LevelButtons; }
    // The zone's button, or null when the map has none for it.
    CZoneButton* FindZoneButton(int zone) const;
    float GetClock() const { return m_Clock; }

private:
    void CreateZoneButton(const CSmartPtr<CCommandController>& controller, const ZoneButtonLayout& layout, float cx,
                          float cy, int levels, int firstLevel);
    void AssignStates(const CGameStats& stats);
    void UpdateGroup(float dt);
    void DrawBanner(IBlobRenderer& renderer, const MenuBanner& banner) const;

    MainMenuContext m_Context;
    CSmartPtr<CControlPage> m_Page;
    CNoiseModule m_Noise;
    float m_Clock = 0.0f;
    int m_ViewWidth = 1, m_ViewHeight = 1;
    float m_Unit = 1.0f, m_LayoutWidth = 1.0f, m_LayoutHeight = 1.0f;
    CTTFont* m_MenuFont = nullptr;
    std::vector<CSmartPtr<CMenuButtonBase>> m_Buttons;
    std::vector<CSmartPtr<CZoneButton>> m_ZoneButtons;
    std::vector<CSmartPtr<CLevelButton>> m_LevelButtons;
};
