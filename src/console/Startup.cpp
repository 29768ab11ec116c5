#include "console/Startup.h"

#include "console/Command.h"
#include "console/Console.h"
#include "console/ConsoleVar.h"
#include "console/KeyBindings.h"
#include "console/Localization.h"
#include "core/File.h"
#include "core/Log.h"

namespace {

// Set when the player's Config.cfg could not be run whole at start-up: writing the settings
// over it at exit would then lose the ones that never loaded.
bool g_ConfigIncomplete = false;

} // namespace

void StartupCreateConsole()
{
    CSmartPtr<CCommandController>& controller = GetCommandController();
    if (!controller)
        controller = new CCommandController;
    CSmartPtr<CConsole>& console = GetConsole();
    if (!console)
        console = new CConsole(controller, false);
    GetLog().AttachConsole(CSmartPtr<ILogListener>(console));
    InitKeyBindings();
}

void StartupRunConfigFiles()
{
    CSmartPtr<CCommandController> controller = GetCommandController();
    if (!controller)
        return;
    // Queued together, so that an "exec" inside one of them runs after all four: the shipped
    // bindings, the shipped defaults, the player's saved settings, the player's own bindings.
    controller->ClearIncompleteFiles();
    controller->AddText(L"exec bindings.cfg install\n");
    controller->AddText(L"exec defaults.cfg install\n");
    controller->AddText(L"exec Config.cfg install\n");
    controller->AddText(L"exec UserBindings.cfg install\n");
    // To the end, "wait" lines included: everything the files set must be in place before the
    // settings are locked.
    controller->ExecuteAll();
    g_ConfigIncomplete = controller->WasFileIncomplete(kConfigFileName);
}

void StartupLoadLocalization()
{
    InitLocalization();
    LoadLocalization(kLocalizationBaseName);
}

void StartupLockSettings() { GetConsoleVarList().Lock(); }

void RunConsoleStartup(const RegisterCommandsFunction& registerGameCommands)
{
    StartupCreateConsole();
    if (registerGameCommands && GetCommandController())
        registerGameCommands(*GetCommandController());
    StartupRunConfigFiles();
    StartupLoadLocalization();
    StartupLockSettings();
}

bool WriteConfig()
{
    if (g_ConfigIncomplete) {
        LogWarning(L"%ls is kept as it is and the settings are not saved: it could not be run whole at start-up",
                   kConfigFileName);
        return false;
    }
    // UTF-8, which is how every configuration file is read back.
    CTextFile file(kTextUtf8);
    if (!file.OpenWriteSafe(kConfigFileName)) {
        LogError(L"Couldn't write %ls", kConfigFileName);
        return false;
    }
    LogPrint(L"Writing config to %ls", kConfigFileName);
    // A file that was not written whole is thrown away; the old one stays.
    bool ok = GetConsoleVarList().WriteArchived(file);
    if (ok)
        ok = file.Commit();
    else
        file.Close();
    if (!ok) {
        LogError(L"Couldn't write %ls", kConfigFileName);
        return false;
    }
    return true;
}

void ShutdownConsole()
{
    g_ConfigIncomplete = false;
    GetConsole().Release();
    GetLog().AttachConsole(CSmartPtr<ILogListener>());
    GetCommandController().Release();
    ShutdownKeyBindings();
    GetConsoleVarList().Unlock();
}
