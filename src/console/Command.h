#pragma once
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "console/ConsoleVar.h"
#include "core/RefCount.h"
#include "core/WideString.h"

class CTokenizer;
class CCommandController;
class CConsole;

// What watches the command text that reaches the game from outside a run of the buffer (key
// bindings, menus, the headless runner's script): the replays record it, and a replay being
// played keeps everything but its own text out and runs only the lines a level's play uses.
// Every operation lets everything through here.
class ICommandTap {
public:
    virtual ~ICommandTap() = default;
    // Text from outside a run, about to be queued; false keeps it out.
    virtual bool AdmitOutsideText(const wchar_t* /*text*/, int /*length*/) { return true; }
    // The same text, once queued.
    virtual void OnOutsideText(const wchar_t* /*text*/, int /*length*/) {}
    // A line about to run (token 0 is its command); false skips it.
    virtual bool AdmitLine(const CTokenizer& /*tokens*/) { return true; }
};

// The process-wide tap (null: none). The caller keeps ownership.
void SetCommandTap(ICommandTap* tap);
ICommandTap* GetCommandTap();

// Something command text can run by name. Token 0 of the line is the command's own name.
class CCommand : public CRefCountBase {
public:
    virtual void Execute(CTokenizer& tokens) = 0;
    void PrintUsage() const;

    // Set by the registry just before every execution.
    const wchar_t* m_Usage = nullptr;
};

// The registry entry of a command. It keeps its own copy of the name.
class CConsoleCommand : public CConsoleObject {
public:
    CConsoleCommand(const wchar_t* name, const CSmartPtr<CCommand>& command, const wchar_t* usage, uint32_t flags);

    CSmartPtr<CCommand> m_Command;
    CConsoleCommand* m_Next = nullptr;

private:
    CWideString m_NameText;
};

// Every command the game knows, and the one buffer of command text that key bindings, menus and
// configuration files append to. The buffer runs line by line once per frame.
class CCommandController : public CRefCountBase {
public:
    static constexpr int kCommandBufferSize = 32768;
    // "exec" calls allowed in one run of the buffer: a file that runs itself, or a cycle of files,
    // stops here instead of hanging the game.
    static constexpr int kMaxExecsPerRun = 64;

    CCommandController();
    ~CCommandController() override;

    // False (silently) when the name is taken by a command or a setting.
    bool RegisterCommand(const wchar_t* name, const CSmartPtr<CCommand>& command, const wchar_t* usage = nullptr,
                         uint32_t flags = 0);
    CConsoleCommand* FindCommand(const wchar_t* name) const;

    // Appends the whole text or, when it does not fit, nothing (logged). A negative length means
    // up to the terminator. While file text waits for room (below) the text goes behind it, so
    // that everything runs in the order it was queued.
    bool AddText(const wchar_t* text, int length = -1);
    // Queues a file's text behind everything queued, whatever its size: what does not fit waits
    // here and moves into the buffer at line ends whenever the buffer has run empty. A single
    // line longer than the whole buffer is refused with the file and line named, and the file
    // is then remembered as not run whole.
    void QueueFileText(const CWideString& text, const wchar_t* fileName);
    // Runs lines until a "wait" or until nothing is queued.
    void ExecuteBuffer();
    // Runs until nothing is queued, past every "wait"; one run as far as the "exec" limit goes.
    void ExecuteAll();
    void ExecuteLine(const wchar_t* line);

    int GetTextLength() const { return m_TextLength; }
    int GetFreeSpace() const { return kCommandBufferSize - m_TextLength; }
    CWideString GetText() const { return CWideString(m_Text, m_TextLength); }
    bool HasQueuedText() const { return m_TextLength > 0 || !m_Waiting.empty(); }
    // True while the buffer runs (text queued now comes from the commands themselves).
    bool IsRunning() const { return m_RunDepth > 0; }
    void SetWait() { m_Wait = true; }
    // Counts an "exec"; false once this run of the buffer has had too many.
    bool CountExec();

    // The files that could not be run whole (a line refused, an unreadable file, too many
    // "exec"s) since the list was last cleared.
    void MarkFileIncomplete(const wchar_t* fileName) { m_IncompleteFiles.insert(fileName); }
    bool WasFileIncomplete(const wchar_t* fileName) const { return m_IncompleteFiles.count(fileName) > 0; }
    void ClearIncompleteFiles() { m_IncompleteFiles.clear(); }

private:
    // Text waiting for room in the buffer: a file's (named) or other text queued behind it.
    struct WaitingText {
        std::wstring m_Text;
        std::wstring m_FileName; // empty for text that is not from a file
        size_t m_Offset = 0;     // what has moved into the buffer already
        int m_Line = 1;          // the file's line number at m_Offset
    };
    // Moves whole lines of waiting text into the empty buffer; false when there is none.
    bool RefillFromWaiting();
    void SkipOverlongLine(WaitingText& waiting);

    CConsoleCommand* m_Head = nullptr;
    wchar_t m_Text[kCommandBufferSize];
    int m_TextLength = 0;
    std::deque<WaitingText> m_Waiting;
    int m_WaitingLooseLength = 0; // the part of m_Waiting that is not file text
    bool m_Wait = false;
    int m_RunDepth = 0;
    int m_ExecsThisRun = 0;
    std::set<std::wstring> m_IncompleteFiles;
};

// The game's controller and console; both start empty and are made at start-up.
CSmartPtr<CCommandController>& GetCommandController();
CSmartPtr<CConsole>& GetConsole();
