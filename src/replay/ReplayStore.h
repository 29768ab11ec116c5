#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/WideString.h"
#include "replay/ReplayRecorder.h"

// The replays kept in the player's folder, beside the statistics: the best attempt of each
// level (a win the records keep, with the best time) in "Replays/Best/", and the most recent
// attempts in "Replays/Recent/", the oldest removed once they pass a total size or count. Every
// file is written as the statistics are: to a temporary file that replaces the old one only
// once it is whole on disk.
class CReplayStore : public IReplaySink {
public:
    struct Limits {
        size_t m_RecentBytes = 8u << 20;
        size_t m_RecentFiles = 400;
        // One best per level; past this many the best written longest ago goes.
        size_t m_BestFiles = 500;
    };

    CReplayStore() = default;
    explicit CReplayStore(const Limits& limits) : m_Limits(limits) {}

    // Keeps a finished attempt: always among the recent ones, and as the level's best when it
    // beats the best kept (or the best kept cannot be played by this build). False when a
    // file could not be written (logged).
    bool SaveAttempt(const ReplayData& replay);
    void OnAttemptRecorded(const ReplayData& replay) override { SaveAttempt(replay); }

    // The best replay's name in the user's folder ("Replays/Best/zone1-level2.replay").
    static CWideString BestReplayName(int zone, int level);
    static bool HasBestReplay(int zone, int level);
    // Its full path, as the system names it.
    static std::string BestReplayPath(int zone, int level);
    static std::string RecentFolderPath();

private:
    bool SaveRecent(const ReplayData& replay, const std::vector<uint8_t>& bytes) const;
    bool SaveBest(const ReplayData& replay, const std::vector<uint8_t>& bytes) const;

    Limits m_Limits;
};

// Reads a replay file by its path. A file that is missing, not a regular file, too large,
// damaged, cut short, or from another build is refused with a sentence saying so.
EReplayRead LoadReplayFile(const std::string& path, ReplayData& replay, std::string& message);
