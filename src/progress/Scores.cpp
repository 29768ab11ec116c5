/*
 * Collects scores in memory, per player and level key, and serialises one player's whole list to
 * disk. RecordScore finds or creates the player and level, appends the entry and hands the player
 * to WriteScoreFile, which gets the bytes from WriteScoreBytes and puts them in place through
 * CFile. The score stays recorded even when writing fails, so the next successful write for that
 * player includes it.
 */
#include "progress/Scores.h"

#include "core/File.h"
#include "core/Log.h"

#include <cstring>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first: 0x01020304 is pushed as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutI32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern; a cast to uint32_t would convert the value instead and lose the
    // fraction.
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

} // namespace

ScorePlayer& CScoreTable::FindOrAddPlayer(const CWideString& name)
{
    for (auto& player : m_Players)
        if (player->m_PlayerName == name)
            return *player;
    // Each player is allocated on its own, so references returned earlier stay valid when
    // m_Players grows.
    m_Players.push_back(std::make_unique<ScorePlayer>());
    m_Players.back()->m_PlayerName = name;
    return *m_Players.back();
}

ScoreLevel& CScoreTable::FindOrAddLevel(ScorePlayer& player, const CWideString& key)
{
    for (auto& level : player.m_Levels)
        if (level->m_Key == key)
            return *level;
    player.m_Levels.push_back(std::make_unique<ScoreLevel>());
    player.m_Levels.back()->m_Key = key;
    return *player.m_Levels.back();
}

void CScoreTable::AddEntry(ScoreLevel& level, const ScoreEntry& entry) { level.m_Entries.push_back(entry); }

bool CScoreTable::RecordScore(const CWideString& name, const CWideString& key, const ScoreEntry& entry)
{
    ScorePlayer& player = FindOrAddPlayer(name.IsEmpty() ? CWideString(kLocalPlayerName) : name);
    AddEntry(FindOrAddLevel(player, key), entry);
    return WriteScoreFile(player);
}

std::vector<uint8_t> WriteScoreBytes(const ScorePlayer& player)
{
    std::vector<uint8_t> out;
    out.push_back(0); // written little-endian
    PutI32(out, kScoreFileVersion);
    PutI32(out, static_cast<int32_t>(player.m_Levels.size()));
    for (const auto& level : player.m_Levels) {
        const int length = level->m_Key.Length();
        // The length counts bytes, four per character: a key of 3 characters is stored as 12, then
        // three 32-bit values.
        PutI32(out, 4 * length);
        for (int i = 0; i < length; ++i)
            PutU32(out, static_cast<uint32_t>(level->m_Key[i]));
        PutI32(out, static_cast<int32_t>(level->m_Entries.size()));
        for (const ScoreEntry& e : level->m_Entries) {
            PutFloat(out, e.m_EjectedFraction);
            PutFloat(out, e.m_ActiveTime);
        }
    }
    return out;
}

bool WriteScoreFile(const ScorePlayer& player)
{
    CWideString folder = GetUserDirectory() + kScoreFolder;
    if (!MakeDirectory(folder)) {
        LogWarning(L"can't create the score folder %ls", folder.CStr());
        return false;
    }
    const CWideString name = CWideString(kScoreFolder) + player.m_PlayerName + L".sco";
    const std::vector<uint8_t> bytes = WriteScoreBytes(player);
    CFile file;
    if (!file.OpenWriteSafe(name.CStr(), false)) {
        LogWarning(L"can't write the score file %ls", name.CStr());
        return false;
    }
    // Commit is reached only after a successful Write, so a failed one leaves the old file in
    // place.
    if (!file.Write(bytes.data(), static_cast<int>(bytes.size())) || !file.Commit()) {
        LogWarning(L"the score file %ls was not written; the old one stays", name.CStr());
        return false;
    }
    return true;
}
