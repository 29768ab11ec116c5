/*
 * Turns the program's arguments into tokens and settles the home and install directories.
 */
#include "app/CommandLine.h"

#include "core/File.h"

#include <cstdlib>
#include <string>

void CommandLine::Parse(int argc, char** argv)
{
    // The arguments "a" and "b c" become the line "a b c", so the tokenizer decides where tokens
    // end.
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line += ' ';
        line += argv[i] ? argv[i] : "";
    }
    CWideString wide = NarrowToWideString(line, kConvertUser);
    m_Tokens.Tokenize(wide.CStr());

    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, or the path would become "/.Tarvo" at the root.
    m_HomeFallback = !home || !*home;
    if (!m_HomeFallback)
        m_HomeDirectory = PathFromNative(home) + L"/.Tarvo";
    else
        m_HomeDirectory = CWideString(L"./.Tarvo");
    wchar_t last = m_HomeDirectory.LastChar();
    if (last != L'/' && last != L'\\')
        m_HomeDirectory.AppendChar(L'/');
    m_Install = FindInstallDirectory(RunningExecutablePath());
}

CommandLine& GetCommandLine()
{
    static CommandLine s_CommandLine;
    return s_CommandLine;
}
