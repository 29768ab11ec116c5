/*
 * Turns the fixed definitions into records with looked-up texts, marks them earned in the game
 * statistics and times their announcements one by one. Records have to be registered first,
 * because UnlockAchievement ignores an index that has none. An unlock saves the statistics and
 * queues the index; UpdateNotifications later takes it from the queue and starts a countdown, from
 * which the fade, the position and the pointer test all follow.
 */
#include "progress/Achievements.h"

#include "console/Localization.h"
#include "console/Settings.h"
#include "progress/GameStats.h"

#include <algorithm>
#include <cmath>

static_assert(kAchievementDefCount == kAchievementCount, "one definition per statistics byte");

CWideString AchievementKey(int index, const wchar_t* suffix)
{
    if (index < 0 || index >= kAchievementDefCount)
        return CWideString();
    return CWideString(kAchievementDefs[index].m_Id) + suffix;
}

bool CAchievementDB::RegisterAchievement(const CWideString& id, const CWideString& name, const CWideString& description,
                                         const CWideString& completeText, int index, const wchar_t* lockedIcon,
                                         const wchar_t* unlockedIcon)
{
    if (FindAchievement(index))
        return false;
    CSmartPtr<CAchievement> record(new CAchievement);
    record->m_Id = id;
    record->m_Name = name;
    record->m_Description = description;
    record->m_CompleteText = completeText;
    record->m_Index = index;
    record->m_LockedIcon = lockedIcon;
    record->m_UnlockedIcon = unlockedIcon;
    m_Achievements.push_back(record);
    return true;
}

// Calling this again adds nothing, since the indices are already taken: the texts stay in the
// language of the first call.
void CAchievementDB::RegisterAll()
{
    for (int i = 0; i < kAchievementDefCount; ++i) {
        const AchievementDef& def = kAchievementDefs[i];
        // Each look-up is copied at once: a missing key comes back in a shared buffer.
        const CWideString name = Localize(AchievementKey(i, L"_Name").CStr());
        const CWideString description = Localize(AchievementKey(i, L"_Desc").CStr());
        const CWideString complete = Localize(AchievementKey(i, L"_Complete").CStr());
        RegisterAchievement(def.m_Id, name, description, complete, i, def.m_LockedIcon, def.m_UnlockedIcon);
    }
}

CSmartPtr<CAchievementDB::CAchievement> CAchievementDB::FindAchievement(int index) const
{
    for (const auto& record : m_Achievements)
        if (record->m_Index == index)
            return record;
    return CSmartPtr<CAchievement>();
}

const CAchievementDB::CAchievement* CAchievementDB::GetAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return m_Achievements[static_cast<size_t>(position)].Get();
}

bool CAchievementDB::IsEarned(const CAchievement& record) const
{
    return record.m_Index >= 0 && record.m_Index < kAchievementCount && m_Stats.m_Achievements[record.m_Index] != 0;
}

bool CAchievementDB::IsAchievementEarned(int index) const
{
    CSmartPtr<CAchievement> record = FindAchievement(index);
    return record && IsEarned(*record);
}

void CAchievementDB::UnlockAchievement(int index)
{
    CSmartPtr<CAchievement> record = FindAchievement(index);
    if (!record || IsEarned(*record))
        return;
    m_Stats.SetAchievementFlag(index, 1);
    m_Stats.SaveStats();
    m_Pending.push_back(index);
}

void CAchievementDB::UpdateNotifications(float dt)
{
    m_TimeLeft -= dt;
    // At exactly 0 the announcement still stands; the next positive dt ends it and starts a
    // waiting one in the same call. The overshoot is dropped, so the new one gets its full time.
    if (m_TimeLeft >= 0.0f)
        return;
    m_TimeLeft = 0.0f;
    m_Current = -1;
    if (m_Pending.empty())
        return;
    m_Current = m_Pending.back();
    m_Pending.pop_back();
    m_TimeLeft = g_AchievementNotifyTimeVar.GetFloat() + 2.0f * g_AchievementFadeTimeVar.GetFloat();
}

float CAchievementDB::FadeFactor(float timeLeft)
{
    const float n = g_AchievementNotifyTimeVar.GetFloat();
    const float f = g_AchievementFadeTimeVar.GetFloat();
    const float c = std::clamp(timeLeft, 0.0f, n + 2.0f * f);
    // The time runs down, so the fade in lies above n + f and the fade out below f. With n = 3 and
    // f = 0.5, 3.75 left gives 1 - 0.25 / 0.5 = 0.5, and 0.25 left gives 0.5 too. With f = 0
    // neither branch divides.
    if (c < f)
        return c / f;
    if (c > n + f)
        return 1.0f - (c - n - f) / f;
    return 1.0f;
}

CAchievementDB::NotificationPlace CAchievementDB::GetNotificationPlace(int viewWidth, int viewHeight) const
{
    NotificationPlace place;
    place.m_Alpha = FadeFactor(m_TimeLeft);
    place.m_X = std::max(viewWidth - 520, 0);
    if (g_AchievementAnimateNotifyVar.GetBool()) {
        const float k = place.m_Alpha;
        // At k = 0 the panel sits just above the view; k = 0.5 lowers it by 25 pixels and k = 1 by
        // 100.
        place.m_Y = viewHeight - static_cast<int>(std::lround(100.0f * k * k));
    } else {
        place.m_Y = 40;
    }
    return place;
}

bool CAchievementDB::NotificationHit(int pointerX, int pointerY, int viewWidth, int viewHeight, bool screenOpen) const
{
    if (m_Current < 0 || screenOpen)
        return false;
    const NotificationPlace place = GetNotificationPlace(viewWidth, viewHeight);
    // The place is measured upward, so the pointer is flipped: in a view 720 high, a pointer at 50
    // becomes 670 and hits a panel spanning 620 to 680.
    const int up = viewHeight - pointerY;
    return place.m_Y <= up && up <= place.m_Y + kPanelHeight && place.m_X <= pointerX &&
           pointerX <= place.m_X + kNotificationWidth;
}
