// Saving a file whole or not at all, on real file systems: a full one keeps
// the old file byte for byte and names the system's reason; a save keeps the
// old file's permissions and links, and an append its old lines.
#include "digest/SafeSave.h"

#include "support/FullFileSystem.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

// Every entry of the folder but the filler: a temporary left behind shows here.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "filler")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeSave, OnAFullFileSystemTheOldFileStaysWholeAndTheReasonIsTheSystems)
{
    ScratchDir dir;
    FullFileSystem full(dir / "full", 64);
    if (!full.Mounted())
        GTEST_SKIP() << "no tmpfs could be mounted (not root?)";
    const std::string old = std::string(6000, 'o') + "\n";
    WriteAll(dir / "full" / "SHA256SUMS", old);
    full.Fill();
    struct Case
    {
        const char* what;
        SaveOutcome (*save)(const fs::path&, std::string_view);
    };
    const Case cases[] = {{"replaced whole", SaveWhole}, {"appended to", SaveAppended}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SaveOutcome outcome = c.save(dir / "full" / "SHA256SUMS", std::string(9000, 'n'));
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.reason, "No space left on device");
        EXPECT_TRUE(ReadAll(dir / "full" / "SHA256SUMS") == old) << "the old file changed";
        EXPECT_EQ(Entries(dir / "full"), std::vector<std::string>{"SHA256SUMS"});
    }
}

TEST(SafeSave, KeepsPermissionsLinksAndOldLines)
{
    ScratchDir dir;
    WriteAll(dir / "private", "old\n");
    ::chmod((dir / "private").c_str(), 0640);
    ASSERT_TRUE(SaveWhole(dir / "private", "new\n").saved);
    EXPECT_EQ(ReadAll(dir / "private"), "new\n");
    EXPECT_EQ(fs::status(dir / "private").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Through a link: the link stays, the file it leads to is saved.
    WriteAll(dir / "target", "old\n");
    fs::create_symlink("target", dir / "link");
    ASSERT_TRUE(SaveWhole(dir / "link", "through\n").saved);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadAll(dir / "target"), "through\n");

    // Records are appended: old lines first; a missing record is made.
    WriteAll(dir / "record.jsonl", "{\"one\":1}\n");
    ASSERT_TRUE(SaveAppended(dir / "record.jsonl", "{\"two\":2}\n").saved);
    EXPECT_EQ(ReadAll(dir / "record.jsonl"), "{\"one\":1}\n{\"two\":2}\n");
    ASSERT_TRUE(SaveAppended(dir / "fresh.jsonl", "{\"three\":3}\n").saved);
    EXPECT_EQ(ReadAll(dir / "fresh.jsonl"), "{\"three\":3}\n");

    // A folder in the way is said so, and nothing is left behind.
    fs::create_directory(dir / "folder");
    const SaveOutcome folder = SaveWhole(dir / "folder", "x");
    EXPECT_FALSE(folder.saved);
    EXPECT_EQ(folder.reason, "Is a directory");
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{"folder", "fresh.jsonl", "link", "private", "record.jsonl", "target"}));
}

} // namespace
