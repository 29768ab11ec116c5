/*
 * Builds, animates and draws the main menu: a map of drifting zone buttons, where hovering a zone
 * brings up the buttons of its levels. Build lays the map out for the current view and
 * AssignStates turns the game stats into button states and unlock timers; both must run before
 * Update and Draw have anything to show. All buttons share one MainMenuContext, which says whether
 * the menu is active, whether an unlock animation runs and which zone holds the hover. Buttons
 * fill their zone's banner while they draw, and CMainMenu::Draw paints the banners ahead of the
 * controls, so a banner shows what the previous draw left in it.
 */
#include "ui/MainMenu.h"

#include "console/Settings.h"
#include "core/AppControl.h"
#include "progress/GameStats.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"
#include "render/Font.h"
#include "ui/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBannerLineColor[4] = {0.8f, 0.9f, 1.0f, 0.8f};

// Truncates toward zero but keeps a button at least one pixel wide on tiny views: 37.9 gives 37
// and 0.4 gives 1.
int AtLeastOne(float size) { return std::max(1, static_cast<int>(std::trunc(size))); }

// Where level i (0-based) of `count` buttons sits relative to its zone's centre.
void LevelOffset(int i, int count, float spacing, float wl, float hl, float& ox, float& oy)
{
    // The offsets come out in pixels, and a negative oy lies below the zone. The count must be at
    // least 2, because the default case divides by count - 1.
    const float s = spacing;
    switch (count) {
    case 2: {
        // With spacing 1 on a 1600 x 900 layout the two buttons sit 56 pixels left and right of
        // the centre and 40.5 below it.
        const float x[2] = {-0.035f, 0.035f};
        ox = x[i] * s * wl;
        oy = -0.045f * s * hl;
        return;
    }
    case 3: {
        const float x[3] = {-0.03f, 0.0f, 0.03f}, y[3] = {-0.04f, -0.055f, -0.04f};
        ox = x[i] * s * wl;
        oy = y[i] * s * hl;
        return;
    }
    case 4: {
        const float x[4] = {-0.035f, -0.012f, 0.012f, 0.035f}, y[4] = {-0.04f, -0.055f, -0.055f, -0.04f};
        ox = x[i] * s * wl;
        oy = y[i] * s * hl;
        return;
    }
    default: {
        // An arc below the zone, wider the more levels it holds.
        const float n = static_cast<float>(count);
        // Five levels spread over 6.28318 * 5 / 12 = 2.618 radians (150 degrees) and seven over a
        // half circle. The share n / (n + 7) stays below 1, so the first and last button never
        // meet.
        const float arc = 6.28318f * n / (n + 7.0f);
        // The angles are centred on -90 degrees, straight down: for seven levels i = 0 is at -180,
        // i = 3 at -90 and i = 6 at 0 degrees.
        const float theta = -arc / 2.0f - 1.570795f + static_cast<float>(i) * arc / (n - 1.0f);
        // Both axes scale with the layout height, unlike the small cases above, which keeps the
        // arc circular on wide views.
        ox = 0.06f * s * hl * std::cos(theta);
        oy = 0.06f * s * hl * std::sin(theta);
        return;
    }
    }
}

void ClampColor(float c[4])
{
    for (int i = 0; i < 4; ++i)
        c[i] = std::clamp(c[i], 0.0f, 1.0f);
}

} // namespace

// ---- every button ----

CMenuButtonBase::CMenuButtonBase(const CSmartPtr<CCommandController>& controller, MainMenuContext& context, int zone)
    : CExecRegion(controller), m_ZoneIndex(zone), m_Context(context)
{
}

// The timer runs from 1 down to 0 in the number of seconds the setting gives, so its value is the
// fraction of the unlock animation still to play.
void CMenuButtonBase::Update(float dt)
{
    m_UnlockTimer = std::max(0.0f, m_UnlockTimer - dt / g_MenuUnlockAnimTimeVar.GetFloat());
}

// The base class must run first, since it brings m_HoverTime up to date for everything below.
void CMenuButtonBase::UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                                  CWideString& tooltip)
{
    CControlBase::UpdateHover(dt, input, allowHover, maxHoverTime, tooltip);
    // A button held down since before the pointer arrived does not make this one grow; only a
    // press that began here does. Nothing grows during an unlock animation or while the menu is
    // inactive.
    const bool growing =
        m_Context.m_Active && !m_Context.m_NewLevelsAnimating && m_HoverTime > 0.0f && (!input.IsDown(0) || m_Pressed);
    // At 0.8 per second the full step from 1 to 1.15 takes about 0.19 seconds, and shrinking back
    // takes as long.
    m_HoverScale = std::clamp(m_HoverScale + 0.8f * (growing ? dt : -dt), 1.0f, 1.15f);
    if (m_GrowFactor > 0.0f) {
        // The size is derived from the base size each time, so growth cannot add up over frames. A
        // grow factor of 0.5 at hover amount 0.5 turns 100 pixels into 125, placed around the same
        // centre.
        const float g = m_GrowFactor * HoverAmount() + 1.0f;
        const int w = static_cast<int>(g * static_cast<float>(m_BaseWidth));
        const int h = static_cast<int>(g * static_cast<float>(m_BaseHeight));
        SetSize(w, h);
        SetPosition(static_cast<int>(m_Centre[0] - 0.5f * static_cast<float>(w)),
                    static_cast<int>(m_Centre[1] - 0.5f * static_cast<float>(h)));
    }
}

bool CMenuButtonBase::Execute()
{
    // Returning false here leaves the command text of a locked button unrun.
    if (IsLocked())
        return false;
    return CExecRegion::Execute();
}

bool CMenuButtonBase::IsLocked() const { return !IsUnlocked(); }

// ---- zones ----

bool CZoneButton::IsLocked() const
{
    // Drawing asks IsUnlocked() instead, so the zone keeps its unlocked look while one of its
    // level buttons blocks the click.
    if (CMenuButtonBase::IsLocked())
        return true;
    // A click on one of its level buttons never starts the zone itself.
    return std::any_of(m_Levels.begin(), m_Levels.end(),
                       [](const CLevelButton* l) { return l->GetHoverTime() > 0.0f; });
}

void CZoneButton::UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                              CWideString& tooltip)
{
    // A reference to the shared pointer, so the assignments below change it for every zone. The
    // first zone to gain hover holds it until its hover time falls under 0.001; until then the
    // others are updated with hover disallowed, which keeps two zones from showing their levels at
    // once.
    CZoneButton*& hovered = m_Context.m_HoveredZone;
    CMenuButtonBase::UpdateHover(dt, input, allowHover && (!hovered || hovered == this), maxHoverTime, tooltip);
    if (!hovered && m_HoverTime > 0.0f)
        hovered = this;
    else if (hovered == this && m_HoverTime < 0.001f)
        hovered = nullptr;
}

void CZoneButton::Draw(IBlobRenderer& renderer, const ControlInputState&, float alpha)
{
    const float cx = m_Centre[0], cy = m_Centre[1];
    const float u = m_UnlockTimer;
    const float h = HoverAmount();
    const bool unlocked = IsUnlocked();
    const float bw = static_cast<float>(m_BaseWidth), bh = static_cast<float>(m_BaseHeight);

    if (m_State == MBS_OPEN) {
        // An open zone breathes a soft blue glow, brighter while it has just been unlocked.
        const float p = (std::cos(6.0f * m_Clock) + 2.0f) * 0.25f + 1.0f;
        // At rest the factor swings between 0.625 and 0.875 of the base size, and a fresh unlock
        // adds up to 0.75. Only the size pulses; the glow's colour and opacity do not depend on p.
        const float l = (p + std::max(u, 0.0f) * 1.5f) * 0.5f;
        const float glow[4] = {0.6f, 0.6f, 1.0f, 0.3f * alpha};
        AddSprite(renderer, UiTexture(L"whiteblob.tga"), kAlphaBlend, cx, cy, l * bw, l * bh, glow);
    }

    float disc[4];
    if (unlocked && u > 0.0f) {
        // Runs from 0.3 to 1 as the timer runs out. At u = 1 the disc equals the locked one below
        // and at u = 0 the plain unlocked one, so the change has no jump at either end.
        const float c = 0.3f + 0.7f * (1.0f - u);
        disc[0] = 1.0f;
        disc[1] = disc[2] = c;
        disc[3] = 0.5f * alpha + 0.3f * h * (1.0f - u);
    } else if (unlocked) {
        disc[0] = disc[1] = disc[2] = 1.0f;
        disc[3] = 0.5f * alpha + 0.3f * h;
    } else {
        disc[0] = 1.0f;
        disc[1] = disc[2] = 0.3f;
        disc[3] = 0.5f * alpha;
    }
    // Each branch has its tint.
    switch (m_Text.IsEmpty() ? L'\0' : m_Text[0]) {
    // The tint is chosen by the first character of the caption and multiplies the state colour, so
    // changing a caption can change the disc. A white disc becomes (1, 0.6, 0.6) here, and a
    // locked one (1, 0.18, 0.18).
    case L'F':
        disc[1] *= 0.6f;
        disc[2] *= 0.6f;
        break;
    case L'A':
        disc[0] *= 0.5f;
        break;
    case L'S':
        disc[0] *= 0.7f;
        disc[2] *= 0.3f;
        break;
    default:
        break;
    }
    ClampColor(disc);
    // The factor goes from 0.6 at rest to 0.69 at full hover scale. This affects the picture only;
    // the clickable rectangle grows separately in UpdateHover.
    const float grow = 0.5f * 1.2f * (unlocked ? m_HoverScale : 1.0f);
    AddSprite(renderer, UiTexture(L"button.tga"), kAlphaBlend, cx, cy, grow * bw, grow * bh, disc);

    // The caption goes from 0.3 at rest to 0.8 at hover amount 1. Locked zones show none, and a
    // newly unlocked one fades its caption in as the timer falls.
    const float f = 0.3f + 0.5f * h;
    if (unlocked && m_Font && !m_Text.IsEmpty())
        DrawCaptionParts(renderer, alpha * f * (u > 0.0f ? 1.0f - u : 1.0f));
    UpdateBanner(alpha);
}

// Needs a font and a non-empty caption, which Draw has checked; the subscript path reads the text
// from its second character on.
void CZoneButton::DrawCaptionParts(IBlobRenderer& renderer, float k) const
{
    const float cx = m_Centre[0], cy = m_Centre[1];
    renderer.SetScreenColor4(0.8f, 0.9f, 1.0f, k);
    m_Font->SetFontColor(m_HighlightColor[0], m_HighlightColor[1], m_HighlightColor[2], m_HighlightColor[3] * k);
    const bool held = g_MenuRolloverLockVar.GetBool() && m_HoverTime > 0.0001f;
    // This flag is global, so it is set just for these calls and cleared at the end; otherwise
    // later text would inherit it. A hovered zone under the rollover lock stands still in
    // UpdateGroup and needs no fractional positions.
    g_TextSubpixel = g_MenuFloatFontsVar.GetBool() && !held;
    if (!m_Subscript.IsEmpty()) {
        const bool small = m_Font == &UiFont(6);
        CTTFont& sub = small ? UiFont(2) : UiFont(6);
        // The first character moves left by o, the rest moves right by o, and the subscript goes
        // into the gap, 10 pixels lower. The larger font gets the wider gap.
        const float o = small ? 13.0f : 17.0f;
        sub.SetFontColor(m_HighlightColor[0], m_HighlightColor[1], m_HighlightColor[2], m_HighlightColor[3] * k);
        renderer.DrawPixelText(*m_Font, m_TextAlign, cx - o, cy, m_Text.CStr(), 1);
        renderer.DrawPixelText(sub, m_TextAlign, cx, cy - 10.0f, m_Subscript.CStr());
        renderer.DrawPixelText(*m_Font, m_TextAlign, cx + o, cy, m_Text.CStr() + 1);
    } else {
        renderer.DrawPixelText(*m_Font, m_TextAlign, cx, cy, m_Text.CStr());
    }
    g_TextSubpixel = false;
}

// Prepares the banner without drawing it. Starting from zero alpha makes DrawBanner skip the zone
// unless it is hovered and has a name, whatever text remains from before.
void CZoneButton::UpdateBanner(float alpha)
{
    MenuBanner& b = m_Banner;
    b.m_Alpha = 0.0f;
    const float h = HoverAmount();
    const bool unlocked = IsUnlocked();
    const float strength = alpha * (unlocked ? 0.3f + 0.5f * h : 0.3f) * h;
    if (!(strength > 0.0f) || m_Tooltip.IsEmpty())
        return;
    // The peak is 0.7, the same number DrawBanner divides by to recover how far the banner has
    // faded in.
    b.m_Alpha = 0.7f * alpha * h;
    struct StateLine {
        float r, g, b;
        const wchar_t* key;
    };
    StateLine line{0.8f, 0.9f, 1.0f, nullptr};
    switch (m_State) {
    case MBS_OPEN:
        line = {0.0f, 1.0f, 0.0f, L"LevelButton_GoForIt"};
        break;
    case MBS_COMPLETED:
    case MBS_MASTERED:
        line = {0.2f, 0.0f, 1.0f, L"LevelButton_Completed"};
        break;
    // The options button has no state to report, so the key stays null, the first line is empty
    // and DrawBanner moves the name to the middle.
    case MBS_OPTIONS:
        break;
    default:
        line = {1.0f, 0.2f, 0.2f, L"LevelButton_Locked"};
        break;
    }
    const float c1[4] = {line.r, line.g, line.b, strength};
    std::copy(c1, c1 + 4, b.m_Line1Color);
    b.m_Line1Text = line.key ? LocalizedText(line.key) : CWideString();
    const float c2[4] = {0.8f, 0.9f, 1.0f, strength};
    // Locked zones show "?" in place of their name.
    std::copy(c2, c2 + 4, b.m_Line2Color);
    // The zone's name goes in as an argument, never as the format.
    if (!unlocked)
        b.m_Line2Text = L"?";
    else if (b.m_LevelNumber >= 1) {
        // The number was left by the Draw of a hovered level button. Using it once and resetting
        // it to -1 means the level must be hovered again in each frame, or the banner falls back
        // to the zone's name alone.
        b.m_Line2Text.Format(L"- %ls %i -", m_Tooltip.CStr(), b.m_LevelNumber);
        b.m_LevelNumber = -1;
    } else {
        b.m_Line2Text.Format(L"- %ls -", m_Tooltip.CStr());
    }
}

// ---- levels ----

float CLevelButton::Visibility() const { return m_Zone ? std::clamp(m_Zone->HoverAmount(), 0.0f, 1.0f) : 0.0f; }

void CLevelButton::UpdateHover(float dt, const ControlInputState& input, bool allowHover, float& maxHoverTime,
                               CWideString& tooltip)
{
    // Level buttons exist on screen only as far as their zone is hovered. Clearing the hover time
    // matters beyond this button: a leftover value would keep CZoneButton::IsLocked true and the
    // zone unclickable.
    if (!(Visibility() > 0.0f)) {
        m_HoverTime = 0.0f;
        m_HoverScale = 1.0f;
        return;
    }
    CMenuButtonBase::UpdateHover(dt, input, allowHover, maxHoverTime, tooltip);
    // For a level m_Home is an offset from the zone, while for a zone it is a place in the view.
    // Adding the zone's centre makes the levels follow its drift.
    for (int i = 0; i < 3; ++i)
        m_Centre[i] = m_Home[i] + m_Zone->m_Centre[i];
}

bool CLevelButton::OnButton(const ControlInputState& input)
{
    // An unseen level button must not take a click meant for whatever else is at that spot.
    if (!(Visibility() > 0.0f))
        return false;
    return CExecRegion::OnButton(input);
}

void CLevelButton::Draw(IBlobRenderer& renderer, const ControlInputState&, float alpha)
{
    const float v = Visibility();
    // Fades with both the page and the zone's hover, and nothing is drawn or reported to the
    // banner below the page's visibility threshold.
    const float a = v * alpha;
    if (a < CControlPage::kInvisible || !m_Zone)
        return;
    float color[4];
    if (IsUnlocked()) {
        const float h = HoverAmount();
        color[0] = color[1] = color[2] = 1.0f;
        color[3] = 0.3f * a + 0.5f * h;
        // Hands the level's number to the zone, whose next UpdateBanner writes it after the name.
        if (h > 0.0f)
            m_Zone->m_Banner.m_LevelNumber = m_LevelNumber;
    } else {
        color[0] = 1.0f;
        color[1] = color[2] = 0.3f;
        color[3] = 0.3f * alpha;
    }
    ClampColor(color);
    AddSprite(renderer, UiTexture(L"button.tga"), kAlphaBlend, m_Zone->m_Centre[0] + m_Home[0],
              m_Zone->m_Centre[1] + m_Home[1], 0.5f * static_cast<float>(m_BaseWidth),
              0.5f * static_cast<float>(m_BaseHeight), color);
}

// ---- the menu ----

CMainMenu::CMainMenu() : m_Noise(NoiseParameters{2, 0.0018f}) {}

// Null when the zone has no button, as with endless zones before the final zones are completed.
// The pointer is good until the next Build, which drops the buttons.
CZoneButton* CMainMenu::FindZoneButton(int zone) const
{
    for (const auto& b : m_ZoneButtons)
        if (b->m_ZoneIndex == zone)
            return b.Get();
    return nullptr;
}

void CMainMenu::Build(const CSmartPtr<CCommandController>& controller, const CGameStats& stats)
{
    // Remembered because the menu is deactivated during the rebuild and must come back active if
    // it was.
    const bool wasActive = IsActive();
    // Cleared before the buttons go, or the shared pointer would refer to a zone that no longer
    // exists and block hover on the new ones.
    m_Context.m_HoveredZone = nullptr;
    RemoveAllControls();
    m_Buttons.clear();
    m_ZoneButtons.clear();
    m_LevelButtons.clear();
    // A clock under 0.1 makes UpdateGroup place zones directly instead of easing them in.
    m_Clock = 0.0f;
    SetActive(false);
    m_Context.m_Active = false;
    SetTooltipsEnabled(false);
    const bool finalZonesDone = stats.AreFinalZonesCompleted();

    GetViewSize(m_ViewWidth, m_ViewHeight);
    const float W = static_cast<float>(m_ViewWidth), H = static_cast<float>(m_ViewHeight);
    m_Page = new CControlPage;
    m_Page->SetShown(false);
    m_Page->SetPosition(0, 0);
    m_Page->SetSize(m_ViewWidth, m_ViewHeight);
    m_Page->SetBackdrop(0.0f, false, 190.0f);
    m_Page->SetFadeSpeed(0.5f);
    AddControl(CSmartPtr<CControlBase>(m_Page));

    // The map keeps its shape on wide and on tall views.
    m_LayoutWidth = W;
    m_LayoutHeight = H;
    // The layout is held between 4:3 and 16:9. A 2560 x 1080 view gets a 1920 x 1080 layout, and a
    // 1000 x 1000 view gets 1000 x 750.
    if (W / H > 16.0f / 9.0f)
        m_LayoutWidth = 16.0f / 9.0f * H;
    else if (W / H < 4.0f / 3.0f)
        m_LayoutHeight = 0.75f * W;
    // Sizes and map distances are measured in this unit. With the shape limited as above it equals
    // the layout height.
    m_Unit = std::min(m_LayoutWidth, m_LayoutHeight);
    m_MenuFont = m_Unit < 800.0f ? &UiFont(6) : &UiFont(7);

    for (const ZoneButtonLayout& layout : kZoneButtons) {
        const bool endless = layout.m_Levels == kReached;
        if (endless && !finalZonesDone)
            continue;
        // Map positions are distances from a point in the real view, not the limited layout, so
        // the map stays centred across a very wide view.
        float cx = 0.5f * W + m_Unit * layout.m_X, cy = 0.42f * H + m_Unit * layout.m_Y;
        // The options button is placed by fractions of the view, apart from the map.
        if (layout.m_Zone == 0) {
            cx = kOptionsButtonX * W;
            cy = kOptionsButtonY * H;
        }
        const int reached = endless ? stats.m_Zones[layout.m_Zone].m_LevelCount : layout.m_Levels;
        // Only the last levels are shown when there are too many. If the limit were 10, 25 reached
        // levels would give buttons 16 to 25, and 4 would give 1 to 4.
        const int first = std::max(1, reached - kMaxShownLevelButtons + 1);
        CreateZoneButton(controller, layout, cx, cy, reached, first);
    }
    // Needs the finished button lists, since it walks them to set states and start unlock timers.
    AssignStates(stats);
    m_Page->Show();
    if (wasActive) {
        Activate();
        m_Context.m_Active = true;
    }
}

void CMainMenu::CreateZoneButton(const CSmartPtr<CCommandController>& controller, const ZoneButtonLayout& layout,
                                 float cx, float cy, int levels, int firstLevel)
{
    const ZoneTierInfo& tier = TierInfo(layout.m_Tier);
    CSmartPtr<CZoneButton> zone(new CZoneButton(controller, m_Context, layout.m_Zone));
    zone->m_IsZone = true;
    // Home is the fixed point the drift is measured from; the centre is where the button is now.
    zone->m_Home[0] = zone->m_Centre[0] = cx;
    zone->m_Home[1] = zone->m_Centre[1] = cy;
    const int size = AtLeastOne(tier.m_ButtonSize * m_Unit);
    zone->SetPosition(static_cast<int>(cx - 0.5f * static_cast<float>(size)),
                      static_cast<int>(cy - 0.5f * static_cast<float>(size)));
    zone->m_BaseWidth = zone->m_BaseHeight = size;
    zone->SetSize(size, size);
    zone->m_GrowFactor = tier.m_GrowFactor;
    zone->SetCommand(layout.m_Command);
    zone->SetFont(m_MenuFont);
    zone->SetTextColor(1, 1, 1, 1);
    zone->SetTextAlign(0);
    zone->SetText(layout.m_Caption, false);
    zone->SetTooltip(layout.m_NameKey, true);
    zone->m_Subscript = layout.m_Subscript ? layout.m_Subscript : L"";
    m_Page->AddControl(CSmartPtr<CControlBase>(zone));
    m_Buttons.push_back(CSmartPtr<CMenuButtonBase>(zone));
    m_ZoneButtons.push_back(zone);
    // A zone with a single level, or none, is started by its own command and gets no level
    // buttons.
    if (levels <= 1)
        return;

    const int shown = levels - firstLevel + 1;
    const int d = AtLeastOne(tier.m_LevelSize * m_Unit);
    for (int i = 0; i < shown; ++i) {
        const int number = firstLevel + i;
        CSmartPtr<CLevelButton> level(new CLevelButton(controller, m_Context, layout.m_Zone));
        CWideString command;
        // The level's command is the zone's command with the number appended, so a command "play"
        // and level 3 give "play 3".
        command.Format(L"%ls %d", layout.m_Command, number);
        level->SetCommand(command.CStr());
        level->SetFont(m_MenuFont);
        level->m_BaseWidth = level->m_BaseHeight = d;
        level->SetSize(d, d);
        float ox = 0, oy = 0;
        LevelOffset(i, shown, tier.m_Spacing, m_LayoutWidth, m_LayoutHeight, ox, oy);
        level->m_Home[0] = ox;
        level->m_Home[1] = oy;
        level->m_Centre[0] = cx + ox;
        level->m_Centre[1] = cy + oy;
        level->SetPosition(static_cast<int>(cx + ox - 0.5f * static_cast<float>(d)),
                           static_cast<int>(cy + oy - 0.5f * static_cast<float>(d)));
        level->m_LevelNumber = number;
        level->m_Zone = zone;
        // The zone keeps a plain pointer; the page and the menu's lists hold the level. Build
        // clears those lists together, so neither side is left using the other.
        zone->m_Levels.push_back(level.Get());
        m_Page->AddControl(CSmartPtr<CControlBase>(level));
        m_Buttons.push_back(CSmartPtr<CMenuButtonBase>(level));
        m_LevelButtons.push_back(level);
    }
}

void CMainMenu::AssignStates(const CGameStats& stats)
{
    for (const auto& zone : m_ZoneButtons) {
        // The zone number indexes the stats directly, so each zone in the layout table needs an
        // entry there.
        const ZoneStats& record = stats.m_Zones[zone->m_ZoneIndex];
        if (zone->m_ZoneIndex == 0)
            zone->m_State = MBS_OPTIONS;
        else if (record.m_Mastered)
            zone->m_State = MBS_MASTERED;
        else if (record.m_Completed)
            zone->m_State = MBS_COMPLETED;
        else if (record.m_Locked)
            zone->m_State = MBS_LOCKED;
        else
            zone->m_State = MBS_OPEN;
        // A running timer on any button makes Update report an unlock animation, which stops hover
        // growth and replaces the zone banners with one announcement.
        if (record.m_NewlyUnlocked)
            zone->m_UnlockTimer = 1.0f;
    }
    for (const auto& level : m_LevelButtons) {
        const ZoneStats& record = stats.m_Zones[level->m_ZoneIndex];
        // Levels of a locked zone keep the state they were constructed with.
        if (record.m_Locked)
            continue;
        const int i = level->m_LevelNumber - 1;
        // Level numbers start at 1 and records at 0. A level with no record yet counts as locked;
        // one with a win counts as completed even if its record says locked.
        const bool known = i >= 0 && i < static_cast<int>(record.m_Levels.size());
        if (known && record.m_Levels[static_cast<size_t>(i)].wins > 0)
            level->m_State = MBS_COMPLETED;
        else if (!known || record.m_Levels[static_cast<size_t>(i)].locked)
            level->m_State = MBS_LOCKED;
        else
            level->m_State = MBS_OPEN;
        level->m_UnlockTimer = 0.0f;
    }
}

void CMainMenu::Update(float dt)
{
    // The context is refreshed before anything reads it. UpdateGroup still sees the animation flag
    // of the previous call, because the flag is worked out after it.
    m_Context.m_Active = IsActive();
    UpdateGroup(dt);
    m_Context.m_NewLevelsAnimating =
        std::any_of(m_Buttons.begin(), m_Buttons.end(),
                    [](const CSmartPtr<CMenuButtonBase>& b) { return b->m_UnlockTimer > 0.0f; });
    if (IsActive())
        ShowSystemCursor();
    CControlSet::Update(dt);
}

void CMainMenu::UpdateGroup(float dt)
{
    m_Clock += dt;
    if (m_Buttons.empty())
        return;
    const float W = static_cast<float>(m_ViewWidth), H = static_cast<float>(m_ViewHeight);
    // The two settings are added to give the farthest shift in pixels for a noise value of 1.
    const float amplitude = g_MenuNoiseOfsVar.GetFloat() + g_MenuNoiseGainVar.GetFloat();
    const bool noise = g_MenuNoiseEnabledVar.GetBool();
    for (const auto& b : m_Buttons) {
        // The options button neither drifts nor is pushed in from the edges.
        if (b->m_ZoneIndex == 0)
            continue;
        // A hovered button holds still so that it can be clicked.
        if (g_MenuRolloverLockVar.GetBool() && b->GetHoverTime() > 0.0001f && IsActive() &&
            !m_Context.m_NewLevelsAnimating)
            continue;
        if (b->m_IsZone) {
            // Sampling at the home position gives zones different paths. The y value is read 9000
            // units further along the third axis, so the two directions do not move in step.
            const float nx = noise ? m_Noise.GetValue(b->m_Home[0], b->m_Home[1], 90.0f * m_Clock) : 0.0f;
            const float ny = noise ? m_Noise.GetValue(b->m_Home[0], b->m_Home[1], 90.0f * (m_Clock + 100.0f)) : 0.0f;
            const float tx = b->m_Home[0] + amplitude * nx, ty = b->m_Home[1] + amplitude * ny;
            if (m_Clock < 0.1f) {
                b->m_Centre[0] = tx;
                b->m_Centre[1] = ty;
            } else {
                // Each call covers a tenth of the remaining distance, whatever dt is: a zone 10
                // pixels off is 9 off after one call and 8.1 after two. This smooths the return
                // when a held zone is released.
                b->m_Centre[0] = 0.9f * b->m_Centre[0] + 0.1f * tx;
                b->m_Centre[1] = 0.9f * b->m_Centre[1] + 0.1f * ty;
            }
        }
        // Ten pixels from every edge at least; on a view too small for that the far edge wins.
        const float w = static_cast<float>(b->GetWidth()), h = static_cast<float>(b->GetHeight());
        const float left = b->m_Centre[0] - 0.5f * w, bottom = b->m_Centre[1] - 0.5f * h;
        const float x = std::min(std::max(left, 10.0f), W - 10.0f - w);
        const float y = std::min(std::max(bottom, 10.0f), H - 10.0f - h);
        b->SetPosition(static_cast<int>(x), static_cast<int>(y));
        // The centre takes the same shift as the rectangle. With the left edge at 4, x becomes 10
        // and the centre moves 6 to the right, so a zone's picture stays on its clickable area.
        b->m_Centre[0] += x - left;
        b->m_Centre[1] += y - bottom;
    }
}

void CMainMenu::Draw(IBlobRenderer& renderer)
{
    renderer.Begin2D();
    if (m_Context.m_NewLevelsAnimating) {
        // While an unlock animation runs, one announcement at full banner strength stands in for
        // all the zones' banners.
        MenuBanner banner;
        banner.m_Alpha = 0.7f;
        std::copy(kBannerLineColor, kBannerLineColor + 4, banner.m_Line2Color);
        banner.m_Line2Text = LocalizedText(L"NewLevelsUnlocked");
        DrawBanner(renderer, banner);
    } else {
        for (const auto& zone : m_ZoneButtons)
            DrawBanner(renderer, zone->m_Banner);
    }
    renderer.End2D();
    // Flushed before the controls draw, so the banners lie beneath the buttons.
    renderer.FlushScreen();
    CControlSet::Draw(renderer);
}

void CMainMenu::DrawBanner(IBlobRenderer& renderer, const MenuBanner& banner) const
{
    if (banner.m_Alpha < CControlPage::kInvisible)
        return;
    const float W = static_cast<float>(m_ViewWidth), H = static_cast<float>(m_ViewHeight);
    // Turns the banner's alpha back into a fraction from 0 to 1, which drives the width of the
    // round banner.
    float e = g_MenuExpandingRolloversVar.GetBool() ? banner.m_Alpha / 0.7f : 1.0f;
    float x0 = 0.0f, x1 = W;
    CTexture* texture = nullptr;
    if (g_MenuRoundRolloversVar.GetBool()) {
        // Squaring makes the round banner open slowly at first. Alpha 0.35 gives e = 0.5, then
        // 0.25, so on a view 1600 wide it spans 600 to 1000. The flat strip always covers the full
        // width.
        e *= e;
        x0 = W * (1.0f - e) / 2.0f;
        x1 = x0 + e * W;
        texture = UiTexture(L"button.tga");
    }
    CBatcher& batcher = renderer.GetScreenBatcher();
    batcher.SetState(texture, kAlphaBlend);
    batcher.SetColor(0.0f, 0.0f, 0.0f, banner.m_Alpha);
    const float y0 = 0.045f * H, y1 = 0.14f * H;
    batcher.AddQuad(x0, y0, x1, y0, x1, y1, x0, y1);
    // The backdrop is flushed before the text is issued, so the lines end up on top of it.
    batcher.FlushCurrent(renderer);
    const bool line1 = !banner.m_Line1Text.IsEmpty();
    if (line1) {
        renderer.SetScreenColor(banner.m_Line1Color);
        CTTFont& font = UiFont(6);
        font.SetFontColor(1.0f, 1.0f, 1.0f, banner.m_Alpha);
        renderer.DrawText(font, kAlignCenter, 0.5f, 0.88f, banner.m_Line1Text.CStr());
    }
    if (!banner.m_Line2Text.IsEmpty()) {
        renderer.SetScreenColor(banner.m_Line2Color);
        CTTFont& font = UiFont(7);
        font.SetFontColor(1.0f, 1.0f, 1.0f, banner.m_Alpha);
        // Without a first line the name moves up to sit between the two usual line positions.
        renderer.DrawText(font, kAlignCenter, 0.5f, line1 ? 0.92f : 0.905f, banner.m_Line2Text.CStr());
    }
}
