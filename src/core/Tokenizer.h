#pragma once
#include "core/WideString.h"

// Splits one line of command text into tokens: white space separates, double quotes group,
// "//" outside a token starts a comment. This is the grammar of every command line,
// configuration file, key binding and program argument.
class CTokenizer {
public:
    static constexpr int kMaxTokens = 80;
    static constexpr int kMaxTokenLength = 1152;

    void Tokenize(const wchar_t* line);
    int GetCount() const { return m_Count; }
    const CWideString& GetToken(int i) const;
    const CWideString& GetRest() const { return m_Rest; }
    int FindToken(const wchar_t* text, bool ignoreCase) const;

private:
    int m_Count = 0;
    CWideString m_Tokens[kMaxTokens];
    CWideString m_Rest;
};
