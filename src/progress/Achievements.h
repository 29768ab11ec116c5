#pragma once
#include <vector>

#include "core/RefCount.h"
#include "core/WideString.h"

class CGameStats;

// The eleven achievements: their fixed definitions, the records with the texts of the player's
// language, earning (a byte of the statistics, so it survives restarts) and the announcement
// queue of the notification that slides in when one is earned. Drawing is the interface's.
struct AchievementDef {
    const wchar_t* m_Id;
    const wchar_t* m_UnlockedIcon; // under "Textures/"
    const wchar_t* m_LockedIcon;
};

inline constexpr int kAchievementDefCount = 11;
inline constexpr AchievementDef kAchievementDefs[kAchievementDefCount] = {
    {L"TA_CompleteTutorial", L"learn1.tga", L"learn1_g.tga"},
    {L"TA_CompleteAll2Zones", L"voyager.tga", L"voyager_g.tga"},
    {L"TA_CompleteAmbientBranch", L"ambient_complete.tga", L"ambient_complete_g.tga"},
    {L"TA_CompleteForceBranch", L"force_complete.tga", L"force_complete_g.tga"},
    {L"TA_CompleteSmartBranch", L"smart_complete.tga", L"smart_complete_g.tga"},
    {L"TA_CompleteGame", L"learn2.tga", L"learn2_g.tga"},
    {L"TA_MasterAmbientBranch", L"ambient_master.tga", L"ambient_master_g.tga"},
    {L"TA_MasterForceBranch", L"force_master.tga", L"force_master_g.tga"},
    {L"TA_MasterSmartBranch", L"smart_master.tga", L"smart_master_g.tga"},
    {L"TA_DeepMaster", L"learn3.tga", L"learn3_g.tga"},
    {L"TA_CollapseSystem", L"sun.tga", L"sun_g.tga"},
};
inline constexpr const wchar_t* kHiddenAchievementIcon = L"unknown_g.tga";

// The localization keys of a definition: its identifier followed by "_Name", "_Desc" or
// "_Complete".
CWideString AchievementKey(int index, const wchar_t* suffix);

class CAchievementDB {
public:
    class CAchievement : public CRefCountBase {
    public:
        CWideString m_Id;
        CWideString m_Name, m_Description, m_CompleteText; // already in the player's language
        int m_Index = -1;
        const wchar_t* m_LockedIcon = nullptr;
        const wchar_t* m_UnlockedIcon = nullptr;
    };

    // Where the notification stands and how visible it is, for a view of the given size.
    struct NotificationPlace {
        int m_X = 0, m_Y = 0; // bottom left, pixels from the bottom left of the view
        float m_Alpha = 0.0f;
    };
    static constexpr int kNotificationWidth = 480; // clickable width, whatever the drawn width
    static constexpr int kPanelHeight = 60;

    explicit CAchievementDB(CGameStats& stats) : m_Stats(stats) {}
    virtual ~CAchievementDB() = default;

    // False, changing nothing, when the index is already registered.
    bool RegisterAchievement(const CWideString& id, const CWideString& name, const CWideString& description,
                             const CWideString& completeText, int index, const wchar_t* lockedIcon,
                             const wchar_t* unlockedIcon);
    // The eleven definitions in index order, with their texts looked up now.
    void RegisterAll();
    CSmartPtr<CAchievement> FindAchievement(int index) const;
    // The record at a position of the registration order, or null outside it.
    const CAchievement* GetAt(int position) const;
    int GetCount() const { return static_cast<int>(m_Achievements.size()); }
    bool IsEarned(const CAchievement& record) const;
    bool IsAchievementEarned(int index) const;
    // Earns a registered achievement not yet earned: its statistics byte is set and saved, and it
    // joins the announcements. Anything else does nothing, so each is announced once.
    void UnlockAchievement(int index);

    // Announcements run one after another; the last earned is announced first.
    void UpdateNotifications(float dt);
    // The index being announced, -1 when none.
    int GetCurrent() const { return m_Current; }
    float GetTimeLeft() const { return m_TimeLeft; }
    const std::vector<int>& GetPending() const { return m_Pending; }
    // 0..1: fading in at the start of an announcement, out at its end.
    static float FadeFactor(float timeLeft);
    NotificationPlace GetNotificationPlace(int viewWidth, int viewHeight) const;
    // The pointer (pixels, y downward from the top) is over the showing notification; never
    // while the achievements screen is up.
    bool NotificationHit(int pointerX, int pointerY, int viewWidth, int viewHeight, bool screenOpen) const;
    void SetHover(bool hover) { m_Hover = hover; }
    bool IsHovered() const { return m_Hover; }

private:
    CGameStats& m_Stats;
    std::vector<CSmartPtr<CAchievement>> m_Achievements;
    std::vector<int> m_Pending;
    int m_Current = -1;
    float m_TimeLeft = 0.0f;
    bool m_Hover = false;
};
