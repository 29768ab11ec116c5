#pragma once
#include <cstdint>

#include "console/ConsoleVar.h"
#include "core/RefCount.h"
#include "core/WideString.h"

class CTokenizer;
class CCommandController;
class CConsole;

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
    // up to the terminator.
    bool AddText(const wchar_t* text, int length = -1);
    void ExecuteBuffer();
    void ExecuteLine(const wchar_t* line);

    int GetTextLength() const { return m_TextLength; }
    int GetFreeSpace() const { return kCommandBufferSize - m_TextLength; }
    CWideString GetText() const { return CWideString(m_Text, m_TextLength); }
    void SetWait() { m_Wait = true; }
    // Counts an "exec"; false once this run of the buffer has had too many.
    bool CountExec();

private:
    CConsoleCommand* m_Head = nullptr;
    wchar_t m_Text[kCommandBufferSize];
    int m_TextLength = 0;
    bool m_Wait = false;
    int m_RunDepth = 0;
    int m_ExecsThisRun = 0;
};

// The game's controller and console; both start empty and are made at start-up.
CSmartPtr<CCommandController>& GetCommandController();
CSmartPtr<CConsole>& GetConsole();
