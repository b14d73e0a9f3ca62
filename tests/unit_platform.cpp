// The platform layer's file calls: positioned reads and writes, sizes, the
// rename that never replaces, folder syncs; and how a path's name is spelled.
#include "digest/PathText.h"
#include "digest/private/Platform.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <wx/strconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

// Runs the platform layer against real files in a scratch directory. PlatformTest gives each test
// its own directory, and the tests prepare files with WriteAll, act through platform calls and
// read the outcome back with ReadAll or a further call. The folder test needs no fixture, as it
// compares path text only.
TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

class PlatformTest : public ::testing::Test
{
protected:
    ScratchDir dir;
};

TEST_F(PlatformTest, RenameNeverReplacesAnotherFile)
{
    const auto from = dir / "report.txt";
    const auto taken = dir / "12345678";
    const auto free = dir / "87654321";
    WriteAll(from, "mine");
    WriteAll(taken, "someone else's");

    EXPECT_EQ(platform::RenameNoReplace(WxPath(from), WxPath(taken)), platform::RenameResult::Taken);
    EXPECT_EQ(ReadAll(taken), "someone else's");
    EXPECT_EQ(ReadAll(from), "mine");

    EXPECT_EQ(platform::RenameNoReplace(WxPath(from), WxPath(free)), platform::RenameResult::Done);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadAll(free), "mine");

    EXPECT_EQ(platform::RenameNoReplace(WxPath(dir / "gone"), WxPath(dir / "11111111")),
              platform::RenameResult::Failed);
    EXPECT_TRUE(platform::SyncFolder(WxPath(dir.Path())));
    EXPECT_FALSE(platform::SyncFolder(WxPath(dir / "no-such-folder")));
}

TEST_F(PlatformTest, PositionedWritesDoNotTruncate)
{
    const auto path = dir / "positions";
    WriteAll(path, "0123456789");
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));
    ASSERT_TRUE(file.WriteAt(2, "ab", 2));
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(8, buffer, sizeof buffer), 2) << "a read past the end is short, not an error";
    EXPECT_EQ(std::string(buffer, 2), "89");
    ASSERT_TRUE(file.SyncData());
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "01ab456789");
}

TEST_F(PlatformTest, SizeIsTheOpenFilesLength)
{
    const auto path = dir / "sized";
    WriteAll(path, "");
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));
    EXPECT_EQ(file.Size(), 0u);
    fs::resize_file(path, (5ull << 30) + 3);
    EXPECT_EQ(file.Size(), (5ull << 30) + 3) << "sizes past 4 GiB";
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(file.Size(), 0u) << "a closed file tells no size";
}

// Every front end converts names through these: a name of any bytes (POSIX
// allows all but '/' and NUL) must come back as it went, or a file chosen in
// one form is looked for under another name.
TEST_F(PlatformTest, PathNamesOfAnyBytesComeBackWhole)
{
    // The converter both programs read names with (the window's toolkit and the
    // command line install it; wxBase alone does not): locale bytes that are
    // not UTF-8 kept as they are.
    wxConvBrokenFileNames fileNames("UTF-8");
    wxMBConv* const before = wxConvFileName;
    wxConvFileName = &fileNames;
    struct Restore
    {
        wxMBConv* conv;
        ~Restore() { wxConvFileName = conv; }
    } restore{before};

    const std::string names[] = {"plain.txt", "\xc3\xa9t\xc3\xa9.txt", "l\xff\xfe-latin1-\xe9", "two\nlines",
                                 "quote'\"",  "sub/dir/file"};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const fs::path path = PathOfListedName(name);
        EXPECT_EQ(path.native(), name) << "a listed name is the path's bytes";
        EXPECT_EQ(ListedNameOfPath(path), name);
        EXPECT_EQ(PathOfText(PathText(path)), path);
        EXPECT_EQ(ListedNameOfPath(PathOfText(ListedNameText(name))), name);
    }
    // The text form names the file the system lists.
    const fs::path odd = dir.Write("l\xff\xfe-latin1-\xe9", "abc");
    EXPECT_EQ(platform::Inspect(PathText(odd)).exists, true);
    // A text ends at its first NUL, as the system would read it.
    EXPECT_EQ(PathOfText(wxString("abc\0def", 7)), fs::path("abc"));
}

TEST(PlatformPaths, FolderOfAPathIsWhereItsEntryLives)
{
    // The folder that is synced and checked for the rename: never empty.
    const std::pair<const char*, const char*> cases[] = {{"/data/report.txt", "/data"},
                                                         {"/report.txt", "/"},
                                                         {"report.txt", "."},
                                                         {"data/report.txt", "data"},
                                                         {"/a/b/c", "/a/b"}};
    // A bare name gives "." and a file in the root keeps "/", where cutting at the last slash
    // would leave an empty text.
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(platform::FolderOf(path), folder) << path;
}

} // namespace
