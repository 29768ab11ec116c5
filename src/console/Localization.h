#pragma once
#include "core/WideString.h"

// The text for a key in the player's language. A key without a text comes back as "<?key?>"
// (in a buffer shared by every failed look-up: copy it before the next one).
const wchar_t* Localize(const wchar_t* key);

// Empties the table, registers "loc" on the game's controller and chooses the language from LANG
// or the "lang" setting.
void InitLocalization();
// Runs "<base>-<language>.loc", or "<base>-en.loc" when that is missing or holds no texts.
// Files longer than the command buffer are fed to it in pieces at line boundaries; the file runs
// to its end before this returns.
void LoadLocalization(const wchar_t* baseName);

// The language chosen by InitLocalization ("en", "de", ...).
const CWideString& GetLanguage();
// The language named by a LANG value: cut before the first "." or "_"; unset or empty means
// English.
CWideString LanguageFromLangVariable(const char* value);

// Stores or replaces a text (what "loc" does, after turning "\n" into line breaks).
void SetLocalizedText(const wchar_t* key, const wchar_t* text);
int GetLocalizedTextCount();
void ClearLocalizedTexts();
