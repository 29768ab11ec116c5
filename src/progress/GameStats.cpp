#include "progress/GameStats.h"

#include "core/File.h"
#include "core/Log.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

const wchar_t* const kStatsFileName = L"Tarvo.sta";
const wchar_t* const kRemoteStatsFileName = L"Tarvo_Remote.sta";
const wchar_t* const kBackupDirectory = L"Stats/Backup/";
constexpr int kZoneHeaderSize = static_cast<int>(sizeof(ZoneHeaderRecord));
constexpr int kLevelRecordSize = static_cast<int>(sizeof(LevelStats));

// Byte 0 of the file names the writer's byte order; we write our own.
constexpr uint8_t kNativeMarker = std::endian::native == std::endian::little ? 0 : 1;

// Reads from a file's bytes held in memory; a read never goes past the end.
class CByteReader {
public:
    CByteReader(const uint8_t* data, int size) : m_Data(data), m_Size(data ? std::max(size, 0) : 0) {}
    bool Read(void* destination, int n)
    {
        if (n < 0 || Remaining() < n)
            return false;
        std::memcpy(destination, m_Data + m_Cursor, n);
        m_Cursor += n;
        return true;
    }
    bool Skip(int n)
    {
        if (n < 0 || Remaining() < n)
            return false;
        m_Cursor += n;
        return true;
    }
    int Remaining() const { return m_Size - m_Cursor; }
    int Tell() const { return m_Cursor; }
    const uint8_t* Data() const { return m_Data; }
    int Size() const { return m_Size; }
    void SeekTo(int at) { m_Cursor = std::clamp(at, 0, m_Size); }

private:
    const uint8_t* m_Data;
    int m_Size;
    int m_Cursor = 0;
};

int32_t SwapInt32(int32_t value) { return static_cast<int32_t>(SwapBytes32(static_cast<uint32_t>(value))); }

void Append(std::vector<uint8_t>& out, const void* data, size_t n)
{
    // resize + memcpy rather than insert: g++ 12 at -O3 misreads the insert of a one-byte field
    // as an out-of-bounds copy.
    size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, data, n);
}

LevelStats MakeLevelStats(int levelNumber)
{
    LevelStats level;
    level.levelNumber = levelNumber;
    return level;
}

bool ValidateZoneHeader(const ZoneStats& zone, int position)
{
    if (zone.m_ZoneIndex != position) {
        LogWarning(L"ZoneStats: m_ZoneIndex != InGameMode (%i/%i)", zone.m_ZoneIndex, position);
        return false;
    }
    if (zone.m_Mastered && (!zone.m_Completed || zone.m_Locked)) {
        LogWarning(L"ZoneStats: mastered && (!completed || locked) (%i/%i/%i)", zone.m_Mastered, zone.m_Completed,
                   zone.m_Locked);
        return false;
    }
    if (zone.m_Completed && zone.m_Locked) {
        LogWarning(L"ZoneStats: completed && locked (%i/%i)", 1, 1);
        return false;
    }
    return true;
}

bool ValidateLevelStats(const LevelStats& level)
{
    auto asInt = [](uint32_t v) { return static_cast<int>(v); };
    if (level.levelNumber < 1) {
        LogWarning(L"LevelStats: levelNumber < 1 (%i)", level.levelNumber);
        return false;
    }
    const float* t = level.TimeSpent;
    if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[3] < 0) {
        LogWarning(L"LevelStats: TimeSpent < 0 (%f/%f/%f/%f)", t[0], t[1], t[2], t[3]);
        return false;
    }
    if (level.bestTime < 0 || level.bestMassSpent < 0) {
        LogWarning(L"LevelStats: bestTime/bestMassSpent < 0 (%f/%f)", level.bestTime, level.bestMassSpent);
        return false;
    }
    if (level.wins > level.attempts) {
        LogWarning(L"LevelStats: wins > attempts (%i/%i)", asInt(level.wins), asInt(level.attempts));
        return false;
    }
    if (level.variantsWon > level.variantsPlayed) {
        LogWarning(L"LevelStats: variantsWon > variantsPlayed (%i/%i)", asInt(level.variantsWon),
                   asInt(level.variantsPlayed));
        return false;
    }
    if (level.variantsPlayed > level.attempts) {
        LogWarning(L"LevelStats: variantsPlayed > attempts (%i/%i)", asInt(level.variantsPlayed),
                   asInt(level.attempts));
        return false;
    }
    if (level.variantsWon > level.wins) {
        LogWarning(L"LevelStats: variantsWon > wins (%i/%i)", asInt(level.variantsWon), asInt(level.wins));
        return false;
    }
    const uint32_t* d = level.deaths;
    // Summed wide so that huge counters cannot wrap round to a small total.
    uint64_t deaths = uint64_t(d[0]) + d[1] + d[2] + d[3];
    if (deaths > level.attempts - level.wins) {
        LogWarning(L"LevelStats: deaths > attempts - wins (%i/%i/%i/%i %i/%i)", asInt(d[0]), asInt(d[1]), asInt(d[2]),
                   asInt(d[3]), asInt(level.attempts), asInt(level.wins));
        return false;
    }
    return true;
}

// How a zone header read at some place fits the file.
enum class EHeaderFit {
    kFits,
    kWrongIndex, // not the zone expected there
    kBadFlags,   // locked, completed or mastered other than 0 or 1
    kNegativeCount,
    kCountTooLarge, // more records than the bytes after it can hold
};

// The zone blocks of a file in memory: their headers found, checked and read, with the means to
// find the next sound header after a damaged one.
class CZoneBlockReader {
public:
    CZoneBlockReader(const CByteReader& in, bool swap) : m_Data(in.Data()), m_Size(in.Size()), m_Swap(swap) {}

    // The header at an offset, in native byte order; false when fewer than its bytes are left.
    bool Peek(int at, ZoneHeaderRecord& header) const
    {
        if (at < 0 || m_Size - at < kZoneHeaderSize)
            return false;
        std::memcpy(&header, m_Data + at, kZoneHeaderSize);
        if (m_Swap) {
            header.m_ZoneIndex = SwapInt32(header.m_ZoneIndex);
            header.m_LevelCount = SwapInt32(header.m_LevelCount);
        }
        return true;
    }

    EHeaderFit Fit(const ZoneHeaderRecord& header, int zone, int at) const
    {
        if (header.m_ZoneIndex != zone)
            return EHeaderFit::kWrongIndex;
        if (header.m_Locked > 1 || header.m_Completed > 1 || header.m_Mastered > 1)
            return EHeaderFit::kBadFlags;
        if (header.m_LevelCount < 0)
            return EHeaderFit::kNegativeCount;
        if (header.m_LevelCount > (m_Size - at - kZoneHeaderSize) / kLevelRecordSize)
            return EHeaderFit::kCountTooLarge;
        return EHeaderFit::kFits;
    }

    // Where the block of a header that fits ends.
    static int BlockEnd(const ZoneHeaderRecord& header, int at)
    {
        return at + kZoneHeaderSize + header.m_LevelCount * kLevelRecordSize;
    }

    // The place after a damaged header where reading can go on: the first offset past `from`
    // holding a header that fits as some zone from `firstZone` on and that is confirmed by what
    // follows it (the next zone's header fits too, or the last zone ends the file). The check
    // of the next header keeps a level record that happens to look like a header from being
    // taken for one.
    bool FindResyncPoint(int from, int firstZone, int& at, int& zone) const
    {
        for (int p = from; m_Size - p >= kZoneHeaderSize; ++p) {
            ZoneHeaderRecord h;
            Peek(p, h);
            const int k = h.m_ZoneIndex;
            if (k < firstZone || k >= kZoneCount || Fit(h, k, p) != EHeaderFit::kFits)
                continue;
            const int end = BlockEnd(h, p);
            ZoneHeaderRecord next;
            const bool confirmed =
                k == kZoneCount - 1 ? end == m_Size : Peek(end, next) && Fit(next, k + 1, end) == EHeaderFit::kFits;
            if (confirmed) {
                at = p;
                zone = k;
                return true;
            }
        }
        return false;
    }

private:
    const uint8_t* m_Data;
    int m_Size;
    bool m_Swap;
};

void LogHeaderFault(EHeaderFit fit, const ZoneHeaderRecord& h, int zone)
{
    const wchar_t* code = GetZoneCode(zone);
    switch (fit) {
    case EHeaderFit::kFits:
        break;
    case EHeaderFit::kWrongIndex:
        LogWarning(L"ZoneStats: m_ZoneIndex != InGameMode (%i/%i)", h.m_ZoneIndex, zone);
        break;
    case EHeaderFit::kBadFlags:
        LogWarning(L"ZoneStats: flags not 0 or 1 for mode %ls (%i/%i/%i)", code, h.m_Locked, h.m_Completed,
                   h.m_Mastered);
        break;
    case EHeaderFit::kNegativeCount:
        LogWarning(L"invalid level count %d for mode %ls", h.m_LevelCount, code);
        break;
    case EHeaderFit::kCountTooLarge:
        LogWarning(L"level count %d for mode %ls is more than the file holds", h.m_LevelCount, code);
        break;
    }
}

// Reads `count` level records from `at` into the zone (which holds none yet); false when the
// file ends first, with the records read whole kept.
bool ReadLevelRecords(CByteReader& in, ZoneStats& zone, int count, bool swap)
{
    const wchar_t* code = GetZoneCode(zone.m_ZoneIndex);
    // A damaged count can be huge: room is made only for the records the bytes left can hold.
    zone.m_Levels.reserve(static_cast<size_t>(std::min(count, in.Remaining() / kLevelRecordSize)));
    for (int i = 0; i < count; ++i) {
        LevelStats level;
        if (!in.Read(&level, kLevelRecordSize)) {
            LogWarning(L"unable to read level stats for mode %ls, level %d", code, i);
            zone.m_LevelCount = static_cast<int32_t>(zone.m_Levels.size());
            return false;
        }
        if (swap)
            SwapLevelStatsBytes(level);
        if (!ValidateLevelStats(level))
            LogWarning(L"invalid level stats for mode %ls, level %d", code, i);
        zone.m_Levels.push_back(level);
    }
    zone.m_LevelCount = count;
    return true;
}

void TakeHeader(ZoneStats& zone, const ZoneHeaderRecord& h)
{
    zone.m_Locked = h.m_Locked;
    zone.m_Completed = h.m_Completed;
    zone.m_Mastered = h.m_Mastered;
}

// Reads the 23 zone blocks over the records; true when every block was sound.
bool ReadZoneBlocks(CByteReader& in, bool swap, ZoneStats (&zones)[kZoneCount])
{
    const CZoneBlockReader blocks(in, swap);
    bool whole = true;
    int z = 0;
    while (z < kZoneCount) {
        ZoneStats& zone = zones[z];
        zone.Reset(z);
        const int at = in.Tell();
        ZoneHeaderRecord h;
        if (!blocks.Peek(at, h)) {
            LogWarning(L"Not enough info in .sta for mode %ls", GetZoneCode(z));
            LogWarning(L"Can't read zone %ls", GetZoneCode(z));
            return false;
        }
        const EHeaderFit fit = blocks.Fit(h, z, at);
        if (fit == EHeaderFit::kFits) {
            in.SeekTo(at + kZoneHeaderSize);
            TakeHeader(zone, h);
            if (!ValidateZoneHeader(zone, z)) {
                // Its records are passed over, so that the zones after it still load.
                zone.Reset(z);
                in.SeekTo(CZoneBlockReader::BlockEnd(h, at));
            } else {
                ReadLevelRecords(in, zone, h.m_LevelCount, swap);
            }
            ++z;
            continue;
        }
        LogHeaderFault(fit, h, z);
        whole = false;
        int resyncAt = 0, resyncZone = 0;
        if (blocks.FindResyncPoint(at + 1, z, resyncAt, resyncZone)) {
            for (int lost = z; lost < resyncZone; ++lost) {
                zones[lost].Reset(lost);
                LogWarning(L"the records of mode %ls are lost: its block is damaged", GetZoneCode(lost));
            }
            in.SeekTo(resyncAt);
            z = resyncZone;
            continue;
        }
        // Nothing sound follows. A header that is right but for a count running past the end is
        // a file cut short: the records that are there whole are kept.
        if (fit == EHeaderFit::kCountTooLarge) {
            in.SeekTo(at + kZoneHeaderSize);
            TakeHeader(zone, h);
            if (ValidateZoneHeader(zone, z))
                ReadLevelRecords(in, zone, h.m_LevelCount, swap);
            else
                zone.Reset(z);
        }
        LogWarning(L"Can't read zone %ls", GetZoneCode(z));
        return false;
    }
    return whole;
}

void BackUpStatsFile(const uint8_t* data, int size)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CWideString base = CWideString(L"Tarvo_") + MakeBackupDateText(local);
    CWideString name; // stays empty when every name of the day is taken; the open then fails
    FindFreeName(base.CStr(), L".sta", kBackupDirectory, name);
    bool ok = false;
    CFile out;
    if (!name.IsEmpty() && out.OpenWriteSafe(name.CStr(), false))
        ok = out.Write(data, size) && out.Commit();
    if (ok)
        LogPrint(L"Backed up stats to %ls", name.CStr());
    else
        LogPrint(L"Couldn't back up stats to %ls", name.CStr());
}

} // namespace

void ZoneStats::Reset(int zoneIndex)
{
    m_ZoneIndex = zoneIndex;
    m_Locked = 1;
    m_Completed = 0;
    m_Mastered = 0;
    m_Reserved = 0;
    m_LevelCount = 0;
    m_Levels.clear();
    m_NewlyUnlocked = false;
}

void SwapLevelStatsBytes(LevelStats& level)
{
    level.levelNumber = SwapInt32(level.levelNumber);
    uint32_t* counters[] = {&level.attempts, &level.wins, &level.variantsPlayed, &level.variantsWon};
    for (uint32_t* c : counters)
        *c = SwapBytes32(*c);
    for (uint32_t& d : level.deaths)
        d = SwapBytes32(d);
    level.bestTime = SwapFloatBytes(level.bestTime);
    level.bestMassSpent = SwapFloatBytes(level.bestMassSpent);
    for (float& t : level.TimeSpent)
        t = SwapFloatBytes(t);
}

CWideString MakeBackupDateText(const std::tm& t)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The C library's ctime layout, "Tue Mar  3 12:34:56 2026\n", made here so that no year
    // can make it fail.
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[((t.tm_wday % 7) + 7) % 7],
                  kMonths[((t.tm_mon % 12) + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    std::string layout = text;
    std::string date = layout.substr(4, 6) + "_" + (layout.size() > 20 ? layout.substr(20) : std::string());
    CWideString result;
    for (char c : date) {
        unsigned char u = static_cast<unsigned char>(c);
        result.AppendChar(u < 33 || c == ':' ? L'_' : static_cast<wchar_t>(u));
    }
    return result;
}

// ---- CGameStats ----

CGameStats::CGameStats()
{
    // Every zone at its defaults; the indices stay 23 until the first load sets them.
    std::memset(m_Achievements, 0, sizeof m_Achievements);
}

const wchar_t* CGameStats::GetStatsFileName() const { return m_RemoteMode ? kRemoteStatsFileName : kStatsFileName; }

void CGameStats::ResetStats()
{
    for (int z = 0; z < kZoneCount; ++z)
        m_Zones[z].Reset(z);
    std::memset(m_Achievements, 0, sizeof m_Achievements);
}

void CGameStats::LoadStats(bool remoteMode)
{
    ResetStats();
    m_RemoteMode = remoteMode;
    CFile file;
    if (file.OpenRead(GetStatsFileName(), 0)) {
        if (!remoteMode)
            BackUpStatsFile(file.GetData(), file.GetSize());
        ReadStatsBytes(file.GetData(), file.GetSize());
    }
    OpenStartZones();
    m_Loaded = true;
}

void CGameStats::OpenStartZones()
{
    m_NewUnlocks = false;
    for (int z : {0, 1}) {
        m_Zones[z].m_ZoneIndex = z;
        m_Zones[z].m_Locked = 0;
        GetLevelStats(z, 1).locked = 0;
    }
}

bool CGameStats::ReadStatsFile(const wchar_t* name)
{
    CFile file;
    if (!file.OpenRead(name, 0))
        return false;
    return ReadStatsBytes(file.GetData(), file.GetSize());
}

bool CGameStats::ReadStatsBytes(const uint8_t* data, int size)
{
    CByteReader in(data, size);
    uint8_t marker = 0;
    if (!in.Read(&marker, 1)) {
        LogWarning(L"unable to read endian-ness");
        return false;
    }
    const bool swap = marker != kNativeMarker;
    int32_t version = 0;
    if (!in.Read(&version, 4)) {
        LogWarning(L"unable to read stats version number");
        return false;
    }
    if (swap)
        version = SwapInt32(version);
    if (version < 1 || version > kStatsVersion) {
        LogWarning(L"stats file version %d, latest is %d", version, kStatsVersion);
        return false;
    }
    if (version >= 2) {
        for (int i = 0; i < kAchievementCount; ++i) {
            if (!in.Read(&m_Achievements[i], 1)) {
                LogWarning(L"can't read achievement %d from stats file", i);
                return false;
            }
        }
        // Version 2 files kept these four bytes for something else.
        if (version == 2)
            for (int i = 6; i <= 9; ++i)
                m_Achievements[i] = 0;
    }
    return ReadZoneBlocks(in, swap, m_Zones);
}

std::vector<uint8_t> CGameStats::WriteStatsBytes() const
{
    std::vector<uint8_t> out;
    out.push_back(kNativeMarker);
    int32_t version = kStatsVersion;
    Append(out, &version, 4);
    Append(out, m_Achievements, kAchievementCount);
    for (const ZoneStats& zone : m_Zones) {
        ZoneHeaderRecord header;
        header.m_ZoneIndex = zone.m_ZoneIndex;
        header.m_Locked = zone.m_Locked;
        header.m_Completed = zone.m_Completed;
        header.m_Mastered = zone.m_Mastered;
        // The count written is the number of records that follow, whatever the field says.
        header.m_LevelCount = static_cast<int32_t>(zone.m_Levels.size());
        Append(out, &header, kZoneHeaderSize);
        if (!zone.m_Levels.empty())
            Append(out, zone.m_Levels.data(), zone.m_Levels.size() * sizeof(LevelStats));
    }
    return out;
}

bool CGameStats::SaveStats()
{
    if (!m_Loaded) {
        LogWarning(L"Stats not saved: they have not been loaded yet");
        return false;
    }
    const wchar_t* name = GetStatsFileName();
    std::vector<uint8_t> bytes = WriteStatsBytes();
    // The old file is replaced only once the new content is complete and synced, so a crash or
    // a full disk never costs the player's progress.
    CFile file;
    if (!file.OpenWriteSafe(name, false)) {
        LogError(L"Couldn't open %ls to save stats", name);
        return false;
    }
    if (!file.Write(bytes.data(), static_cast<int>(bytes.size())) || !file.Commit()) {
        file.Close();
        LogError(L"Couldn't save stats to %ls", name);
        return false;
    }
    return true;
}

void CGameStats::SaveStatsIfLocal()
{
    if (!m_RemoteMode)
        SaveStats();
}

ZoneStats& CGameStats::GetZoneStats(int zone)
{
    if (!IsValidZone(zone)) {
        LogError(L"GetZoneStats: no zone %d", zone);
        m_ScratchZone.Reset(zone);
        return m_ScratchZone;
    }
    return m_Zones[zone];
}

LevelStats& CGameStats::GetLevelStats(int zone, int level)
{
    if (!IsValidZone(zone) || level < 1) {
        LogError(L"GetLevelStats: no level %d in zone %d", level, zone);
        m_ScratchLevel = MakeLevelStats(level);
        return m_ScratchLevel;
    }
    ZoneStats& z = m_Zones[zone];
    while (static_cast<int>(z.m_Levels.size()) < level)
        z.m_Levels.push_back(MakeLevelStats(static_cast<int>(z.m_Levels.size()) + 1));
    z.m_LevelCount = static_cast<int32_t>(z.m_Levels.size());
    LevelStats& record = z.m_Levels[level - 1];
    if (record.levelNumber == 0)
        record.levelNumber = level;
    return record;
}

void CGameStats::UnlockZone(int zone, bool withFirstLevel)
{
    ZoneStats& z = m_Zones[zone];
    if (z.m_Locked) {
        m_NewUnlocks = true;
        z.m_NewlyUnlocked = true;
    }
    z.m_ZoneIndex = zone;
    z.m_Locked = 0;
    if (withFirstLevel)
        GetLevelStats(zone, 1).locked = 0;
}

bool CGameStats::RecordLevelWin(int zone, int level, bool mastered)
{
    if (!IsValidZone(zone) || level < 1) {
        LogError(L"RecordLevelWin: no level %d in zone %d", level, zone);
        return false;
    }
    GetLevelStats(zone, level).wins += 1;
    bool result = false;
    const int levelCount = kZoneTable[zone].m_LevelCount;
    if (levelCount == kEndlessZone || level < levelCount) {
        GetLevelStats(zone, level + 1).locked = 0;
    } else {
        ZoneStats& z = m_Zones[zone];
        z.m_Completed = 1;
        // A zone played while still locked (a level change typed at the console) is open once
        // completed: a completed, locked zone would be refused, and its records lost, at the
        // next load.
        z.m_Locked = 0;
        if (mastered) {
            z.m_Mastered = 1;
            result = true;
        }
        for (int i = 0; i < kZoneCount; ++i)
            if (kZoneTable[i].m_UnlockedBy == zone)
                UnlockZone(i, true);
    }
    if (AreFinalZonesCompleted()) {
        for (int i = 1; i < kZoneCount; ++i)
            if (IsEndlessZone(i) && m_Zones[i].m_Locked)
                UnlockZone(i, false);
    }
    SaveStatsIfLocal();
    return result;
}

bool CGameStats::AreFinalZonesCompleted() const
{
    for (int z = 0; z < kZoneCount; ++z)
        if (IsFinalZone(z) && !m_Zones[z].m_Completed)
            return false;
    return true;
}

void CGameStats::ClearNewlyUnlocked()
{
    for (ZoneStats& zone : m_Zones)
        zone.m_NewlyUnlocked = false;
    m_NewUnlocks = false;
}

void CGameStats::SetAchievementFlag(int index, uint8_t value)
{
    if (index < 0 || index >= kAchievementCount) {
        LogWarning(L"SetAchievementFlag: no achievement %d", index);
        return;
    }
    m_Achievements[index] = value;
}

CGameStats& GetGameStats()
{
    static CGameStats s_Stats;
    return s_Stats;
}
