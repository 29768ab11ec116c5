#pragma once
#include "core/RefCount.h"
#include "core/WideString.h"

class CTextFile;

// Receives every logged line once it is attached (the console's text buffer).
class ILogListener : public CRefCountBase {
public:
    virtual void Print(const wchar_t* text) = 0;
};

// The one log of the process: every line goes to "Tarvo.log" in the user's directory, to
// standard error (as UTF-8 bytes; the stream is never made wide-oriented) and to the attached
// listener. Lines logged while none is attached are kept and handed over when one attaches.
// The file is opened only once the user's directory is set: lines logged before that (while
// the command line is read) are held and written to it then, so the log never lands in the
// working folder.
class CLog {
public:
    static constexpr int kBufferSize = 4096;
    // The pending text kept for a listener that is not attached yet is bounded; the oldest
    // lines go first.
    static constexpr int kMaxPending = 1 << 18;

    CLog();
    ~CLog();

    // Names the log file; it opens now when the user's directory is set, else at the first
    // line logged after it is.
    void Open(const wchar_t* name);
    void Close();
    void WriteLine(const wchar_t* text);
    void AttachConsole(const CSmartPtr<ILogListener>& console);
    bool HasFile() const { return m_File != nullptr; }
    const CWideString& GetPending() const { return m_Pending; }

private:
    void OpenFile();
    void WriteBanner(const wchar_t* what);

    CTextFile* m_File = nullptr;
    CWideString m_FileName;
    bool m_FileTried = false;
    CSmartPtr<ILogListener> m_Console;
    CWideString m_Pending;
    CWideString m_HeldForFile;
};

// The process-wide log, created (and its file opened) on first use.
CLog& GetLog();
// Closes the log with its banner; the next log call opens it again.
void DestroyLog();

int LogError(const wchar_t* format, ...);
int LogWarning(const wchar_t* format, ...);
int LogPrint(const wchar_t* format, ...);
