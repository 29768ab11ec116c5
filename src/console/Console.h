#pragma once
#include "core/Log.h"
#include "core/RefCount.h"
#include "core/WideString.h"

class CCommandController;

// Earlier input lines of the console. The game has no typed input, so it stays empty.
class CConsoleHistory {
public:
    virtual ~CConsoleHistory() = default;
    int GetCount() const { return 0; }
};

// The console: the scroll-back text that the log prints into, 273 lines of 120 characters in a
// ring. Nothing draws it; it keeps the last screens of log text for a view that may come.
class CConsole : public ILogListener {
public:
    static constexpr int kLineWidth = 120;
    static constexpr int kLineCount = 273;
    static constexpr int kTextSize = 32768;
    static constexpr int kInputSize = 256;
    static constexpr int kNotifyLines = 5;

    CConsole(const CSmartPtr<CCommandController>& controller, bool open);

    void Print(const wchar_t* text) override;
    void LineFeed();

    // The row of the ring that holds an absolute line number.
    static int RowOf(int line);
    // The 120 characters of a row (0 .. 272).
    CWideString GetRow(int row) const;
    int GetCurrentLine() const { return m_CurrentLine; }
    int GetDisplayLine() const { return m_DisplayLine; }
    int GetColumn() const { return m_Column; }
    const wchar_t* GetInput() const { return m_Input; }
    float GetNotifyTime(int slot) const { return m_NotifyTime[slot]; }
    int GetNotifyAlpha(int slot) const { return m_NotifyAlpha[slot]; }
    const CSmartPtr<CCommandController>& GetController() const { return m_Controller; }
    bool IsOpen() const { return m_Open; }

private:
    CConsoleHistory m_History;
    CSmartPtr<CCommandController> m_Controller;
    int m_Column = 0;
    int m_LineWidth = kLineWidth;
    int m_LineCount = kLineCount;
    int m_CurrentLine = kLineCount - 1;
    int m_DisplayLine = kLineCount - 1;
    wchar_t m_Text[kTextSize];
    wchar_t m_Input[kInputSize];
    int m_InputCursor = 1;
    bool m_Open;
    float m_NotifyTime[kNotifyLines] = {};
    int m_NotifyAlpha[kNotifyLines] = {};
    // A carriage return makes the next line feed rewrite the same line, also across prints.
    bool m_CarriageReturn = false;
};
