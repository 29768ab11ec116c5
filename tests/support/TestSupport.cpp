/*
 * Gives tests throwaway directories, a redirected HOME, log capture, whole-file reads and writes,
 * and answers about the environment they run in. CTempHome relies on member order: its two
 * CTempDir members exist before its constructor body runs and are removed after its destructor
 * body, so HOME and the file layer are pointed away before the folders vanish. HOME and the file
 * layer's directories are shared by the whole process.
 */
#include "support/TestSupport.h"

#include "core/File.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarvo_test {

CTempDir::CTempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "tarvo-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = buf.data();
}

CTempDir::~CTempDir()
{
    // Errors go into ec because a destructor must not throw. Each entry gets its permissions
    // before the increment, which is when the iterator opens that directory.
    std::error_code ec;
    // Directories made read-only by a test must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(m_Path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_Path, ec);
}

CTempHome::CTempHome()
{
    // Copied before setenv, which may invalidate the pointer; m_HadHome tells an unset HOME from
    // an empty one.
    const char* h = getenv("HOME");
    m_HadHome = h != nullptr;
    m_OldHome = h ? h : "";
    DestroyLog();
    setenv("HOME", m_Home.Path().c_str(), 1);
    fs::create_directories(UserDir());
    SetUserDirectory(CWideString::FromUtf8(UserDir()));
    SetInstallDirectory(CWideString::FromUtf8(InstallDir()));
}

CTempHome::~CTempHome()
{
    DestroyLog();
    if (m_HadHome)
        setenv("HOME", m_OldHome.c_str(), 1);
    else
        unsetenv("HOME");
    ResetUserDirectory();
    SetInstallDirectory(CWideString(L"./"));
}

CScopedLogCapture::CScopedLogCapture() : m_Capture(new CLogCapture)
{
    GetLog().AttachConsole(CSmartPtr<ILogListener>(m_Capture));
    m_Capture->m_Text.clear(); // only what is logged from now on
}

CScopedLogCapture::~CScopedLogCapture() { GetLog().AttachConsole(CSmartPtr<ILogListener>()); }

std::string ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::wstring Wide(const std::string& utf8) { return CWideString::FromUtf8(utf8).CStr(); }

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool PathExists(const std::string& path) { return fs::exists(path); }

bool HaveDisplay()
{
    const char* d = getenv("DISPLAY");
    if (!d || !*d)
        return false;
    // A socket for the display number must exist (Xvfb listens on /tmp/.X11-unix/X<n>).
    std::string s = d;
    // ":1.0" has its colon at 0 and gives "1", so the socket looked for is X1; "host:0" counts as
    // present without a check.
    size_t colon = s.find(':');
    if (colon == std::string::npos)
        return true;
    std::string num = s.substr(colon + 1);
    size_t dot = num.find('.');
    if (dot != std::string::npos)
        num = num.substr(0, dot);
    if (colon > 0)
        return true; // a remote display: trust it
    return fs::exists("/tmp/.X11-unix/X" + num);
}

bool InCI()
{
    const char* ci = getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string GameDir()
{
    // Unset gives an empty string, so paths built on it start at the root.
    const char* d = getenv("TARVO_GAME_DIR");
    return d ? d : "";
}

std::string SourceDir()
{
    const char* d = getenv("TARVO_SOURCE_DIR");
    return d ? d : "";
}

} // namespace tarvo_test
