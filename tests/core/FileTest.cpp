#include "core/File.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo_test;
namespace fs = std::filesystem;

namespace {

// A named pipe that nothing writes to or reads from: opening it the ordinary way blocks for
// ever. The alarm turns such a hang into a failure instead of a stalled test run.
class CFifoGuard {
public:
    CFifoGuard() { alarm(60); }
    ~CFifoGuard() { alarm(0); }
};

std::string ModeOf(const std::string& path)
{
    struct stat st{};
    stat(path.c_str(), &st);
    char text[8];
    std::snprintf(text, sizeof text, "%03o", st.st_mode & 0777);
    return text;
}

TEST(File, UserDirectoryOverridesInstallDirectory)
{
    CTempHome home;
    WriteFileBytes(home.InstallDir() + "a.cfg", "install");
    WriteFileBytes(home.InstallDir() + "b.cfg", "only install");
    WriteFileBytes(home.UserDir() + "a.cfg", "user");
    CFile f;
    ASSERT_TRUE(f.OpenRead(L"a.cfg"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "user");
    ASSERT_TRUE(f.OpenRead(L"b.cfg"));
    EXPECT_EQ(f.GetSize(), 12);
    EXPECT_TRUE(f.GetName().Equals(L"b.cfg"));
    EXPECT_FALSE(f.OpenRead(L"missing.cfg"));
    EXPECT_TRUE(f.IsClosed());
    EXPECT_TRUE(FileExists(L"b.cfg", false));
    EXPECT_FALSE(FileExists(L"b.cfg", true));
}

TEST(File, ReadSeekAndCursor)
{
    CTempHome home;
    WriteFileBytes(home.UserDir() + "empty", "");
    WriteFileBytes(home.UserDir() + "four", "abcd");
    CFile f;
    char buf[8] = {};
    ASSERT_TRUE(f.OpenRead(L"empty"));
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_TRUE(f.Read(buf, 0));
    EXPECT_FALSE(f.Read(buf, 1));
    EXPECT_TRUE(f.Seek(0));
    EXPECT_FALSE(f.Seek(1));

    ASSERT_TRUE(f.OpenRead(L"four"));
    EXPECT_TRUE(f.Read(buf, 1));
    EXPECT_FALSE(f.Read(buf, 4)) << "one byte more than remains";
    EXPECT_EQ(f.Tell(), 1);
    EXPECT_TRUE(f.Read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "bcd");
    EXPECT_TRUE(f.Seek(4));
    EXPECT_FALSE(f.Read(buf, 1));
    EXPECT_FALSE(f.Seek(5));
    EXPECT_FALSE(f.Seek(-1));
    EXPECT_EQ(f.Tell(), 4);
}

TEST(File, RefusesDirectoriesAndNonRegularFiles)
{
    CTempHome home;
    mkdir((home.UserDir() + "adir").c_str(), 0777);
    CFile f;
    EXPECT_FALSE(f.OpenRead(L"adir"));
    EXPECT_EQ(LoadFile(L"adir", nullptr), -1);
    // /dev/null is a character device: never read as a file.
    SetInstallDirectory(CWideString(L"/dev/"));
    EXPECT_FALSE(f.OpenRead(L"null"));
}

// Every file the game reads or appends to: a named pipe under its name never blocks, is skipped
// with a warning naming it, and reading falls back to the installed file.
TEST(File, NamedPipesAreSkippedWithoutBlocking)
{
    CTempHome home;
    CFifoGuard guard;
    const std::string pipe = home.UserDir() + "Config.cfg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    WriteFileBytes(home.InstallDir() + "Config.cfg", "installed");
    CScopedLogCapture log;
    const std::wstring warning = L"WARNING: " + Wide(pipe) + L" is not a regular file";

    CTextFile text;
    ASSERT_TRUE(text.OpenRead(L"Config.cfg"));
    EXPECT_TRUE(text.GetText().Equals(L"installed"));
    EXPECT_TRUE(log.Contains(warning)) << log.Text();

    log.Clear();
    CWideString found;
    ASSERT_TRUE(FindFile(L"Config.cfg", false, found)) << "found in the installation directory";
    EXPECT_EQ(NativePath(found.CStr()), home.InstallDir() + "Config.cfg");
    EXPECT_TRUE(log.Contains(warning)) << log.Text();
    EXPECT_TRUE(FileExists(L"Config.cfg", true)) << "it is there, though";

    for (bool append : {true, false}) {
        log.Clear();
        CTextFile out;
        EXPECT_FALSE(append ? out.OpenAppend(L"Config.cfg") : out.OpenWrite(L"Config.cfg"));
        EXPECT_TRUE(log.Contains(warning)) << log.Text();
    }
    struct stat st{};
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it was";
}

// Saving through a symbolic link writes its target (the temporary file beside the target) and
// leaves the link in place; a link that leads nowhere yet makes the target.
TEST(File, SafeWriteGoesThroughSymbolicLinks)
{
    CTempHome home;
    const std::string elsewhere = home.Home() + "/synced/";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        std::string link;   // what the link holds
        std::string target; // the file it finally names
        bool targetExists;
    } cases[] = {
        {"relative", "../synced/a.sta", elsewhere + "a.sta", true},
        {"absolute", elsewhere + "b.sta", elsewhere + "b.sta", true},
        {"two links", "c-link", elsewhere + "c.sta", true},
        {"dangling", "../synced/new.sta", elsewhere + "new.sta", false},
    };
    fs::create_symlink(elsewhere + "c.sta", home.UserDir() + "c-link");
    const std::string link = home.UserDir() + "Tarvo.sta";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(link);
        fs::create_symlink(c.link, link);
        if (c.targetExists)
            WriteFileBytes(c.target, "old");
        CFile f;
        ASSERT_TRUE(f.OpenWriteSafe(L"Tarvo.sta", false));
        EXPECT_TRUE(PathExists(c.target + ".tmp")) << "the temporary file lies beside the target";
        ASSERT_TRUE(f.Write("new", 3));
        ASSERT_TRUE(f.Commit());
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadFileBytes(c.target), "new");
        EXPECT_FALSE(PathExists(c.target + ".tmp"));
        EXPECT_FALSE(PathExists(link + ".tmp"));
    }

    // A loop of links cannot be written through: refused with its reason, nothing replaced.
    fs::remove(home.UserDir() + "Tarvo.sta");
    fs::create_symlink("Tarvo.sta", home.UserDir() + "Tarvo.sta");
    CScopedLogCapture log;
    CFile f;
    EXPECT_FALSE(f.OpenWriteSafe(L"Tarvo.sta", false));
    EXPECT_TRUE(log.Contains(L"ERR: Couldn't follow the link " + Wide(home.UserDir()) + L"Tarvo.sta: ")) << log.Text();
    EXPECT_TRUE(fs::is_symlink(home.UserDir() + "Tarvo.sta"));
}

// A file the player made read-only is never replaced, whoever runs the game (root too); a
// writable one keeps its permissions when it is.
TEST(File, SafeWriteRefusesReadOnlyFilesAndKeepsPermissions)
{
    CTempHome home;
    const std::string path = home.UserDir() + "Config.cfg";
    WriteFileBytes(path, "mine");
    chmod(path.c_str(), 0444);
    CScopedLogCapture log;
    CTextFile f;
    EXPECT_FALSE(f.OpenWriteSafe(L"Config.cfg"));
    EXPECT_TRUE(log.Contains(L"ERR: Won't replace " + Wide(path) + L": the file is read-only\n")) << log.Text();
    EXPECT_EQ(ReadFileBytes(path), "mine");
    EXPECT_FALSE(PathExists(path + ".tmp"));

    chmod(path.c_str(), 0600);
    ASSERT_TRUE(f.OpenWriteSafe(L"Config.cfg"));
    ASSERT_TRUE(f.WriteText(L"new"));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(ModeOf(path), "600");
}

// A folder whose name is not UTF-8 (a Latin-1 byte in HOME) is used byte for byte: the files
// land in it, not in a folder of a similar name.
TEST(File, PathsKeepTheBytesOfTheSystemsFolders)
{
    CTempHome home;
    const std::string latin1 = home.Home() + "/caf\xE9";
    ASSERT_EQ(mkdir(latin1.c_str(), 0777), 0);
    const CWideString dir = PathFromNative(latin1) + L"/";
    EXPECT_EQ(NativePath(dir.CStr()), latin1 + "/");
    SetUserDirectory(dir);
    EXPECT_TRUE(MakeDirectory(dir + L"Stats/"));
    CTextFile out;
    ASSERT_TRUE(out.OpenWriteSafe(L"Stats/\u00e9t\u00e9.cfg"));
    ASSERT_TRUE(out.WriteText(L"x"));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadFileBytes(latin1 + "/Stats/\xC3\xA9t\xC3\xA9.cfg"), "x") << "our own names are UTF-8";
    CFile in;
    EXPECT_TRUE(in.OpenRead(L"Stats/\u00e9t\u00e9.cfg"));
    EXPECT_TRUE(FileExists(L"Stats/\u00e9t\u00e9.cfg", true));

    // Whatever the bytes, they come back as they went in.
    for (std::string bytes : {std::string("/a/\xFF\xFE/b"), std::string("/\xC3"), std::string("/\xE2\x82"),
                              std::string("/ok \xC3\xA4 \xED\xA0\x80")})
        EXPECT_EQ(NativePath(PathFromNative(bytes).CStr()), bytes);
}

TEST(File, FailedFolderCreationIsLoggedWithItsReason)
{
    CTempHome home;
    WriteFileBytes(home.Home() + "/file", "x");
    CScopedLogCapture log;
    EXPECT_FALSE(MakeDirectory(PathFromNative(home.Home() + "/file")));
    EXPECT_FALSE(MakeDirectory(PathFromNative(home.Home() + "/file/sub")));
    EXPECT_TRUE(log.Contains(L"ERR: Couldn't make the folder " + Wide(home.Home()) + L"/file: Not a directory\n"))
        << log.Text();
    EXPECT_TRUE(log.Contains(L"ERR: Couldn't make the folder " + Wide(home.Home()) + L"/file/sub: Not a directory\n"));
    EXPECT_TRUE(MakeDirectory(PathFromNative(home.Home() + "/new")));
    EXPECT_TRUE(MakeDirectory(PathFromNative(home.Home() + "/new"))) << "one that exists is fine";
}

TEST(File, WritesGoToUserDirectoryAndNeedTheSubdirectory)
{
    CTempHome home;
    CFile f;
    ASSERT_TRUE(f.OpenWrite(L"out.bin"));
    EXPECT_TRUE(f.Write("xyz", 3));
    EXPECT_TRUE(f.Write("", 0));
    EXPECT_EQ(f.Tell(), 3);
    EXPECT_TRUE(f.Seek(1));
    f.Close();
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "out.bin"), "xyz");
    EXPECT_FALSE(PathExists(home.InstallDir() + "out.bin"));
    EXPECT_FALSE(f.OpenWrite(L"nosuchdir/out.bin"));
    EXPECT_FALSE(f.OpenWrite(L""));
    EXPECT_FALSE(f.Write("a", 1)) << "closed";
}

TEST(File, SafeWriteReplacesOnlyOnCommit)
{
    CTempHome home;
    WriteFileBytes(home.UserDir() + "Config.cfg", "old");
    {
        CTextFile f;
        ASSERT_TRUE(f.OpenWriteSafe(L"Config.cfg"));
        f.PrintF(L"new %i", 1);
        // abandoned without Commit
    }
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "Config.cfg"), "old");
    EXPECT_FALSE(PathExists(home.UserDir() + "Config.cfg.tmp"));

    CTextFile f;
    ASSERT_TRUE(f.OpenWriteSafe(L"Config.cfg"));
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "Config.cfg"), "old") << "untouched while writing";
    EXPECT_TRUE(f.PrintF(L"new %i", 2));
    EXPECT_TRUE(f.Commit());
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "Config.cfg"), "new 2");
    EXPECT_FALSE(PathExists(home.UserDir() + "Config.cfg.tmp"));
    EXPECT_TRUE(f.IsClosed());
}

TEST(File, SafeWriteFailuresAreReported)
{
    CTempHome home;
    CScopedLogCapture log;
    // The temporary file cannot be created: the user directory is really a file.
    WriteFileBytes(home.UserDir() + "plainfile", "x");
    SetUserDirectory(CWideString::FromUtf8(home.UserDir() + "plainfile/"));
    CFile f;
    EXPECT_FALSE(f.OpenWriteSafe(L"keep.sta", false));
    EXPECT_TRUE(
        log.Contains(L"ERR: Couldn't create " + Wide(home.UserDir()) + L"plainfile/keep.sta.tmp: Not a directory\n"))
        << log.Text();
    SetUserDirectory(CWideString::FromUtf8(home.UserDir()));

    // The rename cannot replace the target (a non-empty directory took its place while the
    // file was written): Commit fails, the target is untouched and no temporary file is left.
    ASSERT_TRUE(f.OpenWriteSafe(L"keep.sta", false));
    WriteFileBytes(home.UserDir() + "keep.sta/inside", "progress");
    EXPECT_TRUE(f.Write("abc", 3));
    log.Clear();
    EXPECT_FALSE(f.Commit());
    EXPECT_TRUE(log.Contains(L"ERR: Couldn't replace " + Wide(home.UserDir()) + L"keep.sta: ")) << log.Text();
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "keep.sta/inside"), "progress");
    EXPECT_FALSE(PathExists(home.UserDir() + "keep.sta.tmp"));
    EXPECT_FALSE(f.Commit()) << "nothing left to commit";
}

TEST(TextFile, DecodesUtf8SkipsBomAndReplacesBadBytes)
{
    CTempHome home;
    WriteFileBytes(home.UserDir() + "bom.txt", "\xEF\xBB\xBFhi \xC3\xA4");
    WriteFileBytes(home.UserDir() + "bad.txt", "ab\xFF" "cd");
    CScopedLogCapture log;
    CTextFile t;
    ASSERT_TRUE(t.OpenRead(L"bom.txt"));
    EXPECT_TRUE(t.GetText().Equals(L"hi \u00e4"));
    EXPECT_TRUE(log.Text().empty());
    ASSERT_TRUE(t.OpenRead(L"bad.txt"));
    EXPECT_TRUE(t.GetText().Equals(L"ab\uFFFDcd"));
    EXPECT_TRUE(log.Contains(L"WARNING: bad.txt is not valid UTF-8"));
}

TEST(TextFile, PrintFHasNoLineLimitAndBomOnlyWhenAsked)
{
    CTempHome home;
    std::wstring longLine(5000, L'z');
    CTextFile t;
    ASSERT_TRUE(t.OpenWrite(L"long.txt"));
    EXPECT_TRUE(t.PrintF(L"%ls\n", longLine.c_str()));
    EXPECT_TRUE(t.WriteText(L"\u00e4"));
    t.Close();
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "long.txt"), std::string(5000, 'z') + "\n\xC3\xA4");
    EXPECT_FALSE(t.PrintF(L"closed"));

    CTextFile b(kTextUtf8WithBom);
    ASSERT_TRUE(b.OpenWrite(L"bom.txt"));
    b.WriteText(L"x");
    b.Close();
    EXPECT_EQ(ReadFileBytes(home.UserDir() + "bom.txt"), "\xEF\xBB\xBFx");
}

TEST(File, FindFreeName)
{
    CTempHome home;
    mkdir((home.UserDir() + "Screenshots").c_str(), 0777);
    CWideString name;
    ASSERT_TRUE(FindFreeName(L"shot", L".tga", L"Screenshots/", name));
    EXPECT_TRUE(name.Equals(L"Screenshots/shot0000.tga"));
    for (int i = 0; i < 5; ++i)
        WriteFileBytes(home.UserDir() + "Screenshots/shot000" + std::to_string(i) + ".tga", "x");
    ASSERT_TRUE(FindFreeName(L"shot", L".tga", L"Screenshots/", name));
    EXPECT_TRUE(name.Equals(L"Screenshots/shot0005.tga"));
}

TEST(File, ByteSwaps)
{
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapFloatBytes(SwapFloatBytes(3.5f)), 3.5f);
}

} // namespace
