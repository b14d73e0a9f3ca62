// The engine on Windows, as a console program (run under Wine here): published
// known answers through text and through files, texts held as UTF-16, wide file
// names, and the Windows forms of the platform layer (in-place writes at 64-bit
// offsets, FlushFileBuffers, the rename that never replaces) under the shred pass
// and the shredder.
#include "digest/Algorithms.h"
#include "cli/Console.h"
#include "digest/FileDigest.h"
#include "digest/Hasher.h"
#include "digest/private/Platform.h"
#include "digest/ShredName.h"
#include "digest/Shredder.h"
#include "digest/Storage.h"
#include "tests/BackendEqualitySuite.h"
#include "tests/KnownAnswerSuite.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <cryptopp/cryptlib.h>
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

TALLYHASH_ENGINE_ENVIRONMENT;

// Names outside the ANSI code page: Latin, Greek, CJK and a character that
// UTF-16 holds as a surrogate pair. Any narrow-path call on the way loses them.
const std::wstring kWideName = L"Pr\u00fcfsumme \u03a9 \u65e5\u672c \U0001F600";

// ---------------------------------------------------------------------------
// Published known answers: the same table as the engine tests of every platform.
using namespace digest_vectors;

// Files are read in binary mode: a text-mode read would turn the CR LF and
// Ctrl-Z bytes that binary files are full of into something else.
TEST_P(KnownAnswers, FileUnderAWideName)
{
    const KnownAnswer& v = GetParam();
    ScratchDir dir;
    const fs::path file = dir.Write(kWideName + L".bin", v.message);
    Hasher hasher;
    EXPECT_EQ(hasher.HashByName(v.algorithm, WxPath(file), true), v.digest);
}

TEST(Files, BytesATextModeReadWouldAlterAreHashedAsTheyAre)
{
    ScratchDir dir;
    const fs::path file = dir.Write(L"binary.dat", std::string("line\r\nend\x1a\r\rtail\n\0zero", 22));
    Hasher hasher;
    EXPECT_EQ(hasher.HashByName("MD5", WxPath(file), true), "a3f36e4f5e68ae47df070cad8cd3f1b5");
}

TEST(Files, MissingFilesAndFoldersRaiseTheFileErrorWithTheDigestEmpty)
{
    ScratchDir dir;
    struct Case
    {
        const char* what;
        fs::path path;
    };
    const Case cases[] = {
        {"missing file", dir.Path() / (kWideName + L".missing")},
        {"folder", dir.Path()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hasher hasher;
        EXPECT_THROW(hasher.HashByName("SHA-256", WxPath(c.path), true), CryptoPP::Exception);
        EXPECT_TRUE(hasher.Digest().empty());
    }
}

// ---------------------------------------------------------------------------
// Texts: wxString holds UTF-16 on Windows, so characters beyond the BMP arrive
// as surrogate pairs and must still be hashed as their four UTF-8 bytes.

TEST(TextBytes, Utf16TextIsHashedAsUtf8UpToTheFirstNul)
{
    struct Case
    {
        const char* what;
        std::wstring text;
        const char* sha256;
    };
    const Case cases[] = {
        {"two-byte character", L"\u00fc", "607474ca475a9724d7360aba71a56d5df77e61350e3f724cfa1f46e857e2d85f"},
        {"CJK", L"\u65e5\u672c", "cf2abf0c5be326cb922a70f8163f91079c4d9aa8655c60ead89ad545c9de2e92"},
        {"surrogate pair", L"\U0001F600", "f0443a342c5ef54783a111b51ba56c938e474c32324d90c3a60c9c8e3a37e2d9"},
        {"pair between letters, cut at NUL", std::wstring(L"a\U0001F600b\0tail", 8),
         "6fba5b2ea783ded096fc2444d540ffbdf49168df30993b155b7efb683313f110"},
        {"lone high surrogate", std::wstring(L"x") + wchar_t(0xD800) + L"y",
         "0b37743370331e33808c0dd0167563798a3c324504cf0055d2b0ac81578d2c58"},
        {"lone low surrogate", std::wstring(1, wchar_t(0xDC00)),
         "83d544ccc223c057d2bf80d3f2a32982c32c3c0db8e2674820da5064783fb097"},
        {"pair in the wrong order", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)},
         "52793f8dc1d85e409f8c88be99d8b31d58f676246340150f406289e04a11151e"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hasher hasher;
        EXPECT_EQ(hasher.HashByName("SHA-256", wxString(c.text), false), c.sha256);
    }
}

// ---------------------------------------------------------------------------
// The platform layer's Windows forms.

class PlatformFile : public ::testing::Test
{
protected:
    ScratchDir m_dir;
};

TEST_F(PlatformFile, OpensOnlyExistingRegularFilesAndNeverTruncatesOrCreates)
{
    const fs::path existing = m_dir.Write(kWideName, "keep me");
    const fs::path missing = m_dir.Path() / (kWideName + L".new");
    {
        platform::File file;
        ASSERT_TRUE(file.OpenReadWrite(WxPath(existing)));
        EXPECT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Close()) << "closing twice is harmless";
    }
    EXPECT_EQ(ReadAll(existing), "keep me");

    struct Case
    {
        const char* what;
        fs::path path;
    };
    const Case refused[] = {{"missing", missing}, {"folder", m_dir.Path()}, {"console device", L"NUL"}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        platform::File file;
        EXPECT_FALSE(file.OpenReadWrite(WxPath(c.path)));
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(PlatformFile, ReadsAndWritesInPlaceAtOffsetsAndFlushes)
{
    const fs::path path = m_dir.Write(kWideName, "0123456789");
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));

    ASSERT_TRUE(file.WriteAt(3, "abc", 3));
    char head[10] = {};
    EXPECT_EQ(file.ReadAt(0, head, sizeof head), 10);
    EXPECT_EQ(std::string(head, 10), "012abc6789");

    // Short read only at the end; nothing past it.
    char tail[8] = {};
    EXPECT_EQ(file.ReadAt(7, tail, sizeof tail), 3);
    EXPECT_EQ(std::string(tail, 3), "789");
    EXPECT_EQ(file.ReadAt(10, tail, sizeof tail), 0);
    EXPECT_EQ(file.ReadAt(100, tail, sizeof tail), 0);

    // A write past the end grows the file.
    ASSERT_TRUE(file.WriteAt(10, "XY", 2));
    EXPECT_TRUE(file.SyncData());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "012abc6789XY");
}

// The offset travels as two 32-bit halves: a lost high half would write over
// the start of the file instead.
TEST_F(PlatformFile, OffsetsBeyondFourGiBReachTheirPlace)
{
    const fs::path path = m_dir.Write(L"big.bin", "start");
    const std::uint64_t distant = (std::uint64_t(1) << 32) + 5;
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));
    if (!file.WriteAt(distant, "far", 3))
        GTEST_SKIP() << "the file system cannot hold a file beyond 4 GiB here";
    char back[3] = {};
    EXPECT_EQ(file.ReadAt(distant, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), "far");
    char start[5] = {};
    EXPECT_EQ(file.ReadAt(0, start, 5), 5);
    EXPECT_EQ(std::string(start, 5), "start");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(fs::file_size(path), distant + 3);
}

TEST_F(PlatformFile, OthersMayReadWhileTheFileIsOpenButNotWrite)
{
    const fs::path path = m_dir.Write(kWideName, "shared");
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));
    EXPECT_EQ(ReadAll(path), "shared");
    std::ofstream writer(path, std::ios::binary | std::ios::in | std::ios::out);
    EXPECT_FALSE(writer.is_open());
}

TEST(Rename, NeverReplacesAndKeepsBothFilesWhenTheNameIsTaken)
{
    struct Case
    {
        const char* what;
        bool sourceExists;
        bool targetExists;
        platform::RenameResult expected;
    };
    const Case cases[] = {
        {"free name", true, false, platform::RenameResult::Done},
        {"taken name", true, true, platform::RenameResult::Taken},
        {"missing source", false, false, platform::RenameResult::Failed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const fs::path from = dir.Path() / kWideName;
        const fs::path to = dir.Path() / L"12345678";
        if (c.sourceExists)
            dir.Write(kWideName, "source");
        if (c.targetExists)
            dir.Write(L"12345678", "target");

        EXPECT_EQ(platform::RenameNoReplace(WxPath(from), WxPath(to)), c.expected);
        switch (c.expected)
        {
        case platform::RenameResult::Done:
            EXPECT_FALSE(fs::exists(from));
            EXPECT_EQ(ReadAll(to), "source");
            break;
        case platform::RenameResult::Taken:
            EXPECT_EQ(ReadAll(from), "source");
            EXPECT_EQ(ReadAll(to), "target");
            break;
        case platform::RenameResult::Failed:
            EXPECT_FALSE(fs::exists(from));
            EXPECT_FALSE(fs::exists(to));
            break;
        }
    }
}

TEST(Rename, FolderSyncSucceeds)
{
    ScratchDir dir;
    EXPECT_TRUE(platform::SyncFolder(WxPath(dir.Path())));
}

// ---------------------------------------------------------------------------
// The shred pass through the Windows file calls and the system's random source.

TEST(ShredPass, EncryptsInPlaceUnderAWideNameWithAFreshKeyEachTime)
{
    struct Case
    {
        const char* what;
        std::size_t size;
    };
    const Case cases[] = {{"empty", 0}, {"one byte", 1}, {"one block", 16}, {"over one chunk", (1u << 20) + 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i % 26);
        const fs::path first = dir.Write(kWideName + L" 1", content);
        const fs::path second = dir.Write(kWideName + L" 2", content);

        ASSERT_TRUE(Hasher().ShredPass(WxPath(first)));
        ASSERT_TRUE(Hasher().ShredPass(WxPath(second)));
        // A pass keeps the length: it overwrites the bytes there are.
        EXPECT_EQ(fs::file_size(first), c.size);
        EXPECT_EQ(fs::file_size(second), c.size);
        const std::string a = ReadAll(first);
        const std::string b = ReadAll(second);
        if (c.size >= 16)
        {
            EXPECT_NE(a, content);
            EXPECT_NE(a, b) << "two passes over the same content must use different keys";
        }
    }
}

TEST(ShredPass, RefusesWhatItCannotOpen)
{
    ScratchDir dir;
    EXPECT_FALSE(Hasher().ShredPass(WxPath(dir.Path() / L"missing")));
    EXPECT_FALSE(Hasher().ShredPass(WxPath(dir.Path())));
}

TEST(ShredName, EightDecimalDigitsThatVary)
{
    std::vector<wxString> names;
    for (int i = 0; i < 8; ++i)
    {
        const wxString name = DrawShredName();
        ASSERT_EQ(name.Len(), 8u) << name;
        for (const wxUniChar ch : name)
            EXPECT_TRUE(ch >= '0' && ch <= '9') << name;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_NE(names.front(), names.back());
}

// A file another program holds open for writing cannot be opened without
// write sharing: that is how the shredder tells it is in use on Windows.
TEST(Shredder, FileHeldOpenForWritingIsInUseAndKeepsItsName)
{
    ScratchDir dir;
    const fs::path path = dir.Write(kWideName, "secret");
    {
        std::ofstream holder(path, std::ios::binary | std::ios::app);
        ASSERT_TRUE(holder.is_open());
        Shredder shredder([] { return wxString("12345678"); });
        EXPECT_FALSE(shredder.Begin(WxPath(path)));
        EXPECT_FALSE(shredder.Pass());
        EXPECT_EQ(shredder.Finish().outcome, Shredder::Outcome::InUse);
    }
    EXPECT_EQ(ReadAll(path), "secret");
}

TEST(Shredder, ShredsRenamesAndRemovesUnderAWideName)
{
    ScratchDir dir;
    const fs::path path = dir.Write(kWideName + L".txt", std::string(100, 's'));
    Shredder shredder([] { return wxString("87654321"); });
    ASSERT_TRUE(shredder.Begin(WxPath(path)));
    for (int pass = 0; pass < shredding::kDefaultPasses; ++pass)
        EXPECT_TRUE(shredder.Pass());
    EXPECT_EQ(shredder.Finish().outcome, Shredder::Outcome::Shredded);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The storage checks on Windows: the volume under a wide name is described,
// the shred looks at it before the passes, reads the last pass back past the
// cache (or says it cannot) and takes the content's digest on the way.
TEST(Shredder, LooksAtTheStorageAndReadsTheLastPassBack)
{
    ScratchDir dir;
    const std::string content(300000, 'c');
    const fs::path path = dir.Write(kWideName + L".bin", content);
    const StorageFacts facts = DescribeStorage(WxPath(path));
    EXPECT_TRUE(facts.known);
    EXPECT_FALSE(facts.fileSystem.empty());
    EXPECT_FALSE(facts.mountPoint.empty());
    EXPECT_TRUE(fs::exists(fs::path(facts.mountPoint.ToStdWstring())));

    Hasher hasher;
    const wxString before = hasher.HashByName("SHA-256", WxPath(path), true);
    Shredder shredder([] { return wxString("13572468"); });
    ASSERT_TRUE(shredder.Begin(WxPath(path)));
    shredder.DigestContentBefore();
    for (int pass = 0; pass < shredding::kDefaultPasses; ++pass)
        EXPECT_TRUE(shredder.Pass());
    const Shredder::Result& result = shredder.Finish();
    EXPECT_EQ(result.outcome, Shredder::Outcome::Shredded);
    EXPECT_TRUE(result.storage.known);
    EXPECT_EQ(result.size, content.size());
    EXPECT_EQ(result.passesDone, shredding::kDefaultPasses);
    EXPECT_TRUE(result.readBack == Shredder::ReadBack::Matched || result.readBack == Shredder::ReadBack::NotPossible)
        << int(result.readBack);
    EXPECT_EQ(result.contentDigest.Lower(), before.Lower());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A command-line front end names files in UTF-8 (read from the wide command
// line); the name must lead to the file of that wide name, and several rows
// come from one read of it.
TEST(CommandLineNames, Utf8NamesReachTheWideFile)
{
    ScratchDir dir;
    const fs::path file = dir.Write(kWideName + L".txt", "abc");
    const std::string utf8 = WxPath(file).utf8_string();
    EXPECT_EQ(console::PathFromName(utf8), file);
    const DigestAlgorithm* rows[] = {FindAlgorithm("CRC32"), FindAlgorithm("ADLER32")};
    const FileDigests digests = HashFileRows(rows, console::PathFromName(utf8));
    ASSERT_EQ(digests.status, FileDigestStatus::Done);
    EXPECT_EQ(digests.digests[0], "c2412435");
    EXPECT_EQ(digests.digests[1], "024d0127");
    EXPECT_TRUE(console::PathFromName("").empty());
}

} // namespace
