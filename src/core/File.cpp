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

CWideString& UserDirectory()
{
    static CWideString s_Dir(L"./");
    return s_Dir;
}

CWideString& InstallDirectory()
{
    static CWideString s_Dir(L"./");
    return s_Dir;
}

std::string PathBytes(const wchar_t* path) { return WideToNarrowString(path, kConvertUtf8); }

bool IsRegularStream(FILE* stream)
{
    struct stat st{};
    return fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode);
}

void SyncDirectoryOf(const std::string& path)
{
    std::string dir = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        dir = slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

void SetUserDirectory(const CWideString& path) { UserDirectory() = path; }
const CWideString& GetUserDirectory() { return UserDirectory(); }
void SetInstallDirectory(const CWideString& path) { InstallDirectory() = path; }
const CWideString& GetInstallDirectory() { return InstallDirectory(); }

// ---- CFile ----

CFile::~CFile() { Close(); }

bool CFile::OpenRead(const wchar_t* name, int /*hint*/)
{
    Close();
    uint8_t* data = nullptr;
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

bool CFile::OpenWriteCommon(const wchar_t* name, bool text, bool append)
{
    Close();
    if (!name || !name[0])
        return false;
    CWideString path = GetUserDirectory() + name;
    const wchar_t* mode = append ? (text ? L"at" : L"ab") : (text ? L"wt" : L"wb");
    FILE* stream = nullptr;
    if (OpenNativeFile(stream, path.CStr(), mode) != EFileOpen::Opened)
        return false;
    m_Stream = stream;
    m_Name = name;
    m_State = kWriting;
    m_WriteFailed = false;
    return true;
}

bool CFile::OpenWriteSafe(const wchar_t* name, bool /*text*/)
{
    Close();
    if (!name || !name[0])
        return false;
    CWideString final = GetUserDirectory() + name;
    CWideString temp = final + L".tmp";
    FILE* stream = nullptr;
    if (OpenNativeFile(stream, temp.CStr(), L"wb") != EFileOpen::Opened)
        return false;
    m_Stream = stream;
    m_Name = name;
    m_State = kWriting;
    m_WriteFailed = false;
    m_TempPath = temp;
    m_FinalPath = final;
    return true;
}

void CFile::DiscardSafeWrite()
{
    if (m_Stream)
        fclose(m_Stream);
    m_Stream = nullptr;
    unlink(PathBytes(m_TempPath.CStr()).c_str());
    m_TempPath.Clear();
    m_FinalPath.Clear();
}

bool CFile::Commit()
{
    if (m_State != kWriting || m_TempPath.IsEmpty())
        return false;
    bool ok = !m_WriteFailed && fflush(m_Stream) == 0 && fsync(fileno(m_Stream)) == 0;
    if (ok) {
        ok = fclose(m_Stream) == 0;
        m_Stream = nullptr;
    }
    std::string temp = PathBytes(m_TempPath.CStr());
    std::string final = PathBytes(m_FinalPath.CStr());
    if (ok)
        ok = rename(temp.c_str(), final.c_str()) == 0;
    if (ok) {
        SyncDirectoryOf(final);
        m_TempPath.Clear();
        m_FinalPath.Clear();
    } else {
        DiscardSafeWrite();
    }
    m_State = kClosed;
    m_Name.Clear();
    return ok;
}

void CFile::Close()
{
    if (m_State == kReading) {
        delete[] m_Data;
        m_Data = nullptr;
        m_Size = 0;
        m_Cursor = 0;
    } else if (m_State == kWriting) {
        if (!m_TempPath.IsEmpty()) {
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
    if (fwrite(data, 1, n, m_Stream) != static_cast<size_t>(n)) {
        m_WriteFailed = true;
        return false;
    }
    if (m_AutoFlush && fflush(m_Stream) != 0) {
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
        va_start(args, format);
        int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return WriteText(buffer.data(), n);
        // vswprintf cannot tell "too long" from a bad format: grow, up to a sane bound.
        if (buffer.size() >= (1u << 24))
            return false;
        buffer.resize(buffer.size() * 4);
    }
}

// ---- free functions ----

EFileOpen OpenNativeFile(FILE*& stream, const wchar_t* path, const wchar_t* mode)
{
    std::string m = PathBytes(mode);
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

int OpenInDirectories(const wchar_t* name, FILE*& stream)
{
    stream = nullptr;
    if (!name || !name[0])
        return -1;
    const CWideString* dirs[2] = {&GetUserDirectory(), &GetInstallDirectory()};
    for (const CWideString* dir : dirs) {
        CWideString path = *dir + name;
        FILE* f = nullptr;
        if (OpenNativeFile(f, path.CStr(), L"rb") != EFileOpen::Opened)
            continue;
        if (!IsRegularStream(f)) {
            fclose(f);
            continue;
        }
        long size = FileLength(f);
        if (size < 0 || size > 0x7fffffff) {
            fclose(f);
            continue;
        }
        stream = f;
        return static_cast<int>(size);
    }
    return -1;
}

int LoadFile(const wchar_t* name, uint8_t** buffer)
{
    FILE* f = nullptr;
    int size = OpenInDirectories(name, f);
    if (size < 0)
        return -1;
    if (buffer) {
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

bool FileExists(const wchar_t* name, bool userDirectoryOnly)
{
    CWideString path;
    return FindFile(name, userDirectoryOnly, path);
}

bool FindFile(const wchar_t* name, bool userDirectoryOnly, CWideString& path)
{
    if (!name || !name[0])
        return false;
    struct stat st{};
    CWideString user = GetUserDirectory() + name;
    if (StatFile(user.CStr(), st) == 0) {
        path = user;
        return true;
    }
    if (userDirectoryOnly)
        return false;
    CWideString install = GetInstallDirectory() + name;
    if (StatFile(install.CStr(), st) == 0) {
        path = install;
        return true;
    }
    return false;
}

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
    std::string p = WideToNarrowString(path.CStr(), kConvertUser);
    if (mkdir(p.c_str(), 0777) == 0)
        return true;
    struct stat st{};
    return errno == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

float SwapFloatBytes(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = SwapBytes32(bits);
    std::memcpy(&value, &bits, 4);
    return value;
}
