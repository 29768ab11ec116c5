/*
 * Paints one achievement record as a box, from back to front: backdrop, icon, frame, status, name
 * and text. The position is resolved to a record first; whether it is earned, hidden or a popup
 * then picks the icon, fonts, wording and heights. Filled rectangles are flushed as soon as they
 * are made, so that the lines and texts that follow lie over them.
 */
#include "ui/AchievementPanel.h"

#include "progress/Achievements.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"
#include "render/Font.h"
#include "ui/Controls.h"
#include "ui/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFrame[3] = {0.8f, 0.9f, 1.0f};

void Quad(IBlobRenderer& renderer, CTexture* texture, BlendPair blend, float x0, float y0, float x1, float y1,
          const float rgba[4])
{
    CBatcher& batcher = renderer.GetWorldBatcher();
    batcher.SetState(texture, blend);
    batcher.SetColorV(rgba);
    batcher.AddQuad(x0, y0, x1, y0, x1, y1, x0, y1);
    batcher.FlushCurrent(renderer);
}

} // namespace

// Half the view in whole pixels, so 801 gives 400; from twice kNotificationWidth on, the width
// stays at that constant.
int AchievementPanelWidth(int viewWidth) { return std::min(viewWidth / 2, CAchievementDB::kNotificationWidth); }

void DrawAchievementPanel(IBlobRenderer& renderer, const CAchievementDB& db, int position, bool popup, bool hidden,
                          int x, int y, float alpha)
{
    // Looked up before Begin2D, so the early return leaves no 2D section open.
    const CAchievementDB::CAchievement* record = db.GetAt(position);
    if (!record)
        return;
    int viewWidth = 1, viewHeight = 1;
    CControlSet::GetViewSize(viewWidth, viewHeight);
    const int width = AchievementPanelWidth(viewWidth);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(width);
    const float height = static_cast<float>(CAchievementDB::kPanelHeight);
    const bool earned = db.IsEarned(*record);

    renderer.Begin2D();
    const float g = popup && db.IsHovered() ? 0.2f : 0.0f;
    const float back[4] = {g, g, g, 0.8f * alpha};
    Quad(renderer, nullptr, kAlphaBlend, fx, fy, fx + fw, fy + height, back);

    // Comes after the backdrop on purpose: at alpha 1 a locked panel keeps its backdrop at 0.8,
    // while the icon drops to 0.5 and the frame to 0.3.
    if (!earned)
        alpha *= 0.5f;
    const wchar_t* icon = hidden ? kHiddenAchievementIcon : earned ? record->m_UnlockedIcon : record->m_LockedIcon;
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    // Without a texture the icon is left out and the rest is still drawn.
    if (CTexture* texture = UiTexture(icon))
        Quad(renderer, texture, kAdditiveBlend, fx + 11.0f, fy + 7.0f, fx + 59.0f, fy + 55.0f, white);

    const float a = 0.6f * alpha;
    renderer.SetLineWidth(1.0f);
    renderer.DisableLineSmooth();
    renderer.SetColor4(0.0f, 0.0f, 0.0f, a);
    // A black copy one pixel to the right and below acts as the frame's shadow, so it must be
    // drawn before the light one.
    renderer.DrawRectOutline(fx + 1.0f, fy - 1.0f, fw, height);
    renderer.SetColor4(kFrame[0], kFrame[1], kFrame[2], a);
    renderer.DrawRectOutline(fx, fy, fw, height);
    renderer.DrawLine(fx + 70.0f, fy + 39.0f, fx + fw - 6.0f, fy + 39.0f);

    CTTFont& status = UiFont(earned ? 1 : hidden ? 7 : 2);
    CTTFont& description = UiFont(1);
    CTTFont& name = UiFont(2);
    status.SetFontColor(1.0f, 1.0f, 1.0f, alpha);
    description.SetFontColor(1.0f, 1.0f, 1.0f, alpha);

    // An earned achievement on the screen shows no status text; its icon and completion text have
    // to tell it.
    if (popup || !earned) {
        CWideString text = hidden ? CWideString(L"?")
                                  : LocalizedText(earned ? L"Menu_AchievementUnlocked" : L"Menu_AchievementLocked");
        float sx = fx + 70.0f, sy = fy + 50.0f;
        if (earned) {
            renderer.SetScreenColor4(kFrame[0], kFrame[1], kFrame[2], a);
        } else {
            renderer.SetScreenColor4(1.0f, 0.1f, 0.1f, alpha);
            const float measured = static_cast<float>(status.MeasureWidth(text.CStr()));
            // Centres the text on the icon, whose middle is 35 pixels from the left edge, and
            // rounds to a whole pixel. With fx = 100 and a width of 41, 114.5 becomes 115 and sx
            // is 116, or 118 for the question mark.
            sx = std::round(fx + 35.0f - measured / 2.0f) + 1.0f + (hidden ? 2.0f : 0.0f);
            sy = fy + 31.0f;
        }
        renderer.DrawPixelText(status, kAlignLeft, sx, sy, text.CStr());
    }

    renderer.SetScreenColor4(1.0f, 1.0f, 1.0f, alpha);
    // In a popup the unlocked status takes the height of 50 above the dividing line at 39, so the
    // name moves below the line to 29.
    renderer.DrawPixelText(name, kAlignRight, fx + fw - 6.0f, fy + (popup ? 29.0f : 50.0f), record->m_Name.CStr());

    const CWideString line = hidden ? LocalizedText(L"HiddenAchievement")
                                    : CollapsePercents(earned ? record->m_CompleteText : record->m_Description);
    renderer.SetScreenColor4(kFrame[0], kFrame[1], kFrame[2], a);
    renderer.DrawPixelText(description, kAlignRight, fx + fw - 6.0f, fy + (popup ? 14.0f : 21.0f), line.CStr());
    renderer.End2D();
}
