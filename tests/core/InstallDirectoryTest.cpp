/*
 * Finds the game's data folder from the path of its executable and checks both the folder and the
 * rule that chose it. The table test builds a temporary tree for each case, calls
 * FindInstallDirectory on a path inside it and compares m_Path and m_Found. A second test feeds
 * paths that lead to no known place and expects "./". The last one hands the result to
 * SetInstallDirectory and reads through CFile, so the lookup and the order of user folder before
 * install folder are checked together.
 */
#include "core/InstallDirectory.h"

#include "core/File.h"
#include "support/TestSupport.h"

#include <filesystem>

using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

// Folders a game may be found in, each made in a temporary tree: "game/" (a build's game
// folder), "usr/bin/" with "usr/share/tarvo/" (an installed game).
struct LayoutCase {
    const char* name;
    // Each entry ends in a slash because the file name is appended as it stands: "game/" gives
    // "game/defaults.cfg".
    std::vector<std::string> markers; // folders holding defaults.cfg
    std::vector<std::string> folders; // folders made with a *folder* named defaults.cfg
    const char* executable;
    const char* expected; // the directory found, under the tree; null for "./"
    EInstallLookup lookup;
};

TEST(InstallDirectory, FoundFromTheExecutablesOwnPlace)
{
    const LayoutCase cases[] = {
        {"a build's game folder", {"game/"}, {}, "game/tarvo", "game/", EInstallLookup::kBesideExecutable},
        {"an installed game", {"usr/share/tarvo/"}, {}, "usr/bin/tarvo", "usr/share/tarvo/", EInstallLookup::kShareFolder},
        {"files beside the executable come first", {"usr/bin/", "usr/share/tarvo/"}, {}, "usr/bin/tarvo", "usr/bin/",
         EInstallLookup::kBesideExecutable},
        {"nothing anywhere", {}, {}, "usr/bin/tarvo", nullptr, EInstallLookup::kWorkingFolder},
        {"a folder named like the defaults is no game", {}, {"usr/share/tarvo/"}, "usr/bin/tarvo", nullptr,
         EInstallLookup::kWorkingFolder},
        {"only the share folder beside the executable's own folder counts", {"share/tarvo/"}, {}, "usr/bin/tarvo", nullptr,
         EInstallLookup::kWorkingFolder},
        {"a folder name that is not UTF-8", {"g\xff\xfe/share/tarvo/"}, {}, "g\xff\xfe/bin/tarvo", "g\xff\xfe/share/tarvo/",
         EInstallLookup::kShareFolder},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case: a defaults.cfg left in usr/share/tarvo/ by an earlier case
        // would turn "nothing anywhere" into a find.
        CTempDir root;
        for (const std::string& m : c.markers) {
            fs::create_directories(root / m);
            WriteFileBytes(root / (m + "defaults.cfg"), "// defaults\n");
        }
        // Here defaults.cfg itself becomes a directory, so a lookup that only asked whether the
        // name exists would wrongly accept the folder.
        for (const std::string& f : c.folders)
            fs::create_directories(root / (f + "defaults.cfg"));
        // The markers of the installed game make only usr/share/tarvo/, so usr/bin/ is made here
        // for the executable.
        fs::create_directories(fs::path(root / c.executable).parent_path());
        WriteFileBytes(root / c.executable, "");

        InstallDirectory found = FindInstallDirectory(root / c.executable);
        EXPECT_EQ(found.m_Found, c.lookup);
        const std::string expected = c.expected ? root / c.expected : "./";
        // Compared as native bytes: for the folder holding \xff\xfe this also shows that the wide
        // path turns back into the same bytes.
        EXPECT_EQ(NativePath(found.m_Path.CStr()), expected);
    }
}

TEST(InstallDirectory, NoUsableExecutablePathMeansTheWorkingFolder)
{
    // "bin/tarvo" does name a parent folder, yet the answer is "./" and not "bin/", as it is for
    // the bare name and the empty path.
    for (const char* path : {"", "tarvo", "bin/tarvo"}) {
        InstallDirectory found = FindInstallDirectory(path);
        EXPECT_EQ(found.m_Found, EInstallLookup::kWorkingFolder) << path;
        EXPECT_TRUE(found.m_Path.Equals(L"./")) << path;
    }
}

// The shipped files are then read through it, and the player's folder still overrides them.
TEST(InstallDirectory, ShippedFilesReadFromItAndOverriddenByThePlayers)
{
    CTempHome home;
    CTempDir root;
    fs::create_directories(root / "usr/share/tarvo");
    fs::create_directories(root / "usr/bin");
    WriteFileBytes(root / "usr/share/tarvo/defaults.cfg", "shipped defaults");
    WriteFileBytes(root / "usr/share/tarvo/bindings.cfg", "shipped bindings");
    // bindings.cfg lies in both folders and defaults.cfg only in the shipped one, so the first
    // read below shows the fallback and the second the override.
    WriteFileBytes(home.UserDir() + "bindings.cfg", "the player's bindings");
    SetInstallDirectory(FindInstallDirectory(root / "usr/bin/tarvo").m_Path);
    CFile f;
    ASSERT_TRUE(f.OpenRead(L"defaults.cfg"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "shipped defaults");
    // The same CFile is opened again without Close; its data and size must now be those of the
    // second file.
    ASSERT_TRUE(f.OpenRead(L"bindings.cfg"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "the player's bindings");
}

} // namespace
