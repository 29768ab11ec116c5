#pragma once
#include <functional>

#include "core/WideString.h"

class CCommandController;

// The console's part of the game's start-up, in the order the pre-initialisation calls it:
//
//   StartupCreateConsole();     the command controller, the console fed by the log, bind/unbind
//   ... the game registers its own commands on *GetCommandController() here ...
//   StartupRunConfigFiles();    bindings.cfg, defaults.cfg, Config.cfg, UserBindings.cfg
//   StartupLoadLocalization();  the language from LANG or "lang", then "Tarvo-<language>.loc"
//   StartupLockSettings();      read-only settings are fixed from here on
//
// RunConsoleStartup does the same with the game's registration in its place. At the final
// teardown: WriteConfig(), then ShutdownConsole().

// The name of the configuration file, and the base name of the language files.
constexpr const wchar_t* kConfigFileName = L"Config.cfg";
constexpr const wchar_t* kLocalizationBaseName = L"Tarvo";

void StartupCreateConsole();
void StartupRunConfigFiles();
void StartupLoadLocalization();
void StartupLockSettings();

using RegisterCommandsFunction = std::function<void(CCommandController& controller)>;
void RunConsoleStartup(const RegisterCommandsFunction& registerGameCommands);

// Writes the saved settings to "Config.cfg" in the user's directory, through a temporary file
// that replaces the old one only when everything was written. False (and logged) on failure,
// and when the player's Config.cfg could not be run whole at start-up: it is then kept.
bool WriteConfig();
// Detaches the console from the log and drops it and the controller with every command.
void ShutdownConsole();
