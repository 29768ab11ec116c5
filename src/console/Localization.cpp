/*
 * Keeps the game's texts in one table by key and fills it by running a language file as console
 * commands. InitLocalization has to come first: it registers "loc" and settles the language.
 * LoadLocalization then runs the file, each "loc" line reaches SetLocalizedText through
 * CLocCommand, and Localize reads the result. The table, the language and the count of stored
 * texts are shared without a lock, so use them from one thread.
 */
#include "console/Localization.h"

#include "console/Command.h"
#include "console/Settings.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Tokenizer.h"

#include <cstdlib>
#include <cwchar>
#include <map>
#include <strings.h>

namespace {

// Keys that Compare finds equal share one entry, so a later text replaces the earlier one.
struct CaseInsensitiveLess {
    bool operator()(const CWideString& a, const CWideString& b) const { return a.Compare(b, false) < 0; }
};

using CLocStringTable = std::map<CWideString, CWideString, CaseInsensitiveLess>;

CLocStringTable& Table()
{
    static CLocStringTable s_Table;
    return s_Table;
}

CWideString& Language()
{
    static CWideString s_Language;
    return s_Language;
}

constexpr int kNotFoundSize = 256;
wchar_t g_NotFound[kNotFoundSize];

// Counts the texts stored while a language file runs, to tell an empty file from a real one.
int g_StoredCount = 0;

// loc <key> <text>
class CLocCommand : public CCommand {
public:
    void Execute(CTokenizer& tokens) override
    {
        // The command's own name is token 0, so a text of several words has to arrive as one
        // token.
        if (tokens.GetCount() != 3) {
            PrintUsage();
            return;
        }
        SetLocalizedText(tokens.GetToken(1).CStr(), tokens.GetToken(2).CStr());
    }
};

bool IsUsableLanguage(const CWideString& language)
{
    if (language.IsEmpty())
        return false;
    for (int i = 0; i < language.Length(); ++i) {
        wchar_t c = language[i];
        // It becomes part of a file name: no directories, no control characters.
        if (c == L'/' || c == L'\\' || c < 32)
            return false;
    }
    return true;
}

} // namespace

const wchar_t* Localize(const wchar_t* key)
{
    if (key) {
        auto it = Table().find(CWideString(key));
        if (it != Table().end())
            return it->second.CStr();
    }
    // "<?" key "?>", the key cut short if it would not fit.
    const wchar_t* shown = key ? key : L"null_key";
    int n = static_cast<int>(std::wcslen(shown));
    // Five places go to the marks and the final zero, which leaves 251 for the key: it then fills
    // 2 to 252, "?" and ">" take 253 and 254, and the zero 255.
    if (n > kNotFoundSize - 5)
        n = kNotFoundSize - 5;
    g_NotFound[0] = L'<';
    g_NotFound[1] = L'?';
    std::wmemcpy(g_NotFound + 2, shown, n);
    g_NotFound[2 + n] = L'?';
    g_NotFound[3 + n] = L'>';
    g_NotFound[4 + n] = 0;
    return g_NotFound;
}

void SetLocalizedText(const wchar_t* key, const wchar_t* text)
{
    if (!key || !key[0] || !text || !text[0])
        return;
    CWideString value;
    for (const wchar_t* p = text; *p; ++p) {
        // Reading p[1] stays inside the text, since at worst it is the final zero. Only a
        // backslash followed by n is turned into a line break; any other backslash is kept.
        if (p[0] == L'\\' && p[1] == L'n') {
            value.AppendChar(L'\n');
            ++p;
        } else {
            value.AppendChar(*p);
        }
    }
    Table()[CWideString(key)] = value;
    // Counts replacements too, which the table's size would not show, so a file that only repeats
    // known keys still counts as holding texts.
    ++g_StoredCount;
}

int GetLocalizedTextCount() { return static_cast<int>(Table().size()); }

void ClearLocalizedTexts() { Table().clear(); }

const CWideString& GetLanguage() { return Language(); }

CWideString LanguageFromLangVariable(const char* value)
{
    if (!value || !value[0])
        return CWideString(L"en");
    CWideString language = NarrowToWideString(value, kConvertUser);
    // "de_DE.UTF-8" stops at index 2 and gives "de"; "_DE" stops at 0 and becomes empty, which the
    // check below turns into English.
    for (int i = 0; i < language.Length(); ++i) {
        if (language[i] == L'.' || language[i] == L'_') {
            language = CWideString(language.CStr(), i);
            break;
        }
    }
    if (language.IsEmpty())
        return CWideString(L"en");
    return language;
}

void InitLocalization()
{
    Table().clear();
    CSmartPtr<CCommandController>& controller = GetCommandController();
    if (controller)
        controller->RegisterCommand(L"loc", CSmartPtr<CCommand>(new CLocCommand));

    CWideString language = LanguageFromLangVariable(getenv("LANG"));
    // The setting wins over LANG once it has two characters or more, and is taken whole, with no
    // cut at "." or "_".
    if (g_LangVar.GetString().Length() > 1)
        language = g_LangVar.GetString();
    if (!IsUsableLanguage(language)) {
        LogWarning(L"Localization: \"%ls\" is not a language name, using English", language.CStr());
        language = L"en";
    }
    Language() = language;
    LogPrint(L"Localization: using language \"%ls\"", language.CStr());
}

void LoadLocalization(const wchar_t* baseName)
{
    CSmartPtr<CCommandController> controller = GetCommandController();
    if (Language().IsEmpty() || !controller || !baseName)
        return;
    const CWideString candidates[2] = {Language(), CWideString(L"en")};
    for (int i = 0; i < 2; ++i) {
        CWideString name;
        name.Format(L"%ls-%ls.loc", baseName, candidates[i].CStr());
        CTextFile file;
        if (!file.OpenRead(name.CStr())) {
            LogPrint(L"Localization: couldn't load %ls\n", name.CStr());
            continue;
        }
        g_StoredCount = 0;
        // Run at once, to the end (past any "wait"), however long the file is.
        controller->QueueFileText(file.GetText(), name.CStr());
        controller->ExecuteAll();
        // Only the first candidate can be turned down for holding nothing; the English file is the
        // last resort and ends the search even when it is empty.
        if (g_StoredCount == 0 && i == 0) {
            LogWarning(L"Localization: %ls holds no texts", name.CStr());
            continue;
        }
        LogPrint(L"Localization: %ls %ls\n", i == 0 ? L"loaded" : L"falling back to", name.CStr());
        return;
    }
}
