/*
 * Picks the folder of the shipped files by testing up to two candidates for the marker file. Both
 * are cut from the executable's path as plain text, and the first match wins. If neither matches,
 * "./" comes back untested, marked kWorkingFolder.
 */
#include "core/InstallDirectory.h"

#include "core/File.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool HoldsGameFiles(const std::string& folder)
{
    struct stat st{};
    return stat((folder + kInstallMarkerFile).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "/a/b/" for "/a/b/c"; empty for a path with no folder.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder above "/a/b/" is "/a/"; the root stays the root.
std::string ParentFolder(const std::string& folder)
{
    // Without this, "/" would shrink to an empty string and the share folder would become a
    // relative path.
    if (folder.size() <= 1)
        return folder;
    return FolderOf(folder.substr(0, folder.size() - 1));
}

} // namespace

// For "/opt/bin/tarvo" this tries "/opt/bin/", then "/opt/share/tarvo/". An empty or relative path
// skips both tests.
InstallDirectory FindInstallDirectory(const std::string& executablePath)
{
    InstallDirectory found{CWideString(L"./"), EInstallLookup::kWorkingFolder};
    const std::string own = FolderOf(executablePath);
    if (own.empty() || own[0] != '/')
        return found;
    if (HoldsGameFiles(own)) {
        found = {PathFromNative(own), EInstallLookup::kBesideExecutable};
        return found;
    }
    // Written without "..": the log names the folder plainly.
    const std::string share = ParentFolder(own) + kShareFolder;
    if (HoldsGameFiles(share))
        found = {PathFromNative(share), EInstallLookup::kShareFolder};
    return found;
}

std::string RunningExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold a truncated path and is retried at twice the size, up to 1 << 20 bytes.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}
