#pragma once
#include "game/GameInterfaces.h"
#include "progress/Achievements.h"

class CGame;
class IBlobRenderer;

// The achievements as the game uses them: the records with their texts, earning, and the
// notification that slides in from the top right when one is earned. A click on it opens the
// achievements screen.
class CGameAchievements : public IAchievements {
public:
    explicit CGameAchievements(CGame& game);

    void Register() override;
    void Unlock(int index) override { m_DB.UnlockAchievement(index); }
    bool IsEarned(int index) const override { return m_DB.IsAchievementEarned(index); }
    void UpdateNotifications(float dt) override { m_DB.UpdateNotifications(dt); }
    bool OnNotificationPress() override;
    void OnNotificationHover(bool pointerInView) override;

    void DrawNotification(IBlobRenderer& renderer) const;
    const CAchievementDB& DB() const { return m_DB; }
    CAchievementDB& DB() { return m_DB; }

private:
    bool IsScreenOpen() const;
    bool PointerOnNotification() const;

    CGame& m_Game;
    CAchievementDB m_DB;
};
