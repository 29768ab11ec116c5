#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/WideString.h"

// The results of the current run: every counted win adds the fraction of mass the player
// ejected and the active playing time to a list per player and per level key, and the player's
// whole list is written to "Stats/<player>.sco" after each addition. Nothing is read back: each
// run starts empty, and its first counted win replaces the file of the run before.
struct ScoreEntry {
    float m_EjectedFraction = 0.0f;
    float m_ActiveTime = 0.0f;
};
static_assert(sizeof(ScoreEntry) == 8);

struct ScoreLevel {
    CWideString m_Key;
    std::vector<ScoreEntry> m_Entries; // in the order of entry
};

struct ScorePlayer {
    CWideString m_PlayerName;
    std::vector<std::unique_ptr<ScoreLevel>> m_Levels; // in order of first use
};

inline constexpr int32_t kScoreFileVersion = 2;
inline constexpr const wchar_t* kLocalPlayerName = L"LocalPlayer";
inline constexpr const wchar_t* kScoreFolder = L"Stats/";

class CScoreTable {
public:
    // Case-sensitive look-ups; a missing player or level is appended.
    ScorePlayer& FindOrAddPlayer(const CWideString& name);
    static ScoreLevel& FindOrAddLevel(ScorePlayer& player, const CWideString& key);
    static void AddEntry(ScoreLevel& level, const ScoreEntry& entry);

    // Adds the entry (an empty name is the local player) and rewrites that player's file.
    // False (logged) when the file could not be written; the entry stays in memory.
    bool RecordScore(const CWideString& name, const CWideString& key, const ScoreEntry& entry);

    const std::vector<std::unique_ptr<ScorePlayer>>& GetPlayers() const { return m_Players; }

private:
    std::vector<std::unique_ptr<ScorePlayer>> m_Players;
};

// The file's bytes, little-endian whatever the machine: a zero byte, the version, the level
// count, then each level as key length in bytes, the key in UTF-32, entry count, entries.
std::vector<uint8_t> WriteScoreBytes(const ScorePlayer& player);
// Writes "Stats/<player>.sco" in the user's directory through a temporary file that replaces
// the old one only when every byte reached the disk; creates "Stats/" when it is missing.
bool WriteScoreFile(const ScorePlayer& player);
