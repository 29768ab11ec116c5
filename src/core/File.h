#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "core/WideString.h"

// Files are named relative to two directories: the user's directory (".Tarvo" under HOME,
// ending in "/") and the installation directory ("./"). Reading looks in the user's directory
// first, so a file placed there overrides the installed one; writing always goes to the user's
// directory.
void SetUserDirectory(const CWideString& path);
const CWideString& GetUserDirectory();
// False until SetUserDirectory is called (the log holds its file lines until then), and again
// after ResetUserDirectory, which also points it back at "./".
bool IsUserDirectorySet();
void ResetUserDirectory();
void SetInstallDirectory(const CWideString& path);
const CWideString& GetInstallDirectory();

// A path as the bytes handed to the system, and back: our own names are UTF-8, the bytes of a
// folder taken from the system (HOME) come back unchanged (see kConvertPath).
std::string NativePath(const wchar_t* path);
CWideString PathFromNative(const std::string& bytes);

class CFile {
public:
    enum EState { kClosed = 0, kReading = 1, kWriting = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Loads the whole file (user's directory, then installation directory). The hint is kept
    // for callers that name a scope; the look-up order is always the same.
    virtual bool OpenRead(const wchar_t* name, int hint = 0);
    // Binary, truncating.
    virtual bool OpenWrite(const wchar_t* name);
    virtual bool IsAvailable() const { return true; }
    virtual void Close();

    // Writing that never damages the file already there: the bytes go to a temporary file in
    // the same directory, and Commit flushes, syncs and renames it over the name only when
    // every write succeeded. Closing without Commit discards the temporary file. A symbolic
    // link is written through: the temporary file goes beside its target, which is replaced.
    // A file that is read-only, or is not a regular file, is never replaced: the open fails.
    // Every failure is logged with the full path and the system's reason.
    bool OpenWriteSafe(const wchar_t* name, bool text);
    bool Commit();

    bool IsClosed() const { return m_State == kClosed; }
    bool IsReading() const { return m_State == kReading; }
    bool IsWriting() const { return m_State == kWriting; }
    int GetSize() const { return m_State == kReading ? m_Size : 0; }
    const CWideString& GetName() const { return m_Name; }
    void SetAutoFlush(bool on) { m_AutoFlush = on; }
    const uint8_t* GetData() const { return m_Data; }

    bool Read(void* destination, int n);
    int Tell() const;
    bool Seek(int offset);
    bool Write(const void* data, int n);

protected:
    bool OpenWriteCommon(const wchar_t* name, bool text, bool append);

private:
    void DiscardSafeWrite();
    void Opened(FILE* stream, const wchar_t* name);

    int m_State = kClosed;
    CWideString m_Name;
    FILE* m_Stream = nullptr;
    bool m_AutoFlush = false;
    int m_Size = 0;
    uint8_t* m_Data = nullptr;
    int m_Cursor = 0;
    // Set while a safe write is open: the temporary path and the path it replaces, as bytes.
    std::string m_TempPath;
    std::string m_FinalPath;
    bool m_WriteFailed = false;
    int m_WriteError = 0; // errno of the first failed write
};

// How a text file encodes what it writes. Reading always decodes UTF-8.
enum ETextEncoding {
    kTextNative,      // the user's locale encoding (UTF-8 wherever the locale is UTF-8 or C)
    kTextUtf8,        // UTF-8 without a byte-order mark
    kTextUtf8WithBom, // UTF-8, a new file starts with EF BB BF
};

class CTextFile : public CFile {
public:
    explicit CTextFile(ETextEncoding encoding = kTextNative) : m_WriteEncoding(encoding) {}
    ~CTextFile() override;

    // Decodes the whole file as UTF-8: a byte-order mark at the start is skipped, invalid
    // bytes become U+FFFD and are reported once as a warning naming the file.
    bool OpenRead(const wchar_t* name, int hint = 0) override;
    bool OpenWrite(const wchar_t* name) override;
    bool OpenAppend(const wchar_t* name);
    bool OpenWriteSafe(const wchar_t* name);
    void Close() override;

    const CWideString& GetText() const { return m_Text; }
    bool WriteText(const wchar_t* text, int length = -1);
    // Formats and writes; any length. False when not writing or when formatting fails.
    bool PrintF(const wchar_t* format, ...);

private:
    bool StartText();

    ETextEncoding m_WriteEncoding;
    CWideString m_Text;
};

enum class EFileOpen { Opened = 0, Failed = 22 };
// Opens a file by its full path (a "t" in the mode is dropped).
EFileOpen OpenNativeFile(FILE*& stream, const wchar_t* path, const wchar_t* mode);
int StatFile(const wchar_t* path, struct stat& info);
long FileLength(FILE* stream);
// Opens a regular file from the user's directory, else the installation directory; its size,
// or -1. The kind of file is checked without blocking: a named pipe or device is skipped with a
// warning naming it.
int OpenInDirectories(const wchar_t* name, FILE*& stream);
// Loads a whole regular file into a new[] array the caller deletes (with a null buffer only the
// size is found). The size, or -1 (missing, not a regular file, or a short read).
int LoadFile(const wchar_t* name, uint8_t** buffer);
// Whether anything stands under the name (user's directory, then installation directory).
bool FileExists(const wchar_t* name, bool userDirectoryOnly);
// The full path of the regular file to read under the name, looked up in the same order; a
// named pipe or device there is passed over with a warning.
bool FindFile(const wchar_t* name, bool userDirectoryOnly, CWideString& path);
// base + "0000" + extension in directory, with the first free four-digit counter.
bool FindFreeName(const wchar_t* base, const wchar_t* extension, const wchar_t* directory, CWideString& name);
// Creates a directory (mode 0777); true when it exists afterwards. A failure is logged with the
// system's reason.
bool MakeDirectory(const CWideString& path);

uint32_t SwapBytes32(uint32_t value);
float SwapFloatBytes(float value);
