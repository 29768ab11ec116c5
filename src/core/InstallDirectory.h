#pragma once
#include <string>

#include "core/WideString.h"

// Where the game's shipped files (configuration, language files, Textures/, Sounds/, Fonts/)
// are found, from the executable's own location, so that the game starts from any working
// folder: the executable's folder when the files lie beside it (the build's game folder), else
// "../share/tarvo/" beside that folder (an installed game: bin/tarvo and share/tarvo/). The
// files are recognised by the shipped defaults, "defaults.cfg".
enum class EInstallLookup {
    kBesideExecutable, // the executable's folder
    kShareFolder,      // ../share/tarvo/ beside it
    kWorkingFolder,    // neither holds the files (or the executable's path is unknown): "./"
};

struct InstallDirectory {
    CWideString m_Path; // ends in "/"
    EInstallLookup m_Found = EInstallLookup::kWorkingFolder;
};

inline constexpr const char* kInstallMarkerFile = "defaults.cfg";
// Beside an installed executable's folder (bin/): its files are in ../share/tarvo/.
inline constexpr const char* kShareFolder = "share/tarvo/";

// The lookup for an executable at a full path (symbolic links already followed).
InstallDirectory FindInstallDirectory(const std::string& executablePath);
// The running program's own full path (from /proc/self/exe), or empty when it cannot be read.
std::string RunningExecutablePath();
