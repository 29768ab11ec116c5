#pragma once

class CAchievementDB;
class IBlobRenderer;

// The one drawing of an achievement, shared by the notification and the achievements screen:
// a dark box of half the view's width (480 pixels at most) and 60 pixels high with the icon,
// the name, the description or completion text and the locked or unlocked status. A hidden
// achievement shows only its name, a question mark and a line saying it is hidden. A position
// outside the registered records draws nothing.
void DrawAchievementPanel(IBlobRenderer& renderer, const CAchievementDB& db, int position, bool popup, bool hidden,
                          int x, int y, float alpha);

// The panel's width on a view of this width.
int AchievementPanelWidth(int viewWidth);
