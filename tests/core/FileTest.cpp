#include "core/File.h"

#include "support/TestSupport.h"

#include <sys/stat.h>

using namespace tarvo_test;

namespace {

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
    // The temporary file cannot be created: the user directory is really a file.
    WriteFileBytes(home.UserDir() + "plainfile", "x");
    SetUserDirectory(CWideString::FromUtf8(home.UserDir() + "plainfile/"));
    CFile f;
    EXPECT_FALSE(f.OpenWriteSafe(L"keep.sta", false));
    SetUserDirectory(CWideString::FromUtf8(home.UserDir()));

    // The rename cannot replace the target (a non-empty directory stands there): Commit fails,
    // the target is untouched and no temporary file is left behind.
    WriteFileBytes(home.UserDir() + "keep.sta/inside", "progress");
    ASSERT_TRUE(f.OpenWriteSafe(L"keep.sta", false));
    EXPECT_TRUE(f.Write("abc", 3));
    EXPECT_FALSE(f.Commit());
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
