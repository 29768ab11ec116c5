// Loads the statistics, then changes and saves them over and over until it is killed. Every
// save writes one counter N into several places and sizes zone 7 by it, so that a reader can
// tell a complete file from a mixture of two. It writes "r" on standard output once loaded and
// "s" after every save that has completed, so the test knows what the file must hold at least.
#include "core/File.h"
#include "progress/GameStats.h"

#include <cstdlib>
#include <unistd.h>

int main()
{
    const char* home = std::getenv("HOME");
    if (!home)
        return 3;
    CWideString user = PathFromNative(std::string(home) + "/.Tarvo/");
    MakeDirectory(user);
    MakeDirectory(user + L"Stats/");
    MakeDirectory(user + L"Stats/Backup/");
    SetUserDirectory(user);

    CGameStats& stats = GetGameStats();
    stats.LoadStats(false);
    if (write(1, "r", 1) != 1)
        return 4;
    for (int i = 0; i < 1000000; ++i) {
        uint32_t n = stats.GetLevelStats(2, 1).attempts + 1;
        stats.GetLevelStats(2, 1).attempts = n;
        stats.GetLevelStats(21, 1).attempts = n;
        ZoneStats& zone = stats.GetZoneStats(7);
        zone.m_Levels.clear();
        stats.GetLevelStats(7, 1 + static_cast<int>(n % 5)).attempts = n;
        if (!stats.SaveStats())
            return 2;
        if (write(1, "s", 1) != 1)
            return 4;
    }
    return 0;
}
