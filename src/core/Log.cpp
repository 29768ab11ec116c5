/*
 * Formats messages and fans each finished line out to the log file, standard error and the console
 * listener. The LogError family goes through LogV to WriteLine, which also opens the file late.
 * Two separate texts hold back lines: m_HeldForFile until the file can open, m_Pending until a
 * listener attaches. Opening and closing log their own banners through WriteLine, so the order of
 * state changes matters.
 */
#include "core/Log.h"

#include "core/Clock.h"
#include "core/File.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

CLog* g_Log = nullptr;

// Appends a line to text kept for later, dropping the oldest lines (at a line boundary) once it
// grows past the bound.
void AppendBounded(CWideString& kept, const CWideString& line)
{
    kept.Append(line);
    if (kept.Length() <= CLog::kMaxPending)
        return;
    const wchar_t* s = kept.CStr();
    // Cutting to about half the bound, not just below it, keeps the trimming from running again on
    // every further line. At 262200 characters the search for a line start begins at 131128.
    int cut = kept.Length() - CLog::kMaxPending / 2;
    while (cut < kept.Length() && s[cut - 1] != L'\n')
        ++cut;
    // s points into kept itself, so the tail is copied out before kept is overwritten.
    kept.Assign(CWideString(s + cut));
}

int LogV(const wchar_t* prefix, const wchar_t* format, va_list args)
{
    if (!format)
        return 0;
    wchar_t buffer[CLog::kBufferSize];
    size_t p = std::wcslen(prefix);
    std::wmemcpy(buffer, prefix, p);
    // The result leaves out the prefix: LogError(L"x=%d", 5) logs "ERR: x=5" and returns 3.
    int n = std::vswprintf(buffer + p, CLog::kBufferSize - p, format, args);
    if (n <= 0)
        return 0; // failed, too long or empty: nothing at all is logged
    GetLog().WriteLine(buffer);
    return n;
}

} // namespace

CLog::CLog() = default;

CLog::~CLog() { Close(); }

void CLog::Open(const wchar_t* name)
{
    Close();
    m_FileName = name;
    m_FileTried = false;
    if (IsUserDirectorySet())
        OpenFile();
}

void CLog::OpenFile()
{
    // m_File is still null while OpenAppend runs, so a failure logged there would otherwise enter
    // OpenFile again from WriteLine.
    m_FileTried = true; // before anything is logged from here
    auto* file = new CTextFile(kTextUtf8);
    if (!file->OpenAppend(m_FileName.CStr())) {
        delete file;
        m_HeldForFile.Clear();
        return;
    }
    file->SetAutoFlush(true);
    m_File = file;
    WriteLine(std::wstring(100, L'-').c_str());
    WriteBanner(L"opened");
    if (!m_HeldForFile.IsEmpty()) {
        // Written straight to the file, because these lines already reached standard error and the
        // listener or m_Pending.
        m_File->WriteText(m_HeldForFile.CStr(), m_HeldForFile.Length());
        m_HeldForFile.Clear();
    }
}

void CLog::WriteBanner(const wchar_t* what)
{
    CWideString line;
    line.Format(L"Log %ls on %ls", what, WallClockText().CStr());
    WriteLine(line.CStr());
}

void CLog::Close()
{
    if (!m_File)
        return;
    // The banner needs m_File still set to reach the file. m_FileTried stays true, so later lines
    // don't reopen it until Open is called.
    WriteBanner(L"closed");
    WriteLine(std::wstring(100, L'-').c_str());
    m_File->Close();
    delete m_File;
    m_File = nullptr;
}

void CLog::WriteLine(const wchar_t* text)
{
    if (!text)
        return;
    CWideString line(text);
    if (line.LastChar() != L'\n')
        line.AppendChar(L'\n');
    if (!m_File && !m_FileTried && !m_FileName.IsEmpty()) {
        if (IsUserDirectorySet())
            OpenFile();
        else
            AppendBounded(m_HeldForFile, line);
    }
    if (m_File)
        m_File->WriteText(line.CStr(), line.Length());
    std::string bytes = line.ToUtf8();
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    if (m_Console) {
        m_Console->Print(line.CStr());
    } else {
        AppendBounded(m_Pending, line);
    }
}

void CLog::AttachConsole(const CSmartPtr<ILogListener>& console)
{
    m_Console = console;
    if (m_Console && !m_Pending.IsEmpty()) {
        CWideString pending(m_Pending);
        // Emptied before Print, so attaching again from inside it can't deliver the same text
        // twice.
        m_Pending.Clear();
        m_Console->Print(pending.CStr());
    }
}

CLog& GetLog()
{
    if (!g_Log) {
        // Assigned before Open, so a message logged during opening finds this object instead of
        // creating another.
        g_Log = new CLog();
        g_Log->Open(L"Tarvo.log");
    }
    return *g_Log;
}

void DestroyLog()
{
    delete g_Log;
    g_Log = nullptr;
}

int LogError(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = LogV(L"ERR: ", format, args);
    va_end(args);
    return n;
}

int LogWarning(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = LogV(L"WARNING: ", format, args);
    va_end(args);
    return n;
}

int LogPrint(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = LogV(L"", format, args);
    va_end(args);
    return n;
}
