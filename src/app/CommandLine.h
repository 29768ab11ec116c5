#pragma once
#include "core/InstallDirectory.h"
#include "core/Tokenizer.h"

// The process arguments joined into one line and split like command text.
class CommandLine {
public:
    // Builds the line from argv, the home directory from the environment's HOME and the
    // installation directory from where the running executable lies.
    void Parse(int argc, char** argv);

    const CTokenizer& GetTokens() const { return m_Tokens; }
    // The line after the first token (for the start-up log line).
    const CWideString& GetRest() const { return m_Tokens.GetRest(); }
    // The index of a token 1..n-1 equal to the option, ignoring case; -1 when absent.
    int FindOption(const wchar_t* name) const { return m_Tokens.FindToken(name, true); }
    bool HasOption(const wchar_t* name) const { return FindOption(name) >= 0; }

    // ".Tarvo" under HOME (or under the current directory when HOME is unset or empty),
    // ending in "/". HOME's bytes are kept as they are, whatever their encoding (kConvertPath).
    const CWideString& GetHomeDirectory() const { return m_HomeDirectory; }
    // True when HOME was unset or empty.
    bool IsHomeFallback() const { return m_HomeFallback; }
    // The folder of the game's shipped files (see FindInstallDirectory), ending in "/".
    const CWideString& GetInstallDirectory() const { return m_Install.m_Path; }
    EInstallLookup GetInstallLookup() const { return m_Install.m_Found; }

private:
    CTokenizer m_Tokens;
    CWideString m_HomeDirectory;
    bool m_HomeFallback = false;
    InstallDirectory m_Install{CWideString(L"./"), EInstallLookup::kWorkingFolder};
};

CommandLine& GetCommandLine();
