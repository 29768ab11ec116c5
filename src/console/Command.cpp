/*
 * Queues command text and runs it line by line, each as a command or else as a setting. AddText
 * and QueueFileText put text into the fixed buffer, or into a waiting queue once file text no
 * longer fits; RefillFromWaiting moves it on only when the buffer is empty, which keeps the order.
 * ExecuteBuffer cuts off the first line and hands it to ExecuteLine, so a command may queue more
 * text while it runs. The run depth tells outside text from text queued by commands and decides
 * when the exec count restarts.
 */
#include "console/Command.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/Tokenizer.h"

#include <algorithm>
#include <cwchar>
#include <strings.h>

namespace {

// exec <file> <scope>: appends a configuration file to the buffer, behind what is queued.
class CExecCommand : public CCommand {
public:
    explicit CExecCommand(CCommandController* controller) : m_Controller(controller) {}
    void Execute(CTokenizer& tokens) override
    {
        if (tokens.GetCount() != 3) {
            PrintUsage();
            return;
        }
        const CWideString& name = tokens.GetToken(1);
        // The scope word is accepted for old files; the look-up order is always the same.
        int hint = tokens.GetToken(2).Compare(L"user", false) == 0 ? 1 : 0;
        CTextFile file;
        if (!file.OpenRead(name.CStr(), hint)) {
            // A file that is there but cannot be read (a named pipe, no permission) did not run.
            if (FileExists(name.CStr(), false))
                m_Controller->MarkFileIncomplete(name.CStr());
            LogPrint(L"exec: couldn't find %ls", name.CStr());
            return;
        }
        if (!m_Controller->CountExec()) {
            m_Controller->MarkFileIncomplete(name.CStr());
            LogError(L"exec %ls refused: more than %i files executed at once (a file that runs itself, or files that "
                     L"run each other?)",
                     name.CStr(), CCommandController::kMaxExecsPerRun);
            return;
        }
        // Nothing of the file runs here: in a line such as exec a.cfg user;toggle b the toggle
        // runs first, because it is already in the buffer.
        m_Controller->QueueFileText(file.GetText(), name.CStr());
    }

private:
    // A plain pointer, since the controller's registry holds this command; a counted one would
    // form a cycle and the controller would never be freed.
    CCommandController* m_Controller;
};

// toggle <setting> ...: flips each setting between 0 and 1.
class CToggleCommand : public CCommand {
public:
    void Execute(CTokenizer& tokens) override
    {
        if (tokens.GetCount() < 2) {
            PrintUsage();
            return;
        }
        CConsoleVarList& list = GetConsoleVarList();
        for (int i = 1; i < tokens.GetCount(); ++i) {
            CConsoleVar* v = list.FindVar(tokens.GetToken(i).CStr());
            // Unknown names are skipped without a message, as are read-only settings while the
            // list is locked.
            if (!v || (list.IsLocked() && (v->GetFlags() & kConsoleVarReadOnly)))
                continue;
            v->Toggle(true);
        }
    }
};

// wait: the rest of the buffer runs at the next frame.
class CWaitCommand : public CCommand {
public:
    explicit CWaitCommand(CCommandController* controller) : m_Controller(controller) {}
    void Execute(CTokenizer&) override { m_Controller->SetWait(); }

private:
    CCommandController* m_Controller;
};

ICommandTap* g_CommandTap = nullptr;

} // namespace

void SetCommandTap(ICommandTap* tap) { g_CommandTap = tap; }

ICommandTap* GetCommandTap() { return g_CommandTap; }

// ---- CCommand ----

void CCommand::PrintUsage() const
{
    // The usage is plain text, never a format: a "%" in it must not read arguments.
    if (m_Usage)
        LogPrint(L"%ls", m_Usage);
}

// ---- CConsoleCommand ----

CConsoleCommand::CConsoleCommand(const wchar_t* name, const CSmartPtr<CCommand>& command, const wchar_t* usage,
                                 uint32_t flags)
    : CConsoleObject(name, usage, flags), m_Command(command), m_NameText(name)
{
    m_Name = m_NameText.CStr();
}

// ---- CCommandController ----

CCommandController::CCommandController()
{
    RegisterCommand(L"exec", CSmartPtr<CCommand>(new CExecCommand(this)));
    RegisterCommand(L"toggle", CSmartPtr<CCommand>(new CToggleCommand));
    RegisterCommand(L"wait", CSmartPtr<CCommand>(new CWaitCommand(this)));
}

CCommandController::~CCommandController()
{
    while (m_Head) {
        CConsoleCommand* next = m_Head->m_Next;
        delete m_Head;
        m_Head = next;
    }
}

bool CCommandController::RegisterCommand(const wchar_t* name, const CSmartPtr<CCommand>& command,
                                         const wchar_t* usage, uint32_t flags)
{
    if (!name || !name[0])
        return false;
    // Commands and settings share one set of names: ExecuteLine looks for a command first, so a
    // setting of the same name could not be reached from command text.
    if (GetConsoleVarList().FindVar(name) || FindCommand(name))
        return false;
    auto* entry = new CConsoleCommand(name, command, usage, flags);
    entry->m_Next = m_Head;
    m_Head = entry;
    return true;
}

CConsoleCommand* CCommandController::FindCommand(const wchar_t* name) const
{
    if (!name)
        return nullptr;
    for (CConsoleCommand* c = m_Head; c; c = c->m_Next)
        if (wcscasecmp(c->GetName(), name) == 0)
            return c;
    return nullptr;
}

bool CCommandController::AddText(const wchar_t* text, int length)
{
    if (!text)
        return true;
    if (length < 0)
        length = static_cast<int>(std::wcslen(text));
    if (length == 0)
        return true;
    // Only text from outside a run is shown to the tap; what a running command adds is not.
    ICommandTap* tap = m_RunDepth == 0 ? g_CommandTap : nullptr;
    if (tap && !tap->AdmitOutsideText(text, length))
        return true; // kept out on purpose: for the sender it went where text goes
    // Behind waiting file text the same room is allowed as in the buffer itself.
    const int used = m_Waiting.empty() ? m_TextLength : m_TextLength + m_WaitingLooseLength;
    // Waiting file text is not counted, only loose text is: with 30000 characters in the buffer
    // and 2000 loose ones waiting, 768 more fit.
    if (length > kCommandBufferSize - used) {
        LogError(L"Command buffer overflow; %i chars discarded.", length);
        return false;
    }
    if (!m_Waiting.empty()) {
        m_Waiting.push_back({std::wstring(text, static_cast<size_t>(length)), std::wstring()});
        m_WaitingLooseLength += length;
    } else {
        std::wmemcpy(m_Text + m_TextLength, text, length);
        m_TextLength += length;
    }
    if (tap)
        tap->OnOutsideText(text, length);
    return true;
}

void CCommandController::QueueFileText(const CWideString& text, const wchar_t* fileName)
{
    if (text.IsEmpty())
        return;
    std::wstring whole(text.CStr(), static_cast<size_t>(text.Length()));
    // The file's last line may lack its newline; it must not run into what is queued next.
    if (whole.back() != L'\n')
        whole += L'\n';
    if (m_Waiting.empty() && static_cast<int>(whole.size()) <= GetFreeSpace()) {
        AddText(whole.c_str(), static_cast<int>(whole.size()));
        return;
    }
    m_Waiting.push_back({std::move(whole), fileName ? fileName : L""});
}

void CCommandController::SkipOverlongLine(WaitingText& waiting)
{
    const std::wstring& t = waiting.m_Text;
    size_t end = t.find(L'\n', waiting.m_Offset);
    if (end == std::wstring::npos)
        end = t.size();
    LogError(L"%ls, line %i: a line of %i characters is longer than the command buffer (%i); skipped",
             waiting.m_FileName.c_str(), waiting.m_Line, static_cast<int>(end - waiting.m_Offset), kCommandBufferSize);
    MarkFileIncomplete(waiting.m_FileName.c_str());
    waiting.m_Offset = end < t.size() ? end + 1 : end;
    ++waiting.m_Line;
}

bool CCommandController::RefillFromWaiting()
{
    while (m_TextLength == 0 && !m_Waiting.empty()) {
        WaitingText& w = m_Waiting.front();
        const size_t left = w.m_Text.size() - w.m_Offset;
        size_t take = left;
        if (left > static_cast<size_t>(kCommandBufferSize)) {
            // As many whole lines as fit.
            size_t lastNewline = w.m_Text.rfind(L'\n', w.m_Offset + kCommandBufferSize - 1);
            // The search starts at the last character that would fit. With offset 0 and the last
            // newline at 32700, 32701 characters are taken; a newline before the offset belongs to
            // text already moved, so it counts as none and gives 0.
            take = lastNewline == std::wstring::npos || lastNewline < w.m_Offset ? 0 : lastNewline + 1 - w.m_Offset;
        }
        if (take == 0) {
            SkipOverlongLine(w);
        } else {
            const wchar_t* from = w.m_Text.data() + w.m_Offset;
            std::wmemcpy(m_Text, from, take);
            m_TextLength = static_cast<int>(take);
            w.m_Line += static_cast<int>(std::count(from, from + take, L'\n'));
            w.m_Offset += take;
        }
        if (w.m_Offset >= w.m_Text.size()) {
            // Loose text is never longer than the buffer, as AddText sees to it, so it moves in
            // one step and its full size comes off the count here.
            if (w.m_FileName.empty())
                m_WaitingLooseLength -= static_cast<int>(w.m_Text.size());
            m_Waiting.pop_front();
        }
    }
    return m_TextLength > 0;
}

bool CCommandController::CountExec()
{
    if (m_RunDepth == 0)
        return true;
    // The 64th call in a run still passes and the 65th is refused. An exec line executed outside a
    // run has already returned above, uncounted.
    return ++m_ExecsThisRun <= kMaxExecsPerRun;
}

void CCommandController::ExecuteBuffer()
{
    // A command may drop the game's handle to this controller (shutdown); keep it alive until
    // the run is over. A controller nobody holds is left alone.
    CSmartPtr<CCommandController> self(GetRefCount() > 0 ? this : nullptr);
    // Only the outermost run resets the count; a nested one, or one started by ExecuteAll, goes on
    // counting, so files that run each other still reach the limit.
    if (m_RunDepth == 0)
        m_ExecsThisRun = 0;
    ++m_RunDepth;
    while (m_TextLength >= 1 || RefillFromWaiting()) {
        bool inQuotes = false;
        int end = 0;
        // A semicolon inside quotes does not split, but a newline ends the line even there. For
        // toggle a;wait and a newline, end is 8 and 9 characters are consumed, leaving 5.
        for (; end < m_TextLength; ++end) {
            wchar_t c = m_Text[end];
            if (c == L'"')
                inQuotes = !inQuotes;
            else if (c == L'\n' || (c == L';' && !inQuotes))
                break;
        }
        CWideString line(m_Text, end);
        int consumed = end < m_TextLength ? end + 1 : end;
        // The line must be gone before it runs: a command that adds text writes at m_TextLength,
        // and a nested run would otherwise find the same line again.
        m_TextLength -= consumed;
        if (m_TextLength > 0)
            std::wmemmove(m_Text, m_Text + consumed, m_TextLength);

        ExecuteLine(line.CStr());

        // A wait is honoured after the line that asked for it, so each call uses up some text
        // first and the loop in ExecuteAll moves on.
        if (m_Wait) {
            m_Wait = false;
            break;
        }
    }
    --m_RunDepth;
}

void CCommandController::ExecuteAll()
{
    CSmartPtr<CCommandController> self(GetRefCount() > 0 ? this : nullptr);
    if (m_RunDepth == 0)
        m_ExecsThisRun = 0;
    // Holding the depth above zero here keeps ExecuteBuffer from resetting the exec count after
    // each wait.
    ++m_RunDepth;
    while (HasQueuedText())
        ExecuteBuffer();
    --m_RunDepth;
}

void CCommandController::ExecuteLine(const wchar_t* line)
{
    CTokenizer tokens;
    tokens.Tokenize(line);
    if (tokens.GetCount() == 0)
        return;
    // Unlike the check in AddText, this one also covers lines that commands and files queued.
    if (g_CommandTap && !g_CommandTap->AdmitLine(tokens))
        return;
    CConsoleCommand* entry = FindCommand(tokens.GetToken(0).CStr());
    if (entry) {
        if (entry->m_Command) {
            // Held for the call, so that the command outlives anything it does to the registry.
            CSmartPtr<CCommand> command(entry->m_Command);
            // Set each time because one command object may be registered under several names, each
            // with its own usage text.
            command->m_Usage = entry->GetUsage();
            command->Execute(tokens);
        }
        return;
    }
    if (!GetConsoleVarList().ExecuteVarLine(tokens))
        LogPrint(L"Unknown command \"%ls\"", tokens.GetToken(0).CStr());
}

CSmartPtr<CCommandController>& GetCommandController()
{
    static CSmartPtr<CCommandController> s_Controller;
    return s_Controller;
}
