#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Log.h"

namespace tarvo_test {

// A fresh temporary directory, removed (with everything in it) at destruction.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Points HOME at a temporary directory and makes its ".Tarvo" folder the user's directory for
// the file layer; the install directory is a second temporary folder. The log is closed before
// and after so that each test's log lands in its own directory. Restores everything at the end.
class CTempHome {
public:
    CTempHome();
    ~CTempHome();
    const std::string& Home() const { return m_Home.Path(); }
    std::string UserDir() const { return m_Home.Path() + "/.Tarvo/"; }
    std::string InstallDir() const { return m_Install.Path() + "/"; }

private:
    CTempDir m_Home;
    CTempDir m_Install;
    std::string m_OldHome;
    bool m_HadHome;
};

// Collects every logged line while it is attached.
class CLogCapture : public ILogListener {
public:
    void Print(const wchar_t* text) override { m_Text += text; }
    std::wstring m_Text;
};

// Attaches a CLogCapture for its lifetime (and detaches after).
class CScopedLogCapture {
public:
    CScopedLogCapture();
    ~CScopedLogCapture();
    const std::wstring& Text() const { return m_Capture->m_Text; }
    void Clear() { m_Capture->m_Text.clear(); }
    bool Contains(const std::wstring& s) const { return Text().find(s) != std::wstring::npos; }

private:
    CSmartPtr<CLogCapture> m_Capture;
};

std::string ReadFileBytes(const std::string& path);
// UTF-8 text (a path, a log line) as wide text, to compare with what the game logs.
std::wstring Wide(const std::string& utf8);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

// For tests that need an X display: skips when there is none, but fails under CI=true, where a
// display must always be there.
#define TARVO_REQUIRE_DISPLAY()                                                                 \
    do {                                                                                        \
        if (!::tarvo_test::HaveDisplay()) {                                                     \
            if (::tarvo_test::InCI())                                                           \
                FAIL() << "no X display (DISPLAY unset or unreachable) and CI=true";            \
            GTEST_SKIP() << "no X display";                                                     \
        }                                                                                       \
    } while (0)

bool HaveDisplay();
bool InCI();

// Directory of the built game folder (TARVO_GAME_DIR) and the source tree.
std::string GameDir();
std::string SourceDir();

} // namespace tarvo_test
