#pragma once
#include "core/WideString.h"

// A failure that may come back every frame (a missing stream is retried at every refill): the
// first time it is logged, then only counted, and the count is logged once the failure stops
// (another message, a success, or the owner going away).
class CRepeatedLog {
public:
    enum ELevel { kPrint, kWarning };

    CRepeatedLog() = default;
    CRepeatedLog(const CRepeatedLog&) = delete;
    CRepeatedLog& operator=(const CRepeatedLog&) = delete;
    ~CRepeatedLog() { Flush(); }

    void Report(ELevel level, const CWideString& line);
    // Logs how often the last line came back, if it did, and forgets it.
    void Flush();
    int GetRepeats() const { return m_Repeats; }

private:
    CWideString m_Line;
    ELevel m_Level = kPrint;
    int m_Repeats = 0;
    bool m_Active = false;
};
