// Configuration and language files, as the player's folder or a download could hold them: the
// game's start-up runs them through the command buffer, the tokenizer, the settings, the key
// bindings and the language table. The first byte picks which file the rest becomes (the
// shipped files are not there, so that each input runs alone; the seeds hold them). Then the
// bound keys are pressed, and the settings are saved and read back: each comes back as it was
// saved (less the double quotes and line breaks the saved file cannot hold), unless what was
// saved lies outside its range, which reading clamps.
#include "FuzzSupport.h"

#include "console/Command.h"
#include "console/ConsoleVar.h"
#include "console/KeyBindings.h"
#include "console/Localization.h"
#include "console/Startup.h"
#include "core/File.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Where the input goes: the player's settings, the player's bindings, a language file.
const char* const kTargets[] = {"Config.cfg", "UserBindings.cfg", "Tarvo-en.loc"};

void ResetSettings()
{
    for (CConsoleVar* v = GetConsoleVarList().GetHead(); v; v = v->GetNext())
        v->SetString(v->GetDefault(), false);
}

std::map<std::wstring, std::wstring> SavedSettings()
{
    std::map<std::wstring, std::wstring> values;
    for (CConsoleVar* v = GetConsoleVarList().GetHead(); v; v = v->GetNext()) {
        if (!(v->GetFlags() & kConsoleVarArchive))
            continue;
        std::wstring value;
        for (wchar_t c : std::wstring(v->GetString().CStr()))
            if (c != L'"' && c != L'\n' && c != L'\r')
                value += c;
        values[v->GetName()] = value;
    }
    return values;
}

void PressBoundKeys(const uint8_t* data, size_t size)
{
    // A few keys named by the input's last bytes, each pressed and released.
    for (size_t i = size > 4 ? size - 4 : 0; i < size; ++i) {
        KeyEvent(data[i], true, false);
        KeyEvent(data[i], false, false);
    }
    ReleaseAllKeys();
    GetCommandController()->ExecuteAll();
}

void RemovePlayerFiles()
{
    std::error_code error;
    std::filesystem::remove_all(tarvo_fuzz::ScratchFolder() + "user", error);
    std::filesystem::create_directories(tarvo_fuzz::ScratchFolder() + "user", error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LANG", "en_GB.UTF-8", 1);
    tarvo_fuzz::UseScratchDirectories("");
    tarvo_fuzz::DropLogLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RemovePlayerFiles();
    const char* target = kTargets[data[0] % (sizeof kTargets / sizeof kTargets[0])];
    tarvo_fuzz::WriteScratchFile(std::string("user/") + target, data + 1, size - 1);

    StartupCreateConsole();
    StartupRunConfigFiles();
    StartupLoadLocalization();
    PressBoundKeys(data + 1, size - 1);

    // What is saved reads back the same, as at the next start.
    if (WriteConfig()) {
        const std::map<std::wstring, std::wstring> saved = SavedSettings();
        ResetSettings();
        GetCommandController()->AddText(L"exec Config.cfg user\n");
        GetCommandController()->ExecuteAll();
        for (const auto& [name, value] : SavedSettings()) {
            const std::wstring& before = saved.at(name);
            if (value != before)
                TARVO_FUZZ_CHECK(GetConsoleVarList().FindVar(name.c_str())->IsOutOfRange(before.c_str()));
        }
    }

    ShutdownConsole();
    tarvo_fuzz::DropLogLines();
    ClearLocalizedTexts();
    ResetSettings();
    return 0;
}
