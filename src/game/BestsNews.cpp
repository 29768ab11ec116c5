#include "game/BestsNews.h"

#include "console/Localization.h"

BestsNews CompareWithBests(const LevelBests& before, float time, float massSpent)
{
    BestsNews news;
    news.m_Before = before;
    news.m_Time = time;
    news.m_MassSpent = massSpent;
    news.m_BeatTime = before.HasTime() && time < before.m_Time;
    news.m_BeatMassSpent = before.HasMassSpent() && massSpent < before.m_MassSpent;
    return news;
}

namespace {

void AppendLine(CWideString& text, const wchar_t* key, const CWideString& now, const CWideString& before)
{
    if (!text.IsEmpty())
        text.AppendChar(L'\n');
    text.Append(Localize(key));
    text.AppendChar(L' ');
    text.Append(now);
    text.Append(L" (");
    text.Append(Localize(L"Bests_Before"));
    text.AppendChar(L' ');
    text.Append(before);
    text.AppendChar(L')');
}

} // namespace

CWideString DescribeBestsNews(const BestsNews& news)
{
    CWideString text;
    if (news.m_BeatTime)
        AppendLine(text, L"Bests_NewTime", FormatBestTime(news.m_Time), FormatBestTime(news.m_Before.m_Time));
    if (news.m_BeatMassSpent)
        AppendLine(text, L"Bests_NewMassSpent", FormatMassSpent(news.m_MassSpent),
                   FormatMassSpent(news.m_Before.m_MassSpent));
    return text;
}

CWideString FormatBestTime(float seconds)
{
    CWideString text;
    if (!(seconds >= 0.0f && seconds < kNoBestValue))
        return CWideString(L"-");
    text.Format(L"%.1f s", static_cast<double>(seconds));
    return text;
}

CWideString FormatMassSpent(float fraction)
{
    CWideString text;
    if (!(fraction >= 0.0f && fraction < kNoBestValue))
        return CWideString(L"-");
    text.Format(L"%.1f %%", 100.0 * static_cast<double>(fraction));
    return text;
}
