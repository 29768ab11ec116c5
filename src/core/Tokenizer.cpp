/*
 * Cuts command text into a fixed array of tokens and also keeps the raw text that follows the
 * first one. Tokenize drives a cursor through the text and NextToken moves it, setting it to null
 * when nothing more can be read. Each Tokenize call replaces the previous result.
 */
#include "core/Tokenizer.h"

#include "core/Log.h"

#include <cwchar>
#include <strings.h>

namespace {

// Reads one token at *pos and advances *pos; *pos becomes null at the end of the text.
CWideString NextToken(const wchar_t*& pos)
{
    if (!pos)
        return CWideString();
    const wchar_t* p = pos;
    for (;;) {
        while (*p >= 1 && *p <= 32)
            ++p;
        if (*p == 0) {
            pos = nullptr;
            return CWideString();
        }
        if (p[0] == L'/' && p[1] == L'/') {
            while (*p && *p != L'\n')
                ++p;
            continue;
        }
        break;
    }

    const wchar_t* start;
    const wchar_t* end;
    if (*p == L'"') {
        start = ++p;
        while (*p && *p != L'"')
            ++p;
        end = p;
        if (*p == L'"')
            ++p;
    } else {
        start = p;
        // Quotes and slashes inside an unquoted token are ordinary characters, so a//b is one
        // token.
        while (*p > 32 || *p < 0)
            ++p;
        end = p;
    }
    pos = p;

    long length = end - start;
    // The cursor has already moved past the token, and the empty string still takes a slot, so
    // later tokens keep their indexes.
    if (length >= CTokenizer::kMaxTokenLength) {
        LogWarning(L"Token exceeded %i chars, discarded.", CTokenizer::kMaxTokenLength);
        return CWideString();
    }
    return CWideString(start, static_cast<int>(length));
}

} // namespace

void CTokenizer::Tokenize(const wchar_t* line)
{
    m_Count = 0;
    m_Rest.Clear();
    if (!line)
        return;
    const wchar_t* pos = line;
    for (;;) {
        while (*pos >= 1 && *pos <= 32 && *pos != L'\n')
            ++pos;
        if (*pos == 0 || *pos == L'\n')
            break;
        // Taken before the second token is read, so quotes are still in place; only trailing white
        // space is trimmed.
        if (m_Count == 1) {
            int n = static_cast<int>(std::wcslen(pos));
            while (n > 0 && pos[n - 1] >= 0 && pos[n - 1] <= 32)
                --n;
            m_Rest.Assign(pos, n);
        }
        CWideString token = NextToken(pos);
        // A null cursor separates the end of the text from a quoted empty token, which is stored.
        if (!pos)
            break;
        if (m_Count < kMaxTokens)
            m_Tokens[m_Count++] = std::move(token);
    }
}

const CWideString& CTokenizer::GetToken(int i) const
{
    static const CWideString s_Empty;
    if (i < 0 || i >= m_Count)
        return s_Empty;
    return m_Tokens[i];
}

int CTokenizer::FindToken(const wchar_t* text, bool ignoreCase) const
{
    if (!text)
        return -1;
    // Starts after the command name, so 0 is never returned.
    for (int i = 1; i < m_Count; ++i)
        if (m_Tokens[i].Compare(text, !ignoreCase) == 0)
            return i;
    return -1;
}
