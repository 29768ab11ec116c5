#pragma once
#include <array>

#include "console/ConsoleVar.h"
#include "core/Clock.h"
#include "ui/Controls.h"

class CAchievementDB;
class CGame;

// The game menu: one control set holding a full-view page per menu mode (the menu over the
// menu world, the pause menu, the sound, visual and controls pages, the exit question, the
// credits and the achievements). At most one page is the current one; pages fade in and out.
// Every row is an exec region running command text; the rows of settings show the current
// value and follow it through the settings' change callbacks.

// The rows whose caption follows a setting, and the two sliders.
enum class EMenuRow : int { kFullscreen, kVSync, kDetail, kDrawHud, kDrawOrbit, kMouseOnly, kCount };

// The menu's column and rows for a view of W x H pixels (each at least 1).
struct MenuLayout {
    int m_Width = 1, m_Height = 1;
    int m_ColumnX = 0;   // left edge of every row
    int m_RowHeight = 1; // B
    static constexpr int kRowWidth = 380;
    // Row k, from -2 (top) to 11 (bottom): pixels from the bottom of the view.
    int RowY(int k) const;
    static MenuLayout ForView(int width, int height);
};

const wchar_t* GetDetailLevelName(int level);

class CGameMenus {
public:
    // Everything it refers to outlives it.
    CGameMenus(CGame& game, const CAchievementDB& achievements);
    ~CGameMenus();
    CGameMenus(const CGameMenus&) = delete;
    CGameMenus& operator=(const CGameMenus&) = delete;

    CControlSet& GetGameMenu() { return *m_Set; }
    // Makes every page anew for the current view size, keeping the page on screen.
    void Build(const CSmartPtr<CCommandController>& controller);
    // Fades the page of the mode in (and the shown one out); mode 0 closes the menus, hiding the
    // system cursor when hideCursor is set. Switches the pages' key binding sets.
    void SetMenuPage(int mode, bool hideCursor);
    int GetShownMode() const { return m_ShownMode; }
    CSmartPtr<CControlPage> GetMenuPage(int mode) const;
    CExecRegion* GetRow(EMenuRow row) const { return m_Rows[static_cast<size_t>(row)].Get(); }
    CControlSlider* GetMusicSlider() const { return m_MusicSlider.Get(); }
    CControlSlider* GetEffectsSlider() const { return m_EffectsSlider.Get(); }
    // The caption key of a settings row for the setting's current value.
    static const wchar_t* RowCaptionKey(EMenuRow row);
    void RefreshRow(EMenuRow row);

    static void ActivateMenuBindings(int mode);
    static void DeactivateMenuBindings(int mode);

    // The setting changed: the sound system and the slider follow.
    void OnMusicGainChanged(float gain);
    void OnEffectsGainChanged(float gain);

    static constexpr int kPageCount = 9;

private:
    void FillPage(int mode, CControlPage& page, const CSmartPtr<CCommandController>& controller, const MenuLayout& l);
    void AddSoundControls(CControlPage& page, const CSmartPtr<CCommandController>& controller, const MenuLayout& l);
    void AddCredits(CControlPage& page, const CSmartPtr<CCommandController>& controller, const MenuLayout& l);
    void AddAchievements(CControlPage& page, const CSmartPtr<CCommandController>& controller, const MenuLayout& l);
    void AttachSettingCallbacks();
    void DetachSettingCallbacks();

    CGame& m_Game;
    const CAchievementDB& m_Achievements;
    CSmartPtr<CControlSet> m_Set;
    std::array<CSmartPtr<CControlPage>, kPageCount> m_Pages;
    std::array<CSmartPtr<CExecRegion>, static_cast<size_t>(EMenuRow::kCount)> m_Rows;
    CSmartPtr<CControlSlider> m_MusicSlider;
    CSmartPtr<CControlSlider> m_EffectsSlider;
    int m_ShownMode = 0;
    struct AttachedCallback {
        CConsoleVar* m_Var;
        CSmartPtr<CConsoleVarCallback> m_Callback;
    };
    std::array<AttachedCallback, 6> m_Callbacks{};
};
