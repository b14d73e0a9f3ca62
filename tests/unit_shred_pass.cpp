// The shred pass on real files of the temp folder's file system (ext4 here):
// lengths, fresh ciphertext, blocks overwritten in place, failures; the
// platform calls it and the shredder rest on; and the shredder's rules.
#include "digest/Hasher.h"
#include "digest/private/Platform.h"
#include "digest/Shredder.h"
#include "digest/FileDigest.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

constexpr std::uint64_t kMiB = 1u << 20;
// The pass works in chunks of this size; lengths around it are the edges.
constexpr std::uint64_t kChunk = kMiB;
constexpr std::uint64_t kExt4Magic = 0xEF53;

// The space a file takes on the disk, in bytes.
std::uint64_t Allocated(const fs::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_blocks) * 512 : 0;
}

bool Pass(const fs::path& path)
{
    Hasher hasher;
    return hasher.ShredPass(WxPath(path));
}

// The 16-byte blocks of the original at 16-byte offsets, as two words each.
using Block = std::pair<std::uint64_t, std::uint64_t>;

struct BlockHash
{
    std::size_t operator()(const Block& b) const { return std::hash<std::uint64_t>()(b.first * 31 + b.second); }
};

Block BlockAt(const std::string& bytes, std::size_t at)
{
    Block b;
    std::memcpy(&b.first, bytes.data() + at, 8);
    std::memcpy(&b.second, bytes.data() + at + 8, 8);
    return b;
}

// First offset of the shredded content at which any whole 16-byte block of
// the original appears, at any alignment; npos when none survives.
std::size_t SurvivingBlock(const std::string& original, const std::string& shredded)
{
    std::unordered_set<Block, BlockHash> blocks;
    for (std::size_t at = 0; at + 16 <= original.size(); at += 16)
        blocks.insert(BlockAt(original, at));
    for (std::size_t at = 0; at + 16 <= shredded.size(); ++at)
        if (blocks.count(BlockAt(shredded, at)))
            return at;
    return std::string::npos;
}

class ShredPassTest : public ::testing::Test
{
protected:
    ScratchDir dir;
};

// ---- Lengths and content ----

struct LengthCase
{
    const char* name;
    std::uint64_t length;
};

class ShredPassLength : public ShredPassTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(ShredPassLength, KeepsTheLengthAndLeavesNoOriginalBlock)
{
    const auto path = dir / "file.bin";
    const std::string original = Pattern(GetParam().length, 7);
    WriteAll(path, original);

    // A pass overwrites the bytes there are, no more: the file keeps its
    // length and needs no new space.
    ASSERT_TRUE(Pass(path));
    const std::string first = ReadAll(path);
    ASSERT_EQ(first.size(), original.size());
    EXPECT_EQ(SurvivingBlock(original, first), std::string::npos);

    ASSERT_TRUE(Pass(path));
    const std::string second = ReadAll(path);
    ASSERT_EQ(second.size(), original.size());
    EXPECT_EQ(SurvivingBlock(original, second), std::string::npos);
    EXPECT_EQ(SurvivingBlock(first, second), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShredPassLength,
                         ::testing::Values(LengthCase{"Empty", 0}, LengthCase{"OneByte", 1},
                                           LengthCase{"OneBlockLess1", 15}, LengthCase{"ExactlyOneBlock", 16},
                                           LengthCase{"Hundred", 100}, LengthCase{"ChunkLess1", kChunk - 1},
                                           LengthCase{"ExactlyOneChunk", kChunk},
                                           LengthCase{"OneChunkPlus1", kChunk + 1},
                                           LengthCase{"ThreeChunksPlus1", 3 * kChunk + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShredPassTest, EmptyFileStaysEmpty)
{
    const auto path = dir / "empty";
    WriteAll(path, "");
    for (int pass = 0; pass < 3; ++pass)
    {
        ASSERT_TRUE(Pass(path));
        EXPECT_EQ(fs::file_size(path), 0u);
    }
}

TEST_F(ShredPassTest, OtherNamesOfTheFileKeepTheirLength)
{
    const auto path = dir / "name";
    const auto other = dir / "other-name";
    const std::string original = Pattern(20000, 17);
    WriteAll(path, original);
    fs::create_hard_link(path, other);
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_TRUE(Pass(path));
    EXPECT_EQ(fs::file_size(other), original.size());
    EXPECT_EQ(SurvivingBlock(original, ReadAll(other)), std::string::npos);
}

TEST_F(ShredPassTest, EveryPassDrawsAFreshKeyAndVector)
{
    // Copies of the same content must not give the same ciphertext.
    const std::string original = Pattern(4096, 3);
    std::set<std::string> outputs;
    for (int copy = 0; copy < 4; ++copy)
    {
        const auto path = dir / ("copy" + std::to_string(copy));
        WriteAll(path, original);
        ASSERT_TRUE(Pass(path));
        outputs.insert(ReadAll(path));
    }
    EXPECT_EQ(outputs.size(), 4u);
}

TEST_F(ShredPassTest, ChainsAcrossChunks)
{
    // Zeros over several chunks: a cipher restarted per chunk, or one without
    // chaining, would repeat ciphertext blocks.
    const auto path = dir / "zeros";
    const std::string original(3 * kChunk + 40, '\0');
    WriteAll(path, original);
    ASSERT_TRUE(Pass(path));
    const std::string shredded = ReadAll(path);
    ASSERT_EQ(shredded.size(), original.size());
    std::unordered_set<Block, BlockHash> seen;
    for (std::size_t at = 0; at < shredded.size(); at += 16)
        ASSERT_TRUE(seen.insert(BlockAt(shredded, at)).second) << "ciphertext block repeats at " << at;
}

TEST_F(ShredPassTest, SparseFileHasItsDataOverwrittenAndKeepsItsHoles)
{
    // Holes hold no data: writing them would only take space, and on a full
    // disk fail after the data was already overwritten.
    const auto path = dir / "sparse";
    const std::string head = Pattern(5000, 11);
    const std::uint64_t secondAt = 2 * kChunk + 123;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), off_t(secondAt)), ssize_t(head.size()));
        ASSERT_EQ(::ftruncate(fd, 3 * kChunk + 7), 0);
        ::fsync(fd);
        ::close(fd);
    }
    const std::string original = ReadAll(path);
    const std::uint64_t allocated = Allocated(path);
    if (allocated >= original.size())
        GTEST_SKIP() << "this file system keeps no holes";
    ASSERT_TRUE(Pass(path));
    const std::string shredded = ReadAll(path);
    ASSERT_EQ(shredded.size(), original.size());
    EXPECT_LE(Allocated(path), allocated) << "the pass filled the holes";
    EXPECT_EQ(SurvivingBlock(head, shredded.substr(0, head.size())), std::string::npos);
    EXPECT_EQ(SurvivingBlock(head, shredded.substr(secondAt, head.size())), std::string::npos);
}

TEST_F(ShredPassTest, FileLargerThan4GiB)
{
    // Offsets past 32 bits: a sparse file with data at both ends, which the
    // pass overwrites without filling the hole between them.
    const std::uint64_t length = (std::uint64_t(4) << 30) + 100;
    const auto path = dir / "big";
    const std::string marker = Pattern(64, 5);
    const std::uint64_t nearEnd = length - 80;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, marker.data(), marker.size(), 0), 64);
        ASSERT_EQ(::pwrite(fd, marker.data(), marker.size(), off_t(nearEnd)), 64);
        ASSERT_EQ(::ftruncate(fd, off_t(length)), 0);
        ::close(fd);
    }
    if (Allocated(path) > (std::uint64_t(1) << 30))
        GTEST_SKIP() << "this file system keeps no holes";
    ASSERT_TRUE(Pass(path));
    EXPECT_EQ(fs::file_size(path), length);

    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string atStart(64, '\0'), atEnd(64, '\0');
    ASSERT_EQ(::pread(fd, atStart.data(), 64, 0), 64);
    ASSERT_EQ(::pread(fd, atEnd.data(), 64, off_t(nearEnd)), 64);
    ::close(fd);
    EXPECT_NE(atStart, marker);
    EXPECT_NE(atEnd, marker);
    EXPECT_LT(Allocated(path), std::uint64_t(1) << 30) << "the hole was written";
}

// ---- In place ----

struct Extent
{
    std::uint64_t logical, physical, length;
};

// The file's extents as the file system maps them (FIEMAP), synced first.
std::vector<Extent> Extents(const fs::path& path)
{
    std::vector<Extent> extents;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return extents;
    constexpr unsigned kMax = 512;
    std::vector<char> storage(sizeof(fiemap) + kMax * sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(storage.data());
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kMax;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) == 0)
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
            extents.push_back({map->fm_extents[i].fe_logical, map->fm_extents[i].fe_physical,
                               map->fm_extents[i].fe_length});
    ::close(fd);
    return extents;
}

// True when every byte mapped by before sits at the same physical place in after.
bool SamePlaces(const std::vector<Extent>& before, const std::vector<Extent>& after)
{
    for (const Extent& old : before)
    {
        std::uint64_t at = old.logical;
        while (at < old.logical + old.length)
        {
            auto now = std::find_if(after.begin(), after.end(),
                                    [at](const Extent& e) { return at >= e.logical && at < e.logical + e.length; });
            if (now == after.end() || now->physical + (at - now->logical) != old.physical + (at - old.logical))
                return false;
            at = std::min(now->logical + now->length, old.logical + old.length);
        }
    }
    return true;
}

TEST_F(ShredPassTest, OverwritesTheOriginalBlocksInPlace)
{
    struct statfs info;
    ASSERT_EQ(::statfs(dir.Path().c_str(), &info), 0);
    if (std::uint64_t(info.f_type) != kExt4Magic)
        GTEST_SKIP() << dir.Path() << " is not on ext4";

    // A size that ends inside a block and one that ends on a block boundary.
    for (std::uint64_t length : {8 * kMiB + 1000, 8 * kMiB})
    {
        SCOPED_TRACE(length);
        const auto path = dir / "inplace";
        WriteAll(path, Pattern(length, 13));
        const auto before = Extents(path);
        ASSERT_FALSE(before.empty()) << "no FIEMAP extents";
        ASSERT_TRUE(Pass(path));
        const auto after = Extents(path);
        EXPECT_TRUE(SamePlaces(before, after)) << "the pass moved the file to other blocks";
        fs::remove(path);
    }
}

// ---- Failures ----

TEST_F(ShredPassTest, RefusesAnythingButAnExistingRegularFile)
{
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = dir / "folder";
    fs::create_directory(folder);

    struct Case
    {
        const char* what;
        fs::path path;
    } cases[] = {{"missing file", dir / "missing"}, {"folder", folder}, {"FIFO", fifo}};
    for (const Case& c : cases)
        EXPECT_FALSE(Pass(c.path)) << c.what;
    EXPECT_FALSE(fs::exists(dir / "missing")) << "the pass must not create a file";
}

TEST_F(ShredPassTest, ImmutableFileIsLeftUntouched)
{
    const auto path = dir / "immutable";
    const std::string original = Pattern(1000, 17);
    WriteAll(path, original);
    bool passed = false;
    {
        Attribute immutable(path, "i");
        if (!immutable.set)
            GTEST_SKIP() << "chattr +i is not available here";
        passed = Pass(path);
    }
    EXPECT_FALSE(passed);
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(ShredPassTest, ReadOnlyFileIsLeftUntouched)
{
    // Root ignores file modes: the test runs again without the capabilities.
    if (!FileModesApply() && !RunsWithout(kNoFileModes))
        return;
    const auto path = dir / "readonly";
    const std::string original = Pattern(1000, 19);
    WriteAll(path, original);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(Pass(path));
    EXPECT_EQ(ReadAll(path), original);
}

// Runs body in a child process with a private small tmpfs mounted at
// mountPoint; its exit code comes back. 77 means no such mount can be had.
int InPrivateTmpfs(const fs::path& mountPoint, const std::function<int()>& body)
{
    fs::create_directory(mountPoint);
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
            ::_exit(77);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Fills the file system of folder to the last byte; false if it could not.
bool FillUp(const fs::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_CREAT | O_WRONLY, 0600);
    const std::string page(4096, 'f');
    while (::write(fd, page.data(), page.size()) > 0)
    {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

TEST_F(ShredPassTest, FullDiskIsNoObstacle)
{
    // A pass writes only over the file's own bytes, so a full disk does not
    // stop it, for a plain file or a sparse one.
    const auto mountPoint = dir / "small";
    const int result = InPrivateTmpfs(mountPoint, [&] {
        const auto plain = mountPoint / "plain";
        const auto sparse = mountPoint / "sparse";
        const std::string original = Pattern(64 * 1024, 23);
        WriteAll(plain, original);
        {
            const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
            if (fd < 0 || ::pwrite(fd, original.data(), 4096, 0) != 4096 || ::ftruncate(fd, 8 << 20) != 0)
                return 3;
            ::close(fd);
        }
        if (fs::file_size(plain) != original.size() || !FillUp(mountPoint))
            return 4;
        if (!Pass(plain) || !Pass(sparse))
            return 1;
        if (fs::file_size(plain) != original.size() || fs::file_size(sparse) != (8u << 20))
            return 5;
        return SurvivingBlock(original, ReadAll(plain)) == std::string::npos ? 0 : 6;
    });
    if (result == 77)
        GTEST_SKIP() << "cannot mount a private tmpfs here (needs CAP_SYS_ADMIN)";
    EXPECT_NE(result, 1) << "a pass failed on a full disk";
    EXPECT_EQ(result, 0) << "step failed: " << result;
}
} // namespace

// ---- The shredder: what it refuses, what it holds, what it reports ----

namespace
{

using Outcome = Shredder::Outcome;
using Refusal = Shredder::Refusal;

// Names handed out in turn, the last one again and again.
Shredder::NameDrawer Names(std::vector<std::string> names, int* draws = nullptr)
{
    auto count = std::make_shared<std::size_t>(0);
    return [names, count, draws] {
        if (draws)
            ++*draws;
        return wxString(names[std::min((*count)++, names.size() - 1)]);
    };
}

class ShredderTest : public ShredPassTest
{
protected:
    // Begin, then passes (as the window runs them, whatever Begin said), then Finish.
    const Shredder::Result& Shred(Shredder& shredder, const fs::path& path, int passes = 3)
    {
        accepted = shredder.Begin(WxPath(path));
        for (int pass = 0; pass < passes; ++pass)
            passed.push_back(shredder.Pass());
        return shredder.Finish();
    }
    int CountPassed() const { return int(std::count(passed.begin(), passed.end(), true)); }

    bool accepted = false;
    std::vector<bool> passed;
};

// ---- Files another program has open ----

class ShredderInUse : public ShredderTest, public ::testing::WithParamInterface<OtherProgramCase>
{
};

TEST_P(ShredderInUse, FileOpenElsewhereFailsEveryPassAndKeepsItsName)
{
    const auto path = dir / "secret.txt";
    WriteAll(path, "secret\n");
    OtherProgram other(path, GetParam());
    ASSERT_TRUE(other.Ready());
    int draws = 0;
    Shredder shredder(Names({"11111111"}, &draws));

    const auto& result = Shred(shredder, path);

    EXPECT_FALSE(accepted);
    EXPECT_EQ(result.outcome, Outcome::InUse);
    EXPECT_EQ(CountPassed(), 0) << "every pass fails";
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(ReadAll(path).rfind("secret\n", 0), 0u) << "nothing may be overwritten";
    EXPECT_FALSE(result.overwritten) << "the report must not say it is partly overwritten";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShredderInUse, ::testing::Values(kAppender, kReader, kMapper),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShredderTest, FileOpenedDuringThePassesFailsAndTheOpenerGoesOn)
{
    const auto path = dir / "opened.bin";
    WriteAll(path, Pattern(2 * kMiB, 29));
    int draws = 0;
    Shredder shredder(Names({"22222222"}, &draws));
    ASSERT_TRUE(shredder.Begin(WxPath(path)));
    ASSERT_TRUE(shredder.Pass());

    // Another program opens the file; its open waits for our lease. (A
    // program: a forked copy of this process would share our open file, and
    // with it the lease, until it execs.)
    const std::string name = path.string();
    const pid_t opener = ::fork();
    ASSERT_GE(opener, 0);
    if (opener == 0)
    {
        ::execl("/bin/sh", "sh", "-c", "exec 3<\"$0\"", name.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Passes go on until one notices the open (the first that runs after it).
    bool noticed = false;
    for (int pass = 0; pass < 200 && !noticed; ++pass)
    {
        noticed = !shredder.Pass();
        if (!noticed)
            ::usleep(50000);
    }
    EXPECT_TRUE(noticed) << "no pass noticed the open";
    EXPECT_FALSE(shredder.Pass()) << "later passes fail too";
    // The lease is given up at once: the opener must not wait for the
    // system's lease-break timeout (45 s by default).
    int status = -1;
    for (int wait = 0; wait < 100 && ::waitpid(opener, &status, WNOHANG) == 0; ++wait)
        ::usleep(100000);
    if (status == -1)
    {
        ::kill(opener, SIGKILL);
        ::waitpid(opener, nullptr, 0);
        ADD_FAILURE() << "the other program is still waiting for the lease";
    }
    else
    {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program could not open the file";
    }
    const auto& result = shredder.Finish();
    EXPECT_EQ(result.outcome, Outcome::InUse);
    EXPECT_TRUE(result.overwritten) << "the report must say it is already partly overwritten";
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(fs::exists(path)) << "the file keeps its name";
}

TEST_F(ShredderTest, FailedPassSaysWhyAndThatTheFileIsPartlyOverwritten)
{
    // A limit on file sizes below the file's own makes the system refuse the
    // writes past it mid-pass, in a child that may change its limits.
    const auto path = dir / "limited.bin";
    WriteAll(path, Pattern(3 * kMiB, 31));
    const auto report = dir / "report.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kMiB + 4096, kMiB + 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Shredder shredder(Names({"44444444"}));
        const bool began = shredder.Begin(WxPath(path));
        const bool passed = shredder.Pass();
        const auto& result = shredder.Finish();
        // Plain bytes: the report file stays far below the limit.
        WriteAll(report, std::to_string(began) + std::to_string(passed) + std::to_string(int(result.outcome)) +
                             std::to_string(result.overwritten) + "\n" + result.passFailure.utf8_string());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string got = ReadAll(report);
    EXPECT_EQ(got.substr(0, 5), "10" + std::to_string(int(Outcome::PassFailed)) + "1\n") << got;
    EXPECT_EQ(got.substr(5), std::string(std::strerror(EFBIG))) << "the system's own reason";
    EXPECT_TRUE(fs::exists(path)) << "the file keeps its name";
}

// Where no lease can be had (here: not the file's owner, and no CAP_LEASE),
// the open files of the other processes are looked through instead.
TEST_F(ShredderTest, WithoutALeaseOtherProgramsOpenFilesAreLookedFor)
{
    if (!RunsWithout("-lease"))
        return;
    const OtherProgramCase none{"None", nullptr, nullptr};
    for (const OtherProgramCase& c : {kAppender, kMapper, none})
    {
        SCOPED_TRACE(c.name);
        const bool held = c.script || c.body;
        const auto path = dir / c.name;
        WriteAll(path, "secret\n");
        if (::chown(path.c_str(), 65534, 65534) != 0 || ::chmod(path.c_str(), 0666) != 0)
            GTEST_SKIP() << "cannot give the file to another user here";
        {
            platform::File probe;
            ASSERT_TRUE(probe.OpenReadWrite(WxPath(path)));
            ASSERT_EQ(probe.TakeWriteLease(), platform::Lease::Unavailable) << "the fixture must deny the lease";
        }
        std::optional<OtherProgram> other;
        if (held)
        {
            other.emplace(path, c);
            ASSERT_TRUE(other->Ready());
        }
        Shredder shredder(Names({"33333333"}));
        const auto& result = Shred(shredder, path);
        if (held)
        {
            EXPECT_EQ(result.outcome, Outcome::InUse);
            EXPECT_EQ(ReadAll(path).rfind("secret\n", 0), 0u);
        }
        else
        {
            EXPECT_EQ(result.outcome, Outcome::Shredded);
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

// ---- Refused before any byte is overwritten ----

struct FolderCase
{
    const char* name;
    const char* attribute;   // chattr flag on the folder, or nullptr
    mode_t mode;             // the folder's mode otherwise
    bool foreignOwners;      // folder and file belong to another user
    const char* withoutCaps; // capabilities the case needs dropped, or nullptr
};

class ShredderFolderRefusal : public ShredderTest, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(ShredderFolderRefusal, FolderThatWouldKeepTheFileIsRefusedBeforeAnyPass)
{
    const FolderCase& c = GetParam();
    if (c.withoutCaps && !RunsWithout(c.withoutCaps))
        return;
    const auto folder = dir / "folder";
    fs::create_directory(folder);
    const auto path = folder / "report.txt";
    const std::string original = Pattern(1000, 31);
    WriteAll(path, original);
    ProtectedFolder protection(folder, c.attribute, c.mode);
    if (c.attribute && !protection.Applied())
        GTEST_SKIP() << "chattr +" << c.attribute << " is not available here";
    ASSERT_TRUE(protection.Applied());
    // Modes first: once they are another user's, only the owner may change them.
    if (c.foreignOwners && (::chmod(path.c_str(), 0666) != 0 || ::chown(path.c_str(), 65534, 65534) != 0 ||
                            ::chown(folder.c_str(), 65534, 65534) != 0))
        GTEST_SKIP() << "cannot give the files to another user here";

    int draws = 0;
    Shredder shredder(Names({"55555555"}, &draws));
    const auto& result = Shred(shredder, path);
    // The system agrees that the file could not have been renamed.
    const bool renamable = ::rename(path.c_str(), (folder / "66666666").c_str()) == 0;
    // Ours again, so that the scratch folder can go.
    if (c.foreignOwners)
    {
        [[maybe_unused]] const int ignored = ::chown(folder.c_str(), 0, 0) + ::chown(path.c_str(), 0, 0);
    }
    protection.Release();

    EXPECT_FALSE(renamable) << "the fixture must really refuse the rename";
    EXPECT_FALSE(accepted);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.refusal, Refusal::FolderRefuses);
    EXPECT_EQ(result.refusingFolder, WxPath(folder));
    EXPECT_EQ(CountPassed(), 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(ReadAll(path), original) << "not a byte may be overwritten";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShredderFolderRefusal,
    ::testing::Values(FolderCase{"Immutable", "i", 0, false, nullptr}, FolderCase{"AppendOnly", "a", 0, false, nullptr},
                      FolderCase{"ReadOnly", nullptr, 0555, false, "-dac_override,-dac_read_search"},
                      FolderCase{"StickyAndNotOurs", nullptr, 01777, true, "-dac_override,-dac_read_search,-fowner"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShredderTest, FilesThatCannotBeOverwrittenInPlaceAreRefused)
{
    const auto appendOnly = dir / "append-only";
    const auto immutable = dir / "immutable";
    const auto fifo = dir / "fifo";
    const auto dangling = dir / "dangling";
    for (const auto& p : {appendOnly, immutable})
        WriteAll(p, "keep me");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(dir / "nowhere", dangling);
    Attribute a(appendOnly, "a"), i(immutable, "i");
    if (!a.set || !i.set)
        GTEST_SKIP() << "chattr is not available here";

    const std::pair<fs::path, Refusal> cases[] = {
        {appendOnly, Refusal::Protected}, {immutable, Refusal::Protected},  {fifo, Refusal::NotAFile},
        {dir.Path(), Refusal::NotAFile},  {dangling, Refusal::NotWritable}, {dir / "missing", Refusal::NotWritable}};
    for (const auto& [path, refusal] : cases)
    {
        SCOPED_TRACE(path.filename().string());
        Shredder shredder(Names({"77777777"}));
        passed.clear();
        const auto& result = Shred(shredder, path);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.refusal, refusal) << "the real cause";
        EXPECT_EQ(CountPassed(), 0);
    }
    EXPECT_EQ(ReadAll(appendOnly), "keep me");
    EXPECT_EQ(ReadAll(immutable), "keep me");
}

// A front end names the cause from what Begin found out, without looking at
// the file again: what the file is comes before the attribute that refused
// it, and that before the system's own words.
TEST_F(ShredderTest, RefusalCarriesItsCause)
{
    using Cause = Shredder::RefusalCause;
    const auto appendOnly = dir / "append-only";
    const auto immutable = dir / "immutable";
    const auto fifo = dir / "fifo";
    const auto socket = dir / "socket";
    const auto dangling = dir / "dangling";
    const auto toFolder = dir / "to-folder";
    const auto plain = dir / "plain";
    for (const auto& p : {appendOnly, immutable, plain})
        WriteAll(p, "keep me");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.native().size(), sizeof address.sun_path) << "the scratch folder's name is too long for a socket";
    std::strcpy(address.sun_path, socket.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(dir / "nowhere", dangling);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "folder", toFolder);
    Attribute a(appendOnly, "a"), i(immutable, "i");
    const bool attributes = a.set && i.set;

    struct Case
    {
        fs::path path;
        Refusal refusal;
        Cause cause;
        int error; // SystemSaid: the error whose words the system gives
    };
    const Case cases[] = {
        {appendOnly, Refusal::Protected, Cause::AppendOnly, 0},
        {immutable, Refusal::Protected, Cause::Immutable, 0},
        {fifo, Refusal::NotAFile, Cause::Fifo, 0},
        {socket, Refusal::NotAFile, Cause::Socket, 0},
        {"/dev/null", Refusal::NotAFile, Cause::Device, 0},
        {dir / "folder", Refusal::NotAFile, Cause::Folder, 0},
        {toFolder, Refusal::NotAFile, Cause::Folder, 0},
        {dangling, Refusal::NotWritable, Cause::DanglingLink, 0},
        {dir / "missing", Refusal::NotWritable, Cause::SystemSaid, ENOENT},
        {plain / "under-a-file", Refusal::NotWritable, Cause::SystemSaid, ENOTDIR},
    };
    for (const Case& c : cases)
    {
        if (!attributes && (c.path == appendOnly || c.path == immutable))
            continue;
        SCOPED_TRACE(c.path.string());
        Shredder shredder(Names({"77777777"}));
        passed.clear();
        const auto& result = Shred(shredder, c.path);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.cause, c.cause);
        EXPECT_EQ(result.causeWords, c.error ? wxString(std::strerror(c.error)) : wxString());
        EXPECT_EQ(CountPassed(), 0);
    }
    ::close(listener);
    EXPECT_TRUE(fs::is_directory(toFolder)) << "the link to a folder stays";
    if (!attributes)
        GTEST_SKIP() << "chattr is not available here: immutable and append-only not tried";
}

TEST_F(ShredderTest, FileOnAReadOnlyFileSystemIsRefusedForThatNotForItsFolder)
{
    const auto mountPoint = dir / "small";
    const int result = InPrivateTmpfs(mountPoint, [&] {
        const auto file = mountPoint / "file";
        WriteAll(file, "keep me");
        if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 77;
        Shredder shredder(Names({"88888888"}));
        if (shredder.Begin(WxPath(file)))
            return 1;
        const Shredder::Result& refused = shredder.GetResult();
        if (refused.refusal != Refusal::FolderRefuses || refused.refusingFolder != WxPath(mountPoint))
            return 2;
        if (refused.cause != Shredder::RefusalCause::ReadOnlyStorage)
            return 3;
        return ReadAll(file) == "keep me" ? 0 : 4;
    });
    if (result == 77)
        GTEST_SKIP() << "cannot mount a private tmpfs, or make it read-only, here (needs CAP_SYS_ADMIN)";
    EXPECT_NE(result, 1) << "accepted";
    EXPECT_NE(result, 2) << "not refused for its folder";
    EXPECT_NE(result, 3) << "the read-only file system is not named as the cause";
    EXPECT_EQ(result, 0) << "step failed: " << result;
}

// ---- After the passes ----

TEST_F(ShredderTest, FolderThatCannotBeReadForItsSyncIsNoFailure)
{
    if (!RunsWithout(kNoFileModes))
        return;
    const auto folder = dir / "dropbox";
    fs::create_directory(folder);
    const auto path = folder / "report.txt";
    WriteAll(path, Pattern(1000, 37));
    ProtectedFolder unreadable(folder, nullptr, 0300);
    ASSERT_TRUE(unreadable.Applied());
    const auto sync = platform::SyncFolderEntries(WxPath(folder));

    Shredder shredder(Names({"88888888"}));
    const Shredder::Result result = Shred(shredder, path);
    unreadable.Release();

    EXPECT_EQ(sync, platform::FolderSync::NotPossible) << "the fixture's folder must refuse the sync";
    EXPECT_EQ(result.outcome, Outcome::Shredded);
    EXPECT_FALSE(result.removalMayNotBeOnDisk);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ShredderTest, RemovalThatFailsAfterTheRenameNamesTheLeftover)
{
    const auto folder = dir / "folder";
    fs::create_directory(folder);
    const auto path = folder / "report.txt";
    const std::string original = Pattern(1000, 41);
    WriteAll(path, original);
    // The folder becomes immutable between the rename and the removal; the
    // real removal then fails.
    std::optional<Attribute> lock;
    Shredder shredder(Names({"12345678"}), [&](const wxString& renamed) {
        lock.emplace(folder, "i");
        return platform::RemoveFile(renamed);
    });
    const auto& result = Shred(shredder, path);
    if (!lock || !lock->set)
        GTEST_SKIP() << "chattr +i is not available here";

    EXPECT_EQ(result.outcome, Outcome::NotRemoved);
    EXPECT_EQ(result.leftover, WxPath(folder / "12345678"));
    EXPECT_FALSE(fs::exists(path));
    const std::string left = ReadAll(folder / "12345678");
    EXPECT_EQ(left.size(), original.size());
    EXPECT_EQ(SurvivingBlock(original, left), std::string::npos);
}

TEST_F(ShredderTest, FileReplacedDuringThePassesIsLeftAlone)
{
    // Between two passes another file takes the name: it is not ours to
    // rename or remove, and the shred is not reported done.
    const auto path = dir / "report.txt";
    WriteAll(path, Pattern(1000, 43));
    int draws = 0;
    Shredder shredder(Names({"23232323"}, &draws));
    ASSERT_TRUE(shredder.Begin(WxPath(path)));
    ASSERT_TRUE(shredder.Pass());
    const auto newcomer = dir / "newcomer";
    WriteAll(newcomer, "someone else's");
    ASSERT_EQ(::rename(newcomer.c_str(), path.c_str()), 0);
    EXPECT_TRUE(shredder.Pass());

    EXPECT_EQ(shredder.Finish().outcome, Outcome::PassFailed);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(ReadAll(path), "someone else's");
}

TEST_F(ShredderTest, FolderSwappedForALinkBeforeTheRenameLeavesTheOtherFolderAlone)
{
    // After the last check, while the name is drawn, the file's folder is
    // moved away and a link to another folder, holding a file of the same
    // name, takes its place: the rename and the removal still happen in the
    // folder the file was in, and the other folder's file keeps its name.
    const auto folder = dir / "shared";
    const auto elsewhere = dir / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const auto path = folder / "report.txt";
    WriteAll(path, Pattern(1000, 53));
    WriteAll(elsewhere / "report.txt", "precious");
    const auto moved = dir / "shared.moved";
    Shredder shredder([&] {
        if (!fs::exists(moved))
        {
            fs::rename(folder, moved);
            fs::create_directory_symlink(elsewhere, folder);
        }
        return wxString("45454545");
    });

    const auto& result = Shred(shredder, path);

    EXPECT_EQ(result.outcome, Outcome::Shredded) << int(result.outcome);
    EXPECT_EQ(ReadAll(elsewhere / "report.txt"), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << "nothing renamed there";
    EXPECT_TRUE(fs::is_empty(moved)) << "the file itself is gone from the folder it was in";
}

TEST_F(ShredderTest, NameThatNoLongerStandsForTheChosenFileIsRefused)
{
    // What the name stood for when chosen, and what is put in its place before
    // the shred: only the chosen file may be overwritten.
    const auto outside = dir / "outside";
    fs::create_directories(outside);
    const auto secret = outside / "secret";
    const auto path = dir / "chosen";
    struct Case
    {
        const char* name;
        std::function<void()> swap;
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [&] {
             fs::remove(path);
             fs::create_symlink(secret, path);
         }},
        {"another file moved in", [&] { fs::rename(secret, path); }},
        {"a file where none was", [&] { fs::rename(secret, path); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        WriteAll(secret, "precious");
        if (std::string(c.name) != "a file where none was")
            WriteAll(path, Pattern(100, 59));
        const FileIdentity chosen = IdentityOf(WxPath(path));
        c.swap();
        Shredder shredder;
        EXPECT_FALSE(shredder.Begin(WxPath(path), chosen));
        EXPECT_EQ(shredder.GetResult().refusal, Refusal::Replaced);
        EXPECT_EQ(shredder.Finish().outcome, Outcome::Refused);
        EXPECT_EQ(ReadAll(fs::exists(secret) ? secret : path), "precious");
    }
    // Unchanged, it is shredded.
    fs::remove(path);
    WriteAll(path, Pattern(100, 61));
    const FileIdentity chosen = IdentityOf(WxPath(path));
    Shredder shredder;
    ASSERT_TRUE(shredder.Begin(WxPath(path), chosen));
    ASSERT_TRUE(shredder.Pass());
    EXPECT_EQ(shredder.Finish().outcome, Outcome::Shredded);
}

TEST_F(ShredderTest, SymlinkShredsTheFileItPointsToAndRemovesTheLink)
{
    const auto targets = dir / "targets";
    fs::create_directory(targets);
    const auto target = targets / "target.bin";
    const std::string original = Pattern(1000, 47);
    WriteAll(target, original);
    const auto link = dir / "link";
    const auto linkToLink = dir / "link-to-link";
    fs::create_symlink(target, link);
    fs::create_symlink(link, linkToLink);
    std::uintmax_t sizeAtDraw = 0;
    Shredder shredder([&] {
        sizeAtDraw = fs::file_size(target);
        return wxString("34343434");
    });

    const auto& result = Shred(shredder, linkToLink);

    EXPECT_EQ(result.outcome, Outcome::Shredded);
    EXPECT_TRUE(result.viaLink);
    EXPECT_EQ(result.target, WxPath(target)) << "every link is followed to the file";
    EXPECT_TRUE(result.linkRemoved);
    EXPECT_EQ(sizeAtDraw, original.size());
    EXPECT_TRUE(fs::is_empty(targets)) << "the file itself must be gone";
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkToLink))) << "the chosen link must be gone";
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "a link the user did not choose stays";
}

TEST_F(ShredderTest, HardLinkedFileSaysHowManyOtherNamesRemain)
{
    for (int others : {1, 2})
    {
        SCOPED_TRACE(others);
        const auto path = dir / "report.txt";
        const std::string original = Pattern(1000, 53);
        WriteAll(path, original);
        std::vector<fs::path> names;
        for (int i = 0; i < others; ++i)
        {
            names.push_back(dir / ("other" + std::to_string(i)));
            fs::create_hard_link(path, names.back());
        }
        Shredder shredder(Names({"45454545"}));
        const auto& result = Shred(shredder, path);

        EXPECT_EQ(result.outcome, Outcome::Shredded);
        EXPECT_EQ(result.otherNames, std::uint64_t(others));
        EXPECT_FALSE(fs::exists(path));
        for (const auto& name : names)
        {
            EXPECT_EQ(SurvivingBlock(original, ReadAll(name)), std::string::npos) << name;
            fs::remove(name);
        }
    }
}

TEST_F(ShredderTest, PlainFileIsShreddedAndNothingElseIsSaid)
{
    const auto path = dir / "report.txt";
    WriteAll(path, Pattern(1000, 59));
    Shredder shredder(Names({"56565656"}));
    const auto& result = Shred(shredder, path);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(CountPassed(), 3);
    EXPECT_EQ(result.outcome, Outcome::Shredded);
    EXPECT_FALSE(result.viaLink);
    EXPECT_EQ(result.otherNames, 0u);
    EXPECT_FALSE(result.removalMayNotBeOnDisk);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// ---- Progress and stop ----

// Records a pass's progress reports; when told, asks it to stop once it has
// been asked a few times (it is asked before every chunk), whatever the time.
class StopAtFirstReport : public ProgressObserver
{
public:
    void OnProgress(std::uint64_t done, std::uint64_t total) override { reports.emplace_back(done, total); }
    bool StopRequested() override { return stopWhenReported && ++asked > 3; }
    bool stopWhenReported = true;
    int asked = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
};

TEST_F(ShredderTest, PassReportsItsProgressAndAStopKeepsTheFile)
{
    // Written out, not sparse: a pass has nothing to overwrite in a hole.
    const auto path = dir / "large.bin";
    WriteAll(path, std::string(64u << 20, 'd'));

    // A whole pass reports up to the file's length.
    {
        Shredder shredder(Names({"12121212"}));
        ASSERT_TRUE(shredder.Begin(WxPath(path)));
        StopAtFirstReport observer;
        observer.stopWhenReported = false;
        EXPECT_TRUE(shredder.Pass(&observer));
        ASSERT_FALSE(observer.reports.empty());
        EXPECT_EQ(observer.reports.back(), std::make_pair(std::uint64_t(64) << 20, std::uint64_t(64) << 20));
        for (std::size_t i = 1; i < observer.reports.size(); ++i)
            EXPECT_GE(observer.reports[i].first, observer.reports[i - 1].first);
        // Stopped between passes: never renamed or removed.
        shredder.Stop();
        EXPECT_EQ(shredder.Finish().outcome, Outcome::Stopped);
        EXPECT_TRUE(fs::exists(path));
    }
    // Stopped during a pass: the pass fails as stopped, the file keeps its name.
    {
        Shredder shredder(Names({"34343434"}));
        ASSERT_TRUE(shredder.Begin(WxPath(path)));
        StopAtFirstReport observer;
        EXPECT_FALSE(shredder.Pass(&observer));
        for (const auto& report : observer.reports)
            EXPECT_LT(report.first, std::uint64_t(64) << 20);
        EXPECT_EQ(shredder.Finish().outcome, Outcome::Stopped);
        EXPECT_TRUE(fs::exists(path));
        EXPECT_FALSE(fs::exists(dir / "34343434"));
    }
}

} // namespace
