/*
 * Turns the layout table's fractions into pixel places, draws a panel at each and adds a thin
 * separator. The separator's height is computed from the same places, so it follows the panels
 * when the view changes size.
 */
#include "ui/AchievementsScreen.h"

#include "game/WinBookkeeping.h"
#include "progress/Achievements.h"
#include "render/BlobRenderer.h"
#include "ui/AchievementPanel.h"

#include <cmath>

PanelPlace AchievementPanelPlace(const AchievementLayoutRow& row, int w, int h)
{
    const int width = AchievementPanelWidth(w);
    // The 30 is half a panel's height. On a view of 1000 x 600 the panel is 480 wide, and the row
    // at 0.25, 0.8 lands at x = 250 - 240 = 10 and y = 480 - 30 = 450.
    return {static_cast<int>(std::lround(row.m_X * static_cast<float>(w) - static_cast<float>(width / 2))),
            static_cast<int>(std::lround(static_cast<float>(h) * row.m_Y - 30.0f))};
}

int CAchievementsScreen::SeparatorY(int w, int h)
{
    int gameBottom = 0, masterTop = 0;
    for (const AchievementLayoutRow& row : kAchievementLayout) {
        if (row.m_Index == kAchCompleteGame)
            gameBottom = AchievementPanelPlace(row, w, h).m_Y;
        if (row.m_Index == kAchMasterAmbientBranch)
            masterTop = AchievementPanelPlace(row, w, h).m_Y + CAchievementDB::kPanelHeight;
    }
    // Halfway between the lower edge of one panel and the upper edge of the other, with y growing
    // upwards: 240 and 222 give 231.
    return (gameBottom + masterTop) / 2;
}

void CAchievementsScreen::Draw(IBlobRenderer& renderer, const ControlInputState&, float alpha)
{
    int w = 1, h = 1;
    CControlSet::GetViewSize(w, h);
    const bool gameComplete = m_DB.IsAchievementEarned(kAchCompleteGame);
    for (const AchievementLayoutRow& row : kAchievementLayout) {
        if (row.m_Index < 0)
            continue;
        const PanelPlace place = AchievementPanelPlace(row, w, h);
        DrawAchievementPanel(renderer, m_DB, row.m_Index, false, row.m_HiddenUntilComplete && !gameComplete, place.m_X,
                             place.m_Y, alpha);
    }
    const int m = SeparatorY(w, h);
    if (m <= 0)
        return;
    const float fm = static_cast<float>(m), fw = static_cast<float>(w);
    renderer.Begin2D();
    renderer.SetLineWidth(1.0f);
    renderer.DisableLineSmooth();
    renderer.SetColor4(0.8f, 0.9f, 1.0f, 0.3f * alpha);
    renderer.DrawLine(250.0f, fm, fw - 250.0f, fm);
    // The shadow of the line, one pixel to the right and below.
    renderer.SetColor4(0.0f, 0.0f, 0.0f, 0.6f * alpha);
    renderer.DrawLine(251.0f, fm - 1.0f, fw - 249.0f, fm - 1.0f);
    renderer.End2D();
}
