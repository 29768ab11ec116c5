/*
 * Builds the menu pages and switches between them, keeping captions and sliders in step with the
 * console settings. Build lays out each page in pixels for the current view size, so a new size
 * needs another Build; SetMenuPage then shows one page together with its key binding set. Rows act
 * through console command text, while a slider writes its setting directly. Changes come back
 * through callbacks that the constructor puts on the settings, and these refresh captions, sound
 * gains and sliders. The callbacks refer to the menus object, so the destructor takes them off
 * again.
 */
#include "ui/GameMenus.h"

#include "console/KeyBindings.h"
#include "console/Settings.h"
#include "core/AppControl.h"
#include "core/Version.h"
#include "game/Game.h"
#include "game/GameFlags.h"
#include "game/GameInterfaces.h"
#include "sim/World.h"
#include "ui/AchievementsScreen.h"
#include "ui/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// What a page holds, in drawing order.
enum class EItem { kTitle, kRow, kInert, kSettingRow, kSoundControls };

// One control of a page. FillPage takes the entries of its mode in table order, so that order is
// also the order inside the page. A null caption, tooltip or command marks a field that the kind
// doesn't use.
struct PageItem {
    int m_Mode;
    EItem m_Kind;
    // FillPage cuts a row number to an int, so fractions of a row have no effect. Negative numbers
    // are allowed and lie above row 0.
    float m_Place; // a title's height as a fraction of the view; a row's number k
    const wchar_t* m_Caption;
    const wchar_t* m_Tooltip;
    const wchar_t* m_Command;
    EMenuRow m_Row; // for setting rows
};

// Fills m_Row for items that follow no setting. It must not serve as an index into m_Rows;
// FillPage reads m_Row only for kSettingRow items.
constexpr EMenuRow kNoRow = EMenuRow::kCount;

// Credits and achievements have no entries, as functions of their own build them. A skipped row
// number leaves an empty line: the main menu has no k = 2, which sets its three option rows apart
// from the achievements row.
constexpr PageItem kPageItems[] = {
    // 1: the menu over the menu world
    {kMenuMain, EItem::kTitle, 0.78f, L"Menu_GameMenuTitle", nullptr, nullptr, kNoRow},
    {kMenuMain, EItem::kRow, -1, L"Menu_SoundOptions", L"Roll_SoundOptions", L"setMenuMode sounds", kNoRow},
    {kMenuMain, EItem::kRow, 0, L"Menu_VisualOptions", L"Roll_VisualOptions", L"setMenuMode visuals", kNoRow},
    {kMenuMain, EItem::kRow, 1, L"Menu_Controls", L"Roll_Controls", L"setMenuMode controls", kNoRow},
    {kMenuMain, EItem::kRow, 3, L"Menu_Achievements", L"Roll_Achievements", L"gotoAchievements", kNoRow},
    {kMenuMain, EItem::kRow, 4, L"Menu_TarvoCredits", L"Roll_TarvoCredits", L"setMenuMode credits", kNoRow},
    {kMenuMain, EItem::kRow, 6, L"Menu_ExitTarvo", L"Roll_ExitTarvo", L"exitApp", kNoRow},
    {kMenuMain, EItem::kRow, 7, L"Menu_ReturnToGame", L"Roll_ReturnToGame", L"togglePause", kNoRow},
    // 2: the pause menu of a level
    {kMenuPause, EItem::kTitle, 0.78f, L"Menu_GameMenuTitle", nullptr, nullptr, kNoRow},
    {kMenuPause, EItem::kRow, -1, L"Menu_SoundOptions", L"Roll_SoundOptions", L"setMenuMode sounds", kNoRow},
    {kMenuPause, EItem::kRow, 0, L"Menu_VisualOptions", L"Roll_VisualOptions", L"setMenuMode visuals", kNoRow},
    {kMenuPause, EItem::kRow, 1, L"Menu_Controls", L"Roll_Controls", L"setMenuMode controls", kNoRow},
    {kMenuPause, EItem::kRow, 3, L"Menu_RestartLevel", L"Roll_RestartLevel", L"restartLevel", kNoRow},
    {kMenuPause, EItem::kRow, 4, L"Menu_RandomizeLevel", L"Roll_RandomizeLevel", L"randomizeLevel", kNoRow},
    {kMenuPause, EItem::kRow, 5, L"Menu_QuitToMainMenu", L"Roll_QuitToMain", L"goToMainMenu 0", kNoRow},
    {kMenuPause, EItem::kRow, 6, L"Menu_ExitTarvo", L"Roll_ExitTarvo", L"setMenuMode exit", kNoRow},
    {kMenuPause, EItem::kRow, 8, L"Menu_ReturnToGame", L"Roll_ReturnToGame", L"togglePause", kNoRow},
    // 3: sounds
    {kMenuSounds, EItem::kTitle, 0.73f, L"Menu_SoundOptionsTitle", nullptr, nullptr, kNoRow},
    {kMenuSounds, EItem::kSoundControls, 0, nullptr, nullptr, nullptr, kNoRow},
    {kMenuSounds, EItem::kRow, 6, L"Menu_PreviousMenu", L"Roll_PreviousMenu", L"gotoPauseMenu", kNoRow},
    {kMenuSounds, EItem::kRow, 7, L"Menu_ReturnToGame", L"Roll_ReturnToGame", L"togglePause", kNoRow},
    // 4: visuals
    {kMenuVisuals, EItem::kTitle, 0.73f, L"Menu_VisualOptionsTitle", nullptr, nullptr, kNoRow},
    {kMenuVisuals, EItem::kSettingRow, 0, nullptr, L"Roll_ToggleFullscreen", L"toggle fullscreen",
     EMenuRow::kFullscreen},
    {kMenuVisuals, EItem::kSettingRow, 1, nullptr, L"Roll_ToggleVSync", L"toggle vsync", EMenuRow::kVSync},
    {kMenuVisuals, EItem::kSettingRow, 3, nullptr, L"Roll_CycleLOD", L"cycleLOD", EMenuRow::kDetail},
    {kMenuVisuals, EItem::kSettingRow, 4, nullptr, L"Roll_DrawHUD", L"toggle drawHUD", EMenuRow::kDrawHud},
    {kMenuVisuals, EItem::kSettingRow, 5, nullptr, L"Roll_DrawOrbit", L"toggle drawOrbit", EMenuRow::kDrawOrbit},
    {kMenuVisuals, EItem::kRow, 7, L"Menu_PreviousMenu", L"Roll_PreviousMenu", L"gotoPauseMenu", kNoRow},
    {kMenuVisuals, EItem::kRow, 8, L"Menu_ReturnToGame", L"Roll_ReturnToGame", L"togglePause", kNoRow},
    // 5: controls
    {kMenuControls, EItem::kTitle, 0.83f, L"Menu_ControlsTitle", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, -2, L"Menu_Controls_Zoom", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, -1, L"Menu_Controls_Slow", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, 0, L"Menu_Controls_Speed", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, 1, L"Menu_Controls_Time", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, 2, L"Menu_Controls_Time2", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kSettingRow, 4, nullptr, L"Roll_ToggleMouseOnly", L"toggle mouseOnly", EMenuRow::kMouseOnly},
    {kMenuControls, EItem::kInert, 5, L"Menu_Controls_MenuCmds", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, 6, L"Menu_Controls_AltKey", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kInert, 8, L"Menu_Controls_Screenshot", nullptr, nullptr, kNoRow},
    {kMenuControls, EItem::kRow, 10, L"Menu_PreviousMenu", L"Roll_PreviousMenu", L"gotoPauseMenu", kNoRow},
    {kMenuControls, EItem::kRow, 11, L"Menu_ReturnToGame", L"Roll_ReturnToGame", L"togglePause", kNoRow},
    // 6: touch controls (only the command shows it)
    {kMenuTouchControls, EItem::kTitle, 0.77f, L"Menu_TouchControlsTitle", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kInert, -1, L"Menu_TouchControls_Zoom", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kInert, 0, L"Menu_TouchControls_Slow", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kInert, 1, L"Menu_TouchControls_Speed", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kInert, 2, L"Menu_TouchControls_Time", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kInert, 3, L"Menu_TouchControls_Time2", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kInert, 5, L"Menu_TouchControls_Menu", nullptr, nullptr, kNoRow},
    {kMenuTouchControls, EItem::kRow, 8, L"Menu_PreviousMenu", L"Roll_PreviousMenu", L"gotoPauseMenu", kNoRow},
    {kMenuTouchControls, EItem::kRow, 9, L"Menu_ReturnToGame", L"Roll_ReturnToGame", L"togglePause", kNoRow},
    // 7: leaving the game
    {kMenuExit, EItem::kTitle, 0.73f, L"Menu_LeaveTheDavodavuvaQTitle", nullptr, nullptr, kNoRow},
    {kMenuExit, EItem::kRow, 2, L"Menu_ExitTarvo", L"Roll_ExitTarvo", L"exitApp", kNoRow},
    {kMenuExit, EItem::kRow, 4, L"Menu_Cancel", L"Roll_Cancel", L"gotoPauseMenu", kNoRow},
};

// The settings rows: the setting each follows and its two captions.
struct SettingRow {
    EMenuRow m_Row;
    // Null means that the menus put no callback on a setting for this row. The caption is then
    // m_OnKey, or the level name for kDetail.
    CConsoleVar* m_Var;
    const wchar_t* m_OnKey;
    const wchar_t* m_OffKey;
};

const SettingRow kSettingRows[] = {
    {EMenuRow::kFullscreen, nullptr, L"Menu_ToggleFullscreen", L"Menu_ToggleFullscreen"},
    {EMenuRow::kVSync, &g_VsyncVar, L"Menu_VSyncOn", L"Menu_VSyncOff"},
    {EMenuRow::kDetail, nullptr, nullptr, nullptr},
    {EMenuRow::kDrawHud, &g_DrawHUDVar, L"Menu_DrawHudOn", L"Menu_DrawHudOff"},
    {EMenuRow::kDrawOrbit, &g_DrawOrbitVar, L"Menu_DrawOrbitsOn", L"Menu_DrawOrbitsOff"},
    {EMenuRow::kMouseOnly, &g_MouseOnlyVar, L"Menu_MouseOnlyOn", L"Menu_MouseOnlyOff"},
};

// Binding set names, looked up by mode - 1, so their order must follow the mode numbers: mode 3
// reads index 2, the sounds set.
const wchar_t* const kModeNames[CGameMenus::kPageCount] = {
    L"main", L"pause", L"sounds", L"visuals", L"controls", L"touchcontrols", L"exit", L"credits", L"achievements"};

// Modes count from 1 while m_Pages and kModeNames count from 0, so a mode that comes from a caller
// is tested here before mode - 1 is used as an index.
bool HasPage(int mode) { return mode >= 1 && mode <= CGameMenus::kPageCount; }

// ---- setting callbacks ----

class CSettingRowChanged : public CConsoleVarCallback {
public:
    CSettingRowChanged(CGameMenus& menus, EMenuRow row) : m_Menus(menus), m_Row(row) {}
    // A vsync change asks the frame loop to end only while the app is running; the caption is
    // refreshed in either case.
    void OnChanged(CConsoleVar*, const wchar_t*) override
    {
        // A new swap interval needs a new window.
        if (m_Row == EMenuRow::kVSync && IsAppRunning())
            RequestFrameLoopExit();
        m_Menus.RefreshRow(m_Row);
    }

private:
    CGameMenus& m_Menus;
    EMenuRow m_Row;
};

// A volume setting changed: the sound system and the slider follow.
class CGainChanged : public CConsoleVarCallback {
public:
    using Follow = void (CGameMenus::*)(float);
    // One class serves both volumes: follow is the member function that gets the new gain,
    // OnMusicGainChanged or OnEffectsGainChanged.
    CGainChanged(CGameMenus& menus, Follow follow) : m_Menus(menus), m_Follow(follow) {}
    void OnChanged(CConsoleVar* var, const wchar_t*) override { (m_Menus.*m_Follow)(var->GetFloat()); }

private:
    CGameMenus& m_Menus;
    Follow m_Follow;
};

// ---- slider callbacks ----

class CMusicVolumeSliderCallback : public CControlSliderCallback {
public:
    // Writes only the setting and leaves the sound system to OnMusicGainChanged, the handler
    // attached to that setting, so a change from the console takes the same path.
    void OnSliderChanged(CControlSlider* slider) override { g_SsMusicGainVar.SetFloat(slider->GetValue(), true); }
};

// Plays the wall-bounce sound at the new gain, at most twice a second while dragged.
class CEffectsVolumeSliderCallback : public CControlSliderCallback {
public:
    // The wait starts at construction, so a change within the first half second after the slider
    // is built makes no sound.
    explicit CEffectsVolumeSliderCallback(CDavodavuva& world)
        : m_World(world), m_Start(GetGameClock().NowMicroseconds())
    {
    }
    void OnSliderChanged(CControlSlider* slider) override
    {
        // The gain is stored on each change; only the sound is held back. After a sound at 0.0 s,
        // a change at 0.3 s is silent, and one at 0.6 s plays and starts a new wait.
        g_SsEffectsGainVar.SetFloat(slider->GetValue(), true);
        const MicroTime now = GetGameClock().NowMicroseconds();
        if (now - m_Start <= 500000)
            return;
        // Before the game starts its sound, the world has no one to tell.
        if (m_World.m_EventCallback)
            m_World.m_EventCallback(kEventWallHit, 1.0f, 1.0f);
        m_Start = now;
    }

private:
    CDavodavuva& m_World;
    MicroTime m_Start;
};

} // namespace

// ---- layout ----

MenuLayout MenuLayout::ForView(int width, int height)
{
    MenuLayout l;
    // Sizes below 1 are raised to 1, so the later arithmetic never works with a zero or negative
    // view.
    l.m_Width = std::max(width, 1);
    l.m_Height = std::max(height, 1);
    // The column starts 190 pixels left of the middle, the half width of the usual backdrop. A
    // view 1280 wide gives 450; one only 300 wide gives -40, so the column then starts outside the
    // window.
    l.m_ColumnX = static_cast<int>(std::trunc(0.5f * static_cast<float>(l.m_Width) - 190.0f));
    // A height of 720 gives rows of 36 pixels. Below 20 the product truncates to 0, hence the
    // lower limit of 1.
    l.m_RowHeight = std::max(1, static_cast<int>(std::trunc(0.05f * static_cast<float>(l.m_Height))));
    return l;
}

// The y of row k, counted downwards from row 0 at 59.5% of the height. Each step goes down 5% of
// the height plus one pixel, and that pixel keeps neighbouring rows apart. At height 720, row 0 is
// at 428 and row 1 at 391 (392.4 - 1, truncated): 37 apart for rows 36 high. Row -1 lies above
// them at 465.
int MenuLayout::RowY(int k) const
{
    const float fk = static_cast<float>(k);
    return static_cast<int>(std::trunc((0.595f - 0.05f * fk) * static_cast<float>(m_Height) - fk));
}

// Returns a text key, not the text to show. Level 0 is the highest detail, and a number outside
// 0..2 gets the unknown key, so the result is never null.
const wchar_t* GetDetailLevelName(int level)
{
    switch (level) {
    case 0:
        return L"Menu_RenderingDetailHigh";
    case 1:
        return L"Menu_RenderingDetailMedium";
    case 2:
        return L"Menu_RenderingDetailLow";
    default:
        return L"Menu_RenderingDetailUnknown";
    }
}

// ---- the menus ----

CGameMenus::CGameMenus(CGame& game, const CAchievementDB& achievements)
    : m_Game(game), m_Achievements(achievements), m_Set(new CControlSet)
{
    // From here on a setting can call back before Build has made any control, which is why the
    // handlers test their row or slider for null.
    AttachSettingCallbacks();
}

CGameMenus::~CGameMenus() { DetachSettingCallbacks(); }

// Puts a callback on the two gains and on each row that names a setting, six in all, and records
// each pair for DetachSettingCallbacks. Another row with a setting in kSettingRows takes one more
// slot in m_Callbacks.
void CGameMenus::AttachSettingCallbacks()
{
    size_t i = 0;
    auto attach = [&](CConsoleVar& var, CConsoleVarCallback* callback) {
        m_Callbacks[i++] = {&var, CSmartPtr<CConsoleVarCallback>(callback)};
        var.SetCallback(m_Callbacks[i - 1].m_Callback);
    };
    attach(g_SsMusicGainVar, new CGainChanged(*this, &CGameMenus::OnMusicGainChanged));
    attach(g_SsEffectsGainVar, new CGainChanged(*this, &CGameMenus::OnEffectsGainChanged));
    for (const SettingRow& row : kSettingRows)
        if (row.m_Var)
            attach(*row.m_Var, new CSettingRowChanged(*this, row.m_Row));
}

void CGameMenus::DetachSettingCallbacks()
{
    // Clears a setting only while it still holds the callback attached here; one that has been
    // given another callback since then keeps it.
    for (AttachedCallback& c : m_Callbacks)
        if (c.m_Var && c.m_Var->GetCallback().Get() == c.m_Callback.Get())
            c.m_Var->SetCallback(CSmartPtr<CConsoleVarCallback>());
}

// Gives a null pointer for a mode without a page. SetMenuPage relies on this to skip the hiding
// when no menu was open and to notice that there is nothing to show.
CSmartPtr<CControlPage> CGameMenus::GetMenuPage(int mode) const
{
    return HasPage(mode) ? m_Pages[static_cast<size_t>(mode - 1)] : CSmartPtr<CControlPage>();
}

// Detail is answered first because it has levels instead of on and off, and its table entry holds
// null keys. Other rows choose by the setting's value: vsync at false gives Menu_VSyncOff. A row
// that is not in the table gets an empty key.
const wchar_t* CGameMenus::RowCaptionKey(EMenuRow row)
{
    if (row == EMenuRow::kDetail)
        return GetDetailLevelName(g_RenderLODVar.GetInt());
    for (const SettingRow& s : kSettingRows)
        if (s.m_Row == row)
            return !s.m_Var || s.m_Var->GetBool() ? s.m_OnKey : s.m_OffKey;
    return L"";
}

// The control keeps the translated text, not the key, so the caption must be set again after a
// change. Fullscreen and detail have no callback in kSettingRows, so their captions follow only
// when this is called for them or the pages are rebuilt.
void CGameMenus::RefreshRow(EMenuRow row)
{
    if (CExecRegion* region = GetRow(row))
        region->SetText(RowCaptionKey(row), true);
}

void CGameMenus::OnMusicGainChanged(float gain)
{
    // The sound system comes first and without a condition, so the gain takes effect even when
    // there is no slider.
    m_Game.Sound().SetMusicGain(gain);
    if (m_MusicSlider)
        m_MusicSlider->SetValue(gain);
}

void CGameMenus::OnEffectsGainChanged(float gain)
{
    m_Game.Sound().SetEffectsGain(gain);
    if (m_EffectsSlider)
        m_EffectsSlider->SetValue(gain);
}

// May run again at any time between frames of menu use: the old controls, row pointers and slider
// pointers are dropped first, so the handlers don't refresh controls that have left the set.
// m_ShownMode and the active bindings are untouched, and the new page for that mode is shown at
// the end.
void CGameMenus::Build(const CSmartPtr<CCommandController>& controller)
{
    const int remembered = m_ShownMode;
    m_Set->RemoveAllControls();
    for (auto& row : m_Rows)
        row = nullptr;
    m_MusicSlider = nullptr;
    m_EffectsSlider = nullptr;
    int w = 1, h = 1;
    CControlSet::GetViewSize(w, h);
    const MenuLayout layout = MenuLayout::ForView(w, h);
    for (int mode = 1; mode <= kPageCount; ++mode) {
        CSmartPtr<CControlPage> page(new CControlPage);
        // Controls start out shown, so a new page has to be hidden until its mode is chosen.
        page->SetShown(false);
        page->SetPosition(0, 0);
        page->SetSize(layout.m_Width, layout.m_Height);
        page->SetBackdrop(0.7f, true, 190.0f);
        page->SetFadeSpeed(4.0f);
        // The two pages that explain the controls replace the backdrop set above with wider ones:
        // half widths of 220 and 230 instead of 190.
        if (mode == kMenuControls)
            page->SetBackdrop(0.7f, true, 220.0f);
        if (mode == kMenuTouchControls)
            page->SetBackdrop(0.7f, true, 230.0f);
        m_Pages[static_cast<size_t>(mode - 1)] = page;
        m_Set->AddControl(CSmartPtr<CControlBase>(page));
    }
    for (int mode = 1; mode <= kPageCount; ++mode)
        FillPage(mode, *m_Pages[static_cast<size_t>(mode - 1)], controller, layout);
    if (remembered != kMenuNone && HasPage(remembered))
        GetMenuPage(remembered)->Show();
}

// Fills one page. Credits and achievements leave early through their own builders; the other modes
// scan the whole table for their entries. The controller is handed to each exec region, which
// needs it to queue its command.
void CGameMenus::FillPage(int mode, CControlPage& page, const CSmartPtr<CCommandController>& controller,
                          const MenuLayout& l)
{
    if (mode == kMenuCredits) {
        AddCredits(page, controller, l);
        return;
    }
    if (mode == kMenuAchievements) {
        AddAchievements(page, controller, l);
        return;
    }
    for (const PageItem& item : kPageItems) {
        if (item.m_Mode != mode)
            continue;
        if (item.m_Kind == EItem::kSoundControls) {
            AddSoundControls(page, controller, l);
            continue;
        }
        if (item.m_Kind == EItem::kTitle) {
            CSmartPtr<CControlText> title(new CControlText);
            // For a title the place is a fraction of the height: 0.78 at height 720 is 561.6,
            // truncated to 561.
            title->SetPosition(l.m_Width / 2,
                               static_cast<int>(std::trunc(item.m_Place * static_cast<float>(l.m_Height))));
            title->SetFont(&UiFont(7));
            title->SetTextAlign(0);
            title->SetText(item.m_Caption, true);
            title->SetHoverEnabled(false);
            page.AddControl(CSmartPtr<CControlBase>(title));
            continue;
        }
        CSmartPtr<CExecRegion> row(new CExecRegion(controller));
        row->SetPosition(l.m_ColumnX, l.RowY(static_cast<int>(item.m_Place)));
        row->SetSize(MenuLayout::kRowWidth, l.m_RowHeight);
        row->SetFont(&UiFont(6));
        row->SetTextAlign(0);
        // An inert row is an exec region used as a line of text. It gets no command, tooltip or
        // hover, but shares the column and spacing of the rows that can be clicked.
        if (item.m_Kind == EItem::kInert) {
            row->SetText(item.m_Caption, true);
            row->SetHoverEnabled(false);
        } else {
            row->SetCommand(item.m_Command);
            // A setting row has a null caption in the table, because its key depends on the
            // setting's value at this moment.
            row->SetText(item.m_Kind == EItem::kSettingRow ? RowCaptionKey(item.m_Row) : item.m_Caption, true);
            row->SetTooltip(item.m_Tooltip, true);
        }
        // Remembered so that RefreshRow can find the control when the setting changes.
        if (item.m_Kind == EItem::kSettingRow)
            m_Rows[static_cast<size_t>(item.m_Row)] = row;
        page.AddControl(CSmartPtr<CControlBase>(row));
    }
}

// Adds a label for each volume and its slider 5% of the height lower. At height 720 the effects
// pair is at 457 and 421, the music pair at 385 and 349. These fractions don't come from RowY, so
// changing the row spacing won't move them.
void CGameMenus::AddSoundControls(CControlPage& page, const CSmartPtr<CCommandController>&, const MenuLayout& l)
{
    struct VolumeControl {
        const wchar_t* m_Label;
        float m_LabelY, m_SliderY;
        CConsoleVar* m_Var;
        const wchar_t* m_Tooltip;
        bool m_Effects;
    };
    const VolumeControl controls[] = {
        {L"Menu_EffectsVolume", 0.635f, 0.585f, &g_SsEffectsGainVar, L"Roll_EffectsVolume", true},
        {L"Menu_MusicVolume", 0.535f, 0.485f, &g_SsMusicGainVar, L"Roll_MusicVolume", false},
    };
    const float H = static_cast<float>(l.m_Height);
    for (const VolumeControl& c : controls) {
        CSmartPtr<CControlText> label(new CControlText);
        label->SetPosition(l.m_Width / 2, static_cast<int>(std::trunc(c.m_LabelY * H)));
        label->SetFont(&UiFont(6));
        label->SetTextAlign(0);
        label->SetText(c.m_Label, true);
        label->SetHoverEnabled(false);
        page.AddControl(CSmartPtr<CControlBase>(label));

        CSmartPtr<CControlSlider> slider(new CControlSlider);
        // Centres the slider in the 380-pixel column: 47 pixels to its left, 285 for the slider
        // and 48 to its right.
        slider->SetPosition(l.m_ColumnX + 47, static_cast<int>(std::trunc(c.m_SliderY * H)));
        slider->SetSize(285, 8);
        slider->SetRange(0.0f, 1.0f);
        slider->SetTickCount(11);
        slider->SetSnapToTicks(true);
        slider->SetValue(c.m_Var->GetFloat());
        slider->SetTooltip(c.m_Tooltip, true);
        // The callback comes after the first value, so building the page changes no setting.
        if (c.m_Effects) {
            // The callback keeps a plain reference to the world, which therefore has to outlive
            // the slider's use of it.
            slider->SetCallback(CSmartPtr<CControlSliderCallback>(new CEffectsVolumeSliderCallback(m_Game.World())));
            m_EffectsSlider = slider;
        } else {
            slider->SetCallback(CSmartPtr<CControlSliderCallback>(new CMusicVolumeSliderCallback));
            m_MusicSlider = slider;
        }
        page.AddControl(CSmartPtr<CControlBase>(slider));
    }
}

void CGameMenus::AddCredits(CControlPage& page, const CSmartPtr<CCommandController>& controller, const MenuLayout& l)
{
    // Overrides the backdrop that Build gave the page: 0.8 instead of 0.7, and no longer the
    // narrow form.
    page.SetBackdrop(0.8f, false, 190.0f);
    CSmartPtr<CControlText> text(new CControlText);
    text->SetPosition(l.m_Width / 2, static_cast<int>(std::trunc(0.95f * static_cast<float>(l.m_Height))));
    text->SetFont(&UiFont(2));
    text->SetTextAlign(0);
    text->SetText(L"MainCredits", true);
    text->SetHoverEnabled(false);
    page.AddControl(CSmartPtr<CControlBase>(text));

    // A click anywhere closes the page.
    CSmartPtr<CExecRegion> close(new CExecRegion(controller));
    close->SetPosition(0, 0);
    close->SetSize(l.m_Width, l.m_Height);
    close->SetCommand(L"togglePause");
    // The region fills the view, so with hover on it would count the pointer as resting on it
    // wherever it is.
    close->SetHoverEnabled(false);
    page.AddControl(CSmartPtr<CControlBase>(close));

    CSmartPtr<CControlText> version(new CControlText);
    version->SetPosition(l.m_Width, 6);
    version->SetFont(&UiFont(1));
    version->SetTextAlign(2);
    CWideString versionText;
    versionText.Format(L"TARVO v%i.%i.%i build %i", kVersionMajor, kVersionMinor, kVersionPatch, GetBuildNumber());
    // The string is already complete, so it is passed as literal text and not as a key to look up.
    version->SetText(versionText.CStr(), false);
    version->SetHoverEnabled(false);
    page.AddControl(CSmartPtr<CControlBase>(version));
}

// Closes like the credits page, with a region over the whole view that queues togglePause. The
// screen control gets no position or size here; only the region and the hint are placed from the
// layout.
void CGameMenus::AddAchievements(CControlPage& page, const CSmartPtr<CCommandController>& controller,
                                 const MenuLayout& l)
{
    page.SetBackdrop(0.8f, false, 190.0f);
    page.AddControl(CSmartPtr<CControlBase>(new CAchievementsScreen(m_Achievements)));
    CSmartPtr<CExecRegion> close(new CExecRegion(controller));
    close->SetPosition(0, 0);
    close->SetSize(l.m_Width, l.m_Height);
    close->SetCommand(L"togglePause");
    close->SetHoverEnabled(false);
    page.AddControl(CSmartPtr<CControlBase>(close));

    CSmartPtr<CControlText> hint(new CControlText);
    hint->SetPosition(l.m_Width / 2, static_cast<int>(std::trunc(0.035f * static_cast<float>(l.m_Height))));
    hint->SetFont(&UiFont(2));
    hint->SetTextAlign(0);
    hint->SetText(L"Menu_ClickToGoBack", true);
    hint->SetHoverEnabled(false);
    page.AddControl(CSmartPtr<CControlBase>(hint));
}

// A mode without a page has no binding set and is ignored, so SetMenuPage can pass its old or new
// mode without a test, even kMenuNone.
void CGameMenus::ActivateMenuBindings(int mode)
{
    if (HasPage(mode))
        ActivateBindingSet(kModeNames[mode - 1]);
}

void CGameMenus::DeactivateMenuBindings(int mode)
{
    if (HasPage(mode))
        DeactivateBindingSet(kModeNames[mode - 1]);
}

// Takes the old page and its bindings away before the new ones come, so two menu binding sets are
// not active together through this path. Going from page to page leaves the control set active and
// the cursor as it is. An unknown mode closes the menu just as kMenuNone does, and hideCursor
// matters only when closing.
void CGameMenus::SetMenuPage(int mode, bool hideCursor)
{
    const int old = m_ShownMode;
    if (CSmartPtr<CControlPage> page = GetMenuPage(old))
        page->Hide();
    DeactivateMenuBindings(old);
    if (old == kMenuNone) {
        m_Set->Activate();
        ShowSystemCursor();
    }
    // Stored before the page is shown; Build reads it later to bring the same page back.
    m_ShownMode = HasPage(mode) ? mode : kMenuNone;
    ActivateMenuBindings(m_ShownMode);
    if (CSmartPtr<CControlPage> page = GetMenuPage(m_ShownMode)) {
        page->Show();
        return;
    }
    // Reached only when there is no page to show: the set stops being active, and the cursor stays
    // visible unless the caller asked to hide it.
    m_Set->Deactivate();
    if (hideCursor)
        HideSystemCursor();
}
