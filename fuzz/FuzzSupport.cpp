/*
 * Support code for the fuzz harnesses. The first call to ScratchFolder() makes the folder; the
 * file writer and the directory set-up both build their paths on it, so either may run first.
 * Failing to make the folder, to open an input file or to hold a property aborts the process.
 */
#include "FuzzSupport.h"

#include "core/File.h"
#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tarvo_fuzz {

namespace {

std::string MakeScratchFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path(error);
    std::string pattern = (base / "tarvo-fuzz-XXXXXX").string();
    // mkdtemp writes the real name over the six X's in place, so the pattern has to be a writable
    // string.
    if (!mkdtemp(pattern.data())) {
        std::perror("tarvo fuzz: mkdtemp");
        std::abort();
    }
    return pattern + "/";
}

// The folder, removed with everything in it when the process ends.
struct ScratchFolderOwner {
    std::string m_Path = MakeScratchFolder();
    ~ScratchFolderOwner()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }
};

} // namespace

const std::string& ScratchFolder()
{
    // Destroyed at a normal exit only: abort() runs no static destructors, so a run stopped by a
    // failed property leaves its folder behind.
    static const ScratchFolderOwner s_Folder;
    return s_Folder.m_Path;
}

void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = ScratchFolder() + name;
    std::error_code error;
    // The error is not looked at here: without the folder the file cannot open, and the stream
    // test below aborts.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "tarvo fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void UseScratchDirectories(const std::string& installFolder)
{
    const std::string user = ScratchFolder() + "user/";
    const std::string install = installFolder.empty() ? ScratchFolder() + "install/" : installFolder;
    std::error_code error;
    std::filesystem::create_directories(user, error);
    std::filesystem::create_directories(install, error);
    SetUserDirectory(PathFromNative(user));
    SetInstallDirectory(PathFromNative(install));
}

namespace {

class CDropLines : public ILogListener {
public:
    void Print(const wchar_t*) override {}
};

} // namespace

void DropLogLines() { GetLog().AttachConsole(CSmartPtr<ILogListener>(new CDropLines)); }

void PropertyFailed(const char* what)
{
    std::fprintf(stderr, "tarvo fuzz: property failed: %s\n", what);
    std::abort();
}

} // namespace tarvo_fuzz
