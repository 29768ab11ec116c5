/*
 * Reads and writes the game's files under two directories. Reading tries the user directory before
 * the install directory and loads the whole file into memory, from where CFile hands it out; CFile
 * writes to the user directory alone. Both ways open through OpenRegular, which turns away
 * anything but a regular file. A safe write fills a temporary file beside the target and Commit
 * moves it into place, while closing without Commit throws it away. CTextFile adds the conversion
 * between wide text and the bytes on disk.
 */
#include "core/File.h"

#include "core/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct UserDirectoryState {
    // Directories are joined to file names with nothing between, so each must end in a slash.
    CWideString m_Path{L"./"};
    bool m_Set = false;
};

UserDirectoryState& UserDirectory()
{
    static UserDirectoryState s_Dir;
    return s_Dir;
}

CWideString& InstallDirectory()
{
    static CWideString s_Dir(L"./");
    return s_Dir;
}

std::string PathBytes(const wchar_t* path) { return WideToNarrowString(path, kConvertPath); }

// The system's text for an error number.
CWideString ReasonText(int error)
{
    char buffer[256];
    // The GNU form, which returns the text and may leave the buffer unused, so only the returned
    // pointer counts.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return NarrowToWideString(text ? text : "unknown error", kConvertUser);
}

void LogPathError(const wchar_t* what, const std::string& path, const wchar_t* reason)
{
    LogError(L"%ls %ls: %ls", what, PathFromNative(path).CStr(), reason);
}

void LogPathErrno(const wchar_t* what, const std::string& path, int error)
{
    LogPathError(what, path, ReasonText(error).CStr());
}

enum class EOpenOutcome {
    kOpened,
    kFailed,     // errno tells why
    kNotRegular, // a folder, named pipe, device or socket
};

// Opens without ever blocking (a named pipe with no writer, or with no reader, would otherwise
// hold the game in open) and keeps the descriptor only when it names a regular file.
EOpenOutcome OpenRegular(const std::string& path, int flags, int& fd)
{
    // O_CLOEXEC keeps programs the game launches, such as the browser, from inheriting the file.
    fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == ENXIO ? EOpenOutcome::kNotRegular : EOpenOutcome::kFailed; // ENXIO: a pipe no one reads
    // Checked on the open descriptor rather than on the path, so the answer is about the very file
    // that was opened.
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
        return EOpenOutcome::kNotRegular;
    }
    // Non-blocking mode served only for the opening; reads and writes then behave as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return EOpenOutcome::kOpened;
}

void WarnNotRegular(const std::string& path)
{
    LogWarning(L"%ls is not a regular file (a folder, named pipe or device?); skipped", PathFromNative(path).CStr());
}

// The name made by a rename lives in the directory, which needs its own fsync for it to outlast a
// power cut. Failure is ignored, since the new file is already in place. "/a/b.cfg" gives "/a",
// "/b.cfg" gives "/" and a bare name gives ".".
void SyncDirectoryOf(const std::string& path)
{
    std::string dir = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        dir = slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The file a path finally names, following symbolic links (also one whose target does not exist
// yet). False, with errno set, on a loop or an unreadable link.
bool FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true; // missing (a new file) or not a link: this is the file
        // One byte more than the link's stated length: a result that fills the whole buffer may
        // have been cut short and is refused.
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= link.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(link.data(), static_cast<size_t>(n));
        if (next.empty()) {
            errno = ENOENT;
            return false;
        }
        // A relative link counts from the folder that holds it: "/a/cfg" pointing to "b/new"
        // becomes "/a/b/new".
        if (next[0] != '/') {
            size_t slash = target.rfind('/');
            if (slash != std::string::npos)
                next = target.substr(0, slash + 1) + next;
        }
        target = next;
    }
    // Forty links in a row are taken for a loop.
    errno = ELOOP;
    return false;
}

// Why an existing file must not be replaced by a save, or null when it may be.
const wchar_t* RefusalToReplace(const std::string& path, mode_t& mode, bool& exists)
{
    struct stat st{};
    exists = stat(path.c_str(), &st) == 0;
    if (!exists)
        return nullptr;
    mode = st.st_mode & 07777;
    if (!S_ISREG(st.st_mode))
        return L"it is not a regular file";
    // The permission bits count even where the system would let us write (as root): a file
    // the player made read-only stays as it is.
    if ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0)
        return L"the file is read-only";
    return nullptr;
}

} // namespace

void SetUserDirectory(const CWideString& path)
{
    UserDirectory().m_Path = path;
    UserDirectory().m_Set = true;
}
const CWideString& GetUserDirectory() { return UserDirectory().m_Path; }
bool IsUserDirectorySet() { return UserDirectory().m_Set; }
void ResetUserDirectory() { UserDirectory() = UserDirectoryState(); }
void SetInstallDirectory(const CWideString& path) { InstallDirectory() = path; }
const CWideString& GetInstallDirectory() { return InstallDirectory(); }

std::string NativePath(const wchar_t* path) { return PathBytes(path); }
CWideString PathFromNative(const std::string& bytes) { return NarrowToWideString(bytes, kConvertPath); }

// ---- CFile ----

CFile::~CFile() { Close(); }

bool CFile::OpenRead(const wchar_t* name, int /*hint*/)
{
    Close();
    uint8_t* data = nullptr;
    // LoadFile hands over an array that this object owns from here on; Close frees it with
    // delete[].
    int size = LoadFile(name, &data);
    if (size < 0)
        return false;
    m_Data = data;
    m_Size = size;
    m_Cursor = 0;
    m_Name = name;
    m_State = kReading;
    return true;
}

bool CFile::OpenWrite(const wchar_t* name) { return OpenWriteCommon(name, false, false); }

void CFile::Opened(FILE* stream, const wchar_t* name)
{
    m_Stream = stream;
    m_Name = name;
    m_State = kWriting;
    m_WriteFailed = false;
    m_WriteError = 0;
}

bool CFile::OpenWriteCommon(const wchar_t* name, bool /*text*/, bool append)
{
    Close();
    if (!name || !name[0])
        return false;
    std::string path = PathBytes((GetUserDirectory() + name).CStr());
    // Opened before truncating, so that a named pipe or a device is never written into.
    int fd = -1;
    EOpenOutcome outcome = OpenRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), fd);
    if (outcome == EOpenOutcome::kNotRegular) {
        WarnNotRegular(path);
        return false;
    }
    if (outcome == EOpenOutcome::kFailed) {
        LogPathErrno(L"Couldn't open", path, errno);
        return false;
    }
    FILE* stream = nullptr;
    // In append mode nothing is cut. fdopen takes over the descriptor only on success, so on
    // failure it is closed by hand.
    if ((!append && ftruncate(fd, 0) != 0) || !(stream = fdopen(fd, append ? "ab" : "wb"))) {
        LogPathErrno(L"Couldn't open", path, errno);
        close(fd);
        return false;
    }
    Opened(stream, name);
    return true;
}

bool CFile::OpenWriteSafe(const wchar_t* name, bool /*text*/)
{
    Close();
    if (!name || !name[0])
        return false;
    const std::string named = PathBytes((GetUserDirectory() + name).CStr());
    std::string final;
    // The player's link is kept by replacing the file it names: renaming over the link itself
    // would turn it into a plain file.
    if (!FollowLinks(named, final)) {
        LogPathErrno(L"Couldn't follow the link", named, errno);
        return false;
    }
    mode_t mode = 0;
    bool exists = false;
    if (const wchar_t* refusal = RefusalToReplace(final, mode, exists)) {
        LogPathError(L"Won't replace", final, refusal);
        return false;
    }
    // In the same directory as the target, because rename works only within one file system.
    const std::string temp = final + ".tmp";
    // A stale link left under the temporary name is not followed.
    int fd = -1;
    EOpenOutcome outcome = OpenRegular(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, fd);
    if (outcome == EOpenOutcome::kNotRegular) {
        LogPathError(L"Couldn't create", temp, L"something other than a file has that name");
        return false;
    }
    if (outcome == EOpenOutcome::kFailed) {
        LogPathErrno(L"Couldn't create", temp, errno);
        return false;
    }
    // The new file keeps the permissions the player gave the old one.
    if (exists)
        fchmod(fd, mode);
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        LogPathErrno(L"Couldn't create", temp, errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    Opened(stream, name);
    // A filled m_TempPath is what marks this as a safe write: Close then discards it and Commit
    // accepts it.
    m_TempPath = temp;
    m_FinalPath = final;
    return true;
}

// Expects m_TempPath to be set. Commit may have closed the stream already, hence the null check.
void CFile::DiscardSafeWrite()
{
    if (m_Stream)
        fclose(m_Stream);
    m_Stream = nullptr;
    unlink(m_TempPath.c_str());
    m_TempPath.clear();
    m_FinalPath.clear();
}

bool CFile::Commit()
{
    if (m_State != kWriting || m_TempPath.empty())
        return false;
    int error = m_WriteFailed ? m_WriteError : 0;
    bool renaming = false;
    // The order matters: flush the stream, fsync the data, close, and only then rename. Renaming
    // first could leave an empty or partial file under the final name after a crash. An earlier
    // failed Write skips all of it.
    if (!error && (fflush(m_Stream) != 0 || fsync(fileno(m_Stream)) != 0))
        error = errno;
    if (!error) {
        int closed = fclose(m_Stream);
        // Cleared whatever fclose answered, because a stream must not be closed twice.
        m_Stream = nullptr;
        if (closed != 0)
            error = errno;
    }
    if (!error && rename(m_TempPath.c_str(), m_FinalPath.c_str()) != 0) {
        error = errno;
        renaming = true;
    }
    if (error) {
        if (renaming)
            LogPathErrno(L"Couldn't replace", m_FinalPath, error);
        else
            LogPathErrno(L"Couldn't write", m_TempPath, error);
        DiscardSafeWrite();
    } else {
        SyncDirectoryOf(m_FinalPath);
        m_TempPath.clear();
        m_FinalPath.clear();
    }
    m_State = kClosed;
    m_Name.Clear();
    return error == 0;
}

void CFile::Close()
{
    if (m_State == kReading) {
        delete[] m_Data;
        m_Data = nullptr;
        m_Size = 0;
        m_Cursor = 0;
    } else if (m_State == kWriting) {
        if (!m_TempPath.empty()) {
            DiscardSafeWrite(); // never committed: the old file stays as it was
        } else if (m_Stream) {
            fclose(m_Stream);
            m_Stream = nullptr;
        }
    }
    m_State = kClosed;
    m_Name.Clear();
}

bool CFile::Read(void* destination, int n)
{
    if (m_State != kReading || !destination || n < 0)
        return false;
    if (n == 0)
        return true;
    // Written as a subtraction so that a huge n cannot overflow. A read that does not fit copies
    // nothing and leaves the cursor where it was.
    if (m_Size - m_Cursor < n)
        return false;
    std::memcpy(destination, m_Data + m_Cursor, n);
    m_Cursor += n;
    return true;
}

int CFile::Tell() const
{
    if (m_State == kReading)
        return m_Cursor;
    if (m_State == kWriting)
        return static_cast<int>(ftell(m_Stream));
    return 0;
}

bool CFile::Seek(int offset)
{
    if (m_State == kReading) {
        // An offset of m_Size itself is allowed: it is the end, where only reads of 0 bytes
        // succeed.
        if (offset < 0 || offset > m_Size)
            return false;
        m_Cursor = offset;
        return true;
    }
    if (m_State == kWriting)
        return fseek(m_Stream, offset, SEEK_SET) == 0;
    return false;
}

bool CFile::Write(const void* data, int n)
{
    if (m_State != kWriting || !data || n < 0)
        return false;
    if (n == 0)
        return true;
    // Cleared so that an old error is not reported when the stream fails without setting one; EIO
    // then stands in.
    errno = 0;
    if (fwrite(data, 1, n, m_Stream) != static_cast<size_t>(n) || (m_AutoFlush && fflush(m_Stream) != 0)) {
        if (!m_WriteFailed)
            m_WriteError = errno ? errno : EIO;
        // Remembered until the next opening: even if later writes succeed, Commit refuses the
        // file.
        m_WriteFailed = true;
        return false;
    }
    return true;
}

// ---- CTextFile ----

CTextFile::~CTextFile() { Close(); }

bool CTextFile::OpenRead(const wchar_t* name, int hint)
{
    if (!CFile::OpenRead(name, hint))
        return false;
    const char* bytes = reinterpret_cast<const char*>(GetData());
    int size = GetSize();
    // A byte-order mark is dropped, so that it does not end up as the first character of the text.
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    int invalid = 0;
    std::wstring text = DecodeUtf8(bytes, size, &invalid);
    m_Text.Assign(text.c_str(), static_cast<int>(text.size()));
    if (invalid > 0)
        LogWarning(L"%ls is not valid UTF-8: %i bad byte(s) replaced.", name, invalid);
    return true;
}

bool CTextFile::StartText()
{
    if (m_WriteEncoding == kTextUtf8WithBom && !Write("\xEF\xBB\xBF", 3)) {
        Close();
        return false;
    }
    return true;
}

bool CTextFile::OpenWrite(const wchar_t* name) { return OpenWriteCommon(name, true, false) && StartText(); }

// Writes no byte-order mark even when the encoding asks for one: it would land after the text
// already there.
bool CTextFile::OpenAppend(const wchar_t* name) { return OpenWriteCommon(name, true, true); }

bool CTextFile::OpenWriteSafe(const wchar_t* name) { return CFile::OpenWriteSafe(name, true) && StartText(); }

void CTextFile::Close()
{
    m_Text.Clear();
    CFile::Close();
}

bool CTextFile::WriteText(const wchar_t* text, int length)
{
    if (!text)
        return false;
    if (length < 0)
        length = static_cast<int>(std::wcslen(text));
    if (length == 0)
        return true;
    std::string bytes;
    if (m_WriteEncoding == kTextNative) {
        char* n = WideToNarrow(text, length, kConvertUser);
        bytes = n;
        delete[] n;
    } else {
        bytes = EncodeUtf8(text, length);
    }
    return Write(bytes.data(), static_cast<int>(bytes.size()));
}

bool CTextFile::PrintF(const wchar_t* format, ...)
{
    if (!IsWriting() || !format)
        return false;
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        va_list args;
        // Started anew for each try, because vswprintf uses the argument list up.
        va_start(args, format);
        int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return WriteText(buffer.data(), n);
        // vswprintf cannot tell "too long" from a bad format: grow, up to a sane bound.
        if (buffer.size() >= (1u << 24))
            return false;
        // From 1024 the size grows to 4096, 16384 and so on up to 16777216, where the next failure
        // gives up.
        buffer.resize(buffer.size() * 4);
    }
}

// ---- free functions ----

EFileOpen OpenNativeFile(FILE*& stream, const wchar_t* path, const wchar_t* mode)
{
    std::string m = PathBytes(mode);
    // Drops the "t" of modes such as "rt", giving "r".
    std::string clean;
    for (char c : m)
        if (c != 't')
            clean += c;
    stream = fopen(PathBytes(path).c_str(), clean.c_str());
    return stream ? EFileOpen::Opened : EFileOpen::Failed;
}

int StatFile(const wchar_t* path, struct stat& info) { return stat(PathBytes(path).c_str(), &info); }

long FileLength(FILE* stream)
{
    long here = ftell(stream);
    if (fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(stream);
    fseek(stream, here, SEEK_SET);
    return end;
}

// A usable file in the user directory hides one of the same name in the install directory.
// Whatever cannot be used there, such as a folder, lets the search go on. The caller gets an open
// stream to close; a size of 0 is a success, -1 is the failure.
int OpenInDirectories(const wchar_t* name, FILE*& stream)
{
    stream = nullptr;
    if (!name || !name[0])
        return -1;
    const CWideString* dirs[2] = {&GetUserDirectory(), &GetInstallDirectory()};
    for (const CWideString* dir : dirs) {
        std::string path = PathBytes((*dir + name).CStr());
        int fd = -1;
        EOpenOutcome outcome = OpenRegular(path, O_RDONLY, fd);
        if (outcome == EOpenOutcome::kNotRegular) {
            WarnNotRegular(path);
            continue;
        }
        if (outcome == EOpenOutcome::kFailed) {
            // Absence is normal here, since the file may be in the other directory, so only other
            // errors are logged.
            if (errno != ENOENT && errno != ENOTDIR)
                LogPathErrno(L"Couldn't read", path, errno);
            continue;
        }
        FILE* f = fdopen(fd, "rb");
        if (!f) {
            close(fd);
            continue;
        }
        long size = FileLength(f);
        // The size is returned as an int, so anything over 2147483647 bytes is passed over.
        if (size < 0 || size > 0x7fffffff) {
            fclose(f);
            continue;
        }
        stream = f;
        return static_cast<int>(size);
    }
    return -1;
}

// With a null buffer only the size is found. Otherwise the caller owns the array and frees it with
// delete[]; on failure the caller's pointer is left untouched.
int LoadFile(const wchar_t* name, uint8_t** buffer)
{
    FILE* f = nullptr;
    int size = OpenInDirectories(name, f);
    if (size < 0)
        return -1;
    if (buffer) {
        // At least one byte, so an empty file also yields a real array.
        uint8_t* data = new uint8_t[size > 0 ? size : 1];
        if (size > 0 && fread(data, 1, size, f) != static_cast<size_t>(size)) {
            delete[] data;
            fclose(f);
            return -1;
        }
        *buffer = data;
    }
    fclose(f);
    return size;
}

// Takes folders and other non-files as existing as well, which suits FindFreeName: such a name is
// not free either.
bool FileExists(const wchar_t* name, bool userDirectoryOnly)
{
    if (!name || !name[0])
        return false;
    struct stat st{};
    if (StatFile((GetUserDirectory() + name).CStr(), st) == 0)
        return true;
    return !userDirectoryOnly && StatFile((GetInstallDirectory() + name).CStr(), st) == 0;
}

bool FindFile(const wchar_t* name, bool userDirectoryOnly, CWideString& path)
{
    if (!name || !name[0])
        return false;
    const CWideString* dirs[2] = {&GetUserDirectory(), &GetInstallDirectory()};
    for (int i = 0; i < (userDirectoryOnly ? 1 : 2); ++i) {
        CWideString candidate = *dirs[i] + name;
        struct stat st{};
        if (StatFile(candidate.CStr(), st) != 0)
            continue;
        // Whoever asks opens the file to read it: a named pipe there would hold them up.
        if (!S_ISREG(st.st_mode)) {
            WarnNotRegular(PathBytes(candidate.CStr()));
            continue;
        }
        path = candidate;
        return true;
    }
    return false;
}

// Tries 0 to 9999: base "shot" and extension ".png" give "shot0000.png", "shot0001.png" and so on.
// The name is only checked, not reserved, and the result stays untouched when all are taken.
bool FindFreeName(const wchar_t* base, const wchar_t* extension, const wchar_t* directory, CWideString& name)
{
    for (int i = 0; i < 10000; ++i) {
        CWideString candidate;
        candidate.Format(L"%ls%ls%04d%ls", directory ? directory : L"", base ? base : L"", i,
                         extension ? extension : L"");
        if (!FileExists(candidate.CStr(), false)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

bool MakeDirectory(const CWideString& path)
{
    std::string p = PathBytes(path.CStr());
    if (mkdir(p.c_str(), 0777) == 0)
        return true;
    // Saved at once, because stat may overwrite errno.
    int error = errno;
    struct stat st{};
    // A folder already there is a success; any other thing with that name is reported as not being
    // a directory.
    if (error == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    LogPathErrno(L"Couldn't make the folder", p, error == EEXIST ? ENOTDIR : error);
    return false;
}

// 0x11223344 becomes 0x44332211: the four terms are 0x11, 0x2200, 0x330000 and 0x44000000.
uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

float SwapFloatBytes(float value)
{
    uint32_t bits;
    // memcpy moves the bit pattern as it is; a cast would convert the number, and reading through
    // a pointer of another type is undefined.
    std::memcpy(&bits, &value, 4);
    bits = SwapBytes32(bits);
    std::memcpy(&value, &bits, 4);
    return value;
}
