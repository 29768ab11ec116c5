/*
 * Works out which personal bests a won level beat and words the result for the player.
 * CompareWithBests keeps the old bests next to the new values, so DescribeBestsNews can build its
 * lines from that one object.
 */
#include "game/BestsNews.h"

#include "console/Localization.h"

BestsNews CompareWithBests(const LevelBests& before, float time, float massSpent)
{
    BestsNews news;
    news.m_Before = before;
    news.m_Time = time;
    news.m_MassSpent = massSpent;
    // An equal time is no new best, and without an earlier time the flag stays false.
    news.m_BeatTime = before.HasTime() && time < before.m_Time;
    news.m_BeatMassSpent = before.HasMassSpent() && massSpent < before.m_MassSpent;
    return news;
}

namespace {

CWideString NewsLine(const wchar_t* key, const CWideString& now, const CWideString& before)
{
    CWideString text = Localize(key);
    text.AppendChar(L' ');
    text.Append(now);
    text.Append(L" (");
    text.Append(Localize(L"Bests_Before"));
    text.AppendChar(L' ');
    text.Append(before);
    text.AppendChar(L')');
    return text;
}

} // namespace

std::vector<CWideString> DescribeBestsNews(const BestsNews& news)
{
    std::vector<CWideString> lines;
    if (news.m_BeatTime)
        lines.push_back(NewsLine(L"Bests_NewTime", FormatBestTime(news.m_Time), FormatBestTime(news.m_Before.m_Time)));
    if (news.m_BeatMassSpent)
        lines.push_back(NewsLine(L"Bests_NewMassSpent", FormatMassSpent(news.m_MassSpent),
                                 FormatMassSpent(news.m_Before.m_MassSpent)));
    return lines;
}

CWideString FormatBestTime(float seconds)
{
    CWideString text;
    // The range test is negated so that NaN, which fails both comparisons, also gives the dash.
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
    // A fraction of 0.032 becomes "3.2 %"; the doubled sign prints a single one.
    text.Format(L"%.1f %%", 100.0 * static_cast<double>(fraction));
    return text;
}
