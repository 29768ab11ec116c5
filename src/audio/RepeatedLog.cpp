/*
 * Logs a line once and counts its repeats: three equal reports give the line, then "repeated 2
 * more times" at the flush.
 */
#include "audio/RepeatedLog.h"

#include "core/Log.h"

void CRepeatedLog::Report(ELevel level, const CWideString& line)
{
    if (m_Active && m_Line == line) {
        ++m_Repeats;
        return;
    }
    // Must come before m_Line and m_Level change, since the count belongs to the old line.
    Flush();
    m_Line = line;
    m_Level = level;
    m_Active = true;
    if (level == kWarning)
        LogWarning(L"%ls", line.CStr());
    else
        LogPrint(L"%ls", line.CStr());
}

void CRepeatedLog::Flush()
{
    if (m_Active && m_Repeats > 0) {
        if (m_Level == kWarning)
            LogWarning(L"%ls (repeated %d more times)", m_Line.CStr(), m_Repeats);
        else
            LogPrint(L"%ls (repeated %d more times)", m_Line.CStr(), m_Repeats);
    }
    m_Active = false;
    m_Repeats = 0;
    m_Line.Clear();
}
