/*
 * Writes finished attempts to the player's folder and reads replay files back. SaveAttempt encodes
 * the attempt once and gives the same bytes to SaveBest and then SaveRecent, which trim their
 * folders, oldest first, after writing. A best has one fixed name for its zone and level, so a
 * better attempt takes the place of the last, while recent files carry a rising number.
 * LoadReplayFile serves both playback and the comparison with the kept best, and reports a failure
 * as a code and a message.
 */
#include "replay/ReplayStore.h"

#include "core/File.h"
#include "core/Log.h"
#include "replay/ReplayBuild.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const wchar_t kReplaysFolder[] = L"Replays/";
const wchar_t kBestFolder[] = L"Replays/Best/";
const wchar_t kRecentFolder[] = L"Replays/Recent/";
const char kExtension[] = ".replay";

std::string UserPath(const CWideString& name) { return NativePath((GetUserDirectory() + name).CStr()); }

bool WriteSafely(const CWideString& name, const std::vector<uint8_t>& bytes)
{
    CFile file;
    if (!file.OpenWriteSafe(name.CStr(), false))
        return false;
    // Both the write and the Commit must succeed for the replay to count as written.
    if (!file.Write(bytes.data(), static_cast<int>(bytes.size())) || !file.Commit()) {
        file.Close();
        LogError(L"Couldn't write the replay %ls", name.CStr());
        return false;
    }
    return true;
}

struct KeptFile {
    fs::path m_Path;
    uintmax_t m_Size = 0;
    uint64_t m_Order = 0; // the recent ones' number, the best ones' time of writing
};

// The replay files of a folder (nothing else in it is touched).
std::vector<KeptFile> ListReplays(const std::string& folder, bool byNumber)
{
    std::vector<KeptFile> files;
    // Errors land in these codes instead of being thrown, so a folder that is missing gives an
    // empty list.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code statError;
        if (path.extension() != kExtension || !it->is_regular_file(statError))
            continue;
        KeptFile kept;
        kept.m_Path = path;
        kept.m_Size = it->file_size(statError);
        if (byNumber) {
            // Reads the leading digits and stops at the first other character:
            // "00000042-zone3-level1.replay" gives 42. A name without leading digits gives 0 and
            // sorts as the oldest.
            kept.m_Order = std::strtoull(path.filename().string().c_str(), nullptr, 10);
        } else {
            // Seconds and nanoseconds join into one number of nanoseconds. If stat fails the order
            // stays 0, so the file counts as the oldest.
            struct stat info {};
            if (stat(path.c_str(), &info) == 0)
                kept.m_Order = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
                               static_cast<uint64_t>(info.st_mtim.tv_nsec);
        }
        files.push_back(kept);
    }
    // Directory order is unspecified. RemoveOldest needs the oldest first and SaveRecent the
    // highest number last; the path settles ties.
    std::sort(files.begin(), files.end(), [](const KeptFile& a, const KeptFile& b) {
        return a.m_Order != b.m_Order ? a.m_Order < b.m_Order : a.m_Path < b.m_Path;
    });
    return files;
}

void RemoveOldest(std::vector<KeptFile>& files, size_t maxFiles, uintmax_t maxBytes, const fs::path& keep)
{
    uintmax_t total = 0;
    for (const KeptFile& f : files)
        total += f.m_Size;
    size_t count = files.size();
    // Goes on until both limits hold. With five files of 10 bytes and limits of 4 files and 35
    // bytes, the first removal leaves 4 and 40, the second 3 and 30, and it stops.
    for (const KeptFile& f : files) {
        if (count <= maxFiles && total <= maxBytes)
            break;
        // The kept file still counts towards the totals, so the folder can stay over a limit.
        // Paths are compared as spelled, so both must be built through UserPath.
        if (f.m_Path == keep)
            continue;
        std::error_code error;
        if (fs::remove(f.m_Path, error)) {
            total -= f.m_Size;
            --count;
        } else if (error) {
            LogWarning(L"Couldn't remove the old replay %ls: %ls", PathFromNative(f.m_Path.string()).CStr(),
                       CWideString::FromUtf8(error.message()).CStr());
        }
    }
}

// A best kept that this attempt beats, or that this build cannot play.
bool BeatsKeptBest(const ReplayData& replay, const std::string& bestPath)
{
    ReplayData kept;
    std::string message;
    // A missing file fails to load as well, so the first attempt that counts becomes the best.
    if (LoadReplayFile(bestPath, kept, message) != EReplayRead::kOk || !kept.m_End.m_CountsForBests)
        return true;
    // Strictly less: an equal time leaves the older best in place.
    return replay.m_End.m_ActiveTime < kept.m_End.m_ActiveTime;
}

} // namespace

bool CReplayStore::SaveRecent(const ReplayData& replay, const std::vector<uint8_t>& bytes) const
{
    const std::string folder = CReplayStore::RecentFolderPath();
    std::vector<KeptFile> files = ListReplays(folder, true);
    // One past the highest number, not the file count, because trimming removes the low numbers:
    // after 41 comes 42, even with 10 files left.
    const uint64_t number = files.empty() ? 1 : files.back().m_Order + 1;
    CWideString name;
    name.Format(L"%ls%08llu-zone%d-level%d.replay", kRecentFolder, static_cast<unsigned long long>(number),
                replay.m_Start.m_Zone, replay.m_Start.m_Level);
    if (!WriteSafely(name, bytes))
        return false;
    // Added at the end by hand, which keeps the list sorted since its number is the highest. The
    // path passed to RemoveOldest lives in this list, so that function must not erase entries from
    // it.
    files.push_back({fs::path(UserPath(name)), bytes.size(), number});
    RemoveOldest(files, m_Limits.m_RecentFiles, m_Limits.m_RecentBytes, files.back().m_Path);
    return true;
}

bool CReplayStore::SaveBest(const ReplayData& replay, const std::vector<uint8_t>& bytes) const
{
    const int zone = replay.m_Start.m_Zone, level = replay.m_Start.m_Level;
    // True here means that nothing failed, not that a new best was written.
    if (!replay.m_End.m_CountsForBests || !BeatsKeptBest(replay, CReplayStore::BestReplayPath(zone, level)))
        return true;
    if (!WriteSafely(CReplayStore::BestReplayName(zone, level), bytes))
        return false;
    LogPrint(L"The best replay of zone %d level %d is now this attempt (%.2f s)", zone, level,
             static_cast<double>(replay.m_End.m_ActiveTime));
    std::vector<KeptFile> files = ListReplays(UserPath(CWideString(kBestFolder)), false);
    // Listed after the write, so the new file is counted. UINTMAX_MAX switches the byte limit off,
    // leaving only the number of files.
    RemoveOldest(files, m_Limits.m_BestFiles, UINTMAX_MAX, fs::path(BestReplayPath(zone, level)));
    return true;
}

bool CReplayStore::SaveAttempt(const ReplayData& replay)
{
    MakeDirectory(GetUserDirectory() + kReplaysFolder);
    MakeDirectory(GetUserDirectory() + kBestFolder);
    MakeDirectory(GetUserDirectory() + kRecentFolder);
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    // Stored first so that a failed best does not keep SaveRecent from running.
    const bool best = SaveBest(replay, bytes);
    return SaveRecent(replay, bytes) && best;
}

CWideString CReplayStore::BestReplayName(int zone, int level)
{
    CWideString name;
    name.Format(L"%lszone%d-level%d.replay", kBestFolder, zone, level);
    return name;
}

bool CReplayStore::HasBestReplay(int zone, int level)
{
    // Looks for the file without decoding it, so LoadReplayFile may still refuse a replay reported
    // here.
    struct stat info {};
    return stat(BestReplayPath(zone, level).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CReplayStore::BestReplayPath(int zone, int level) { return UserPath(BestReplayName(zone, level)); }

std::string CReplayStore::RecentFolderPath() { return UserPath(CWideString(kRecentFolder)); }

EReplayRead LoadReplayFile(const std::string& path, ReplayData& replay, std::string& message)
{
    // Cleared at once, so a failure before decoding does not leave an earlier replay in the
    // caller's hands.
    replay = ReplayData();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        message = std::string("it cannot be read (") + std::strerror(errno) + ")";
        return EReplayRead::kNotAReplay;
    }
    // A named pipe or a device would block or never end: only a regular file is read.
    if (!S_ISREG(info.st_mode)) {
        message = "it is not a regular file";
        return EReplayRead::kNotAReplay;
    }
    // Checked before the buffer is made, which bounds the memory a file can ask for.
    if (static_cast<uintmax_t>(info.st_size) > kMaxReplayFileSize) {
        message = "it is not a Tarvo replay (far too large)";
        return EReplayRead::kNotAReplay;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        message = std::string("it cannot be read (") + std::strerror(errno) + ")";
        return EReplayRead::kNotAReplay;
    }
    // One byte more than the reported size, so a file that has grown since shows up as longer: 100
    // reported and 101 read.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(std::min(got, kMaxReplayFileSize + 1));
    return DecodeReplay(bytes.data(), bytes.size(), GetThisBuild(), replay, message);
}
