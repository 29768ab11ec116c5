#pragma once
#include "ui/Controls.h"

class CAchievementDB;

// All eleven achievements at once at fixed places of the view: the main ones above a thin line,
// the four master achievements below it, hidden until the main game is complete. It only draws:
// it has no rectangle of its own and takes no input.
struct AchievementLayoutRow {
    int m_Index;
    float m_X, m_Y; // the panel's centre x and its row's height, as fractions of the view
    bool m_HiddenUntilComplete;
};

inline constexpr AchievementLayoutRow kAchievementLayout[] = {
    {0, 0.5f, 0.91f, false},  {1, 0.25f, 0.8f, false},  {10, 0.75f, 0.8f, false}, {2, 0.5f, 0.67f, false},
    {3, 0.25f, 0.57f, false}, {4, 0.75f, 0.57f, false}, {5, 0.5f, 0.45f, false},  {6, 0.5f, 0.32f, true},
    {7, 0.25f, 0.22f, true},  {8, 0.75f, 0.22f, true},  {9, 0.5f, 0.12f, true},
};

// Where a row's panel lies on a view of w x h pixels (bottom left).
struct PanelPlace {
    int m_X, m_Y;
};
PanelPlace AchievementPanelPlace(const AchievementLayoutRow& row, int w, int h);

class CAchievementsScreen : public CControlBase {
public:
    explicit CAchievementsScreen(const CAchievementDB& db) : m_DB(db) {}
    void Draw(IBlobRenderer& renderer, const ControlInputState& input, float alpha) override;
    // The height of the line between the main and the master achievements; 0 or less: none.
    static int SeparatorY(int w, int h);

private:
    const CAchievementDB& m_DB;
};
