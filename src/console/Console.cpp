/*
 * Keeps printed text in a ring of fixed-width rows, where new lines overwrite the oldest. Print
 * places characters at the current column and calls LineFeed before the first one of a row; RowOf
 * turns the running line number into a row. Line and column last between calls, so a line may
 * arrive in pieces.
 */
#include "console/Console.h"

#include "console/Command.h"
#include "console/Settings.h"

#include <cwchar>

CConsole::CConsole(const CSmartPtr<CCommandController>& controller, bool open) : m_Controller(controller), m_Open(open)
{
    std::wmemset(m_Text, L' ', kTextSize);
    std::wmemset(m_Input, 0, kInputSize);
    m_Input[0] = L']';
}

int CConsole::RowOf(int line)
{
    int row = line % kLineCount;
    return row < 0 ? row + kLineCount : row;
}

void CConsole::LineFeed()
{
    m_Column = 0;
    if (m_DisplayLine == m_CurrentLine)
        ++m_DisplayLine;
    ++m_CurrentLine;
    std::wmemset(m_Text + RowOf(m_CurrentLine) * m_LineWidth, L' ', m_LineWidth);
}

void CConsole::Print(const wchar_t* text)
{
    if (!text)
        return;
    for (const wchar_t* p = text; *p; ++p) {
        wchar_t c = *p;
        if (m_CarriageReturn) {
            --m_CurrentLine;
            m_CarriageReturn = false;
        }
        if (m_Column == 0) {
            LineFeed();
            if (m_CurrentLine >= 0) {
                int slot = m_CurrentLine % kNotifyLines;
                m_NotifyTime[slot] = g_ConsoleNotifyTimeVar.GetFloat();
                m_NotifyAlpha[slot] = 255;
            }
        }
        if (c == L'\n') {
            m_Column = 0;
        } else if (c == L'\r') {
            m_Column = 0;
            m_CarriageReturn = true;
        } else {
            m_Text[RowOf(m_CurrentLine) * m_LineWidth + m_Column] = c;
            if (++m_Column >= m_LineWidth)
                m_Column = 0;
        }
    }
}

CWideString CConsole::GetRow(int row) const
{
    if (row < 0 || row >= kLineCount)
        return CWideString();
    return CWideString(m_Text + row * m_LineWidth, m_LineWidth);
}

CSmartPtr<CConsole>& GetConsole()
{
    static CSmartPtr<CConsole> s_Console;
    return s_Console;
}
