// The shredder on real file systems made for the test from image files on
// loop devices: what it finds out about the storage, whether the passes
// landed on the old data, the read-back, and the record it writes. Needs root
// and a kernel that allows loop devices and mounts; each case that cannot be
// made here is skipped with the reason.
#include "digest/ShredRecord.h"
#include "digest/Shredder.h"
#include "digest/Storage.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

using Outcome = Shredder::Outcome;
using ReadBack = Shredder::ReadBack;

// A shell command's output and exit code.
int Shell(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Sha256Of(const fs::path& path)
{
    std::string output;
    if (Shell("sha256sum '" + path.string() + "'", &output) != 0)
        return "";
    return output.substr(0, 64);
}

// The value of a field of a one-line JSON object as written: a string with its
// quotes, a number, true/false/null, or an array with its brackets.
std::string Field(const std::string& record, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const std::size_t at = record.find(key);
    if (at == std::string::npos)
        return "<missing>";
    const std::size_t from = at + key.size();
    std::size_t to = from;
    if (record[from] == '"')
        to = record.find('"', from + 1) + 1;
    else if (record[from] == '[')
        to = record.find(']', from) + 1;
    else
        to = record.find_first_of(",}", from);
    return record.substr(from, to - from);
}

// Mounts vanish with the test program: it runs in a mount namespace of its own.
class PrivateMounts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ok = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
             ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    static inline bool ok = false;
};
[[maybe_unused]] ::testing::Environment* const kPrivateMounts = ::testing::AddGlobalTestEnvironment(new PrivateMounts);

struct StorageCase
{
    const char* name;
    const char* type;    // the file system's type as the system names it
    const char* mkfs;    // makes the file system on $1 (the image), or nullptr for tmpfs
    const char* options; // mount options
    bool nonRotational;  // the loop device says it is not rotational
    bool reflinkedCopy;  // a reflinked copy of the file lies next to it
    Outcome outcome;
    std::vector<StorageRisk> risks;
    bool extentsChecked;
    ReadBack readBack;
    const char* recordWarning; // a warning the record must carry, or nullptr
};

class ShredStorage : public ::testing::TestWithParam<StorageCase>
{
protected:
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    }

    // Makes and mounts the case's file system; empty, or why it cannot be had.
    std::string Mount(const StorageCase& c)
    {
        if (!PrivateMounts::ok)
            return "needs root and a mount namespace of its own (unshare refused)";
        m_mountPoint = dir / "mnt";
        fs::create_directories(m_mountPoint);
        std::string output;
        if (!c.mkfs)
        {
            if (::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", 0, "size=64m") != 0)
                return "the kernel refused a tmpfs mount";
            m_mounted = true;
            return "";
        }
        const fs::path image = dir / "image";
        {
            std::ofstream create(image);
        }
        fs::resize_file(image, 320u << 20);
        if (Shell(std::string(c.mkfs) + " '" + image.string() + "'", &output) != 0)
            return std::string("cannot make the file system (") + c.mkfs + "): " + output;
        // The loop device is set up and released with the mount (autoclear).
        const std::string options = std::string("loop") + (*c.options ? "," : "") + c.options;
        if (Shell("mount -o " + options + " '" + image.string() + "' '" + m_mountPoint.string() + "'", &output) != 0)
            return "the kernel refused the loop mount: " + output;
        m_mounted = true;
        if (c.nonRotational)
        {
            std::string device;
            Shell("losetup -n -O NAME -j '" + image.string() + "'", &device);
            device = device.substr(0, device.find('\n'));
            const std::string flag = "/sys/block/" + fs::path(device).filename().string() + "/queue/rotational";
            std::ofstream(flag) << "0";
            std::string now;
            Shell("cat " + flag, &now);
            if (now.rfind("0", 0) != 0)
                return "the loop device " + device + " cannot be made to say it is not rotational";
        }
        return "";
    }

    ScratchDir dir;
    fs::path m_mountPoint;
    bool m_mounted = false;
};

TEST_P(ShredStorage, SaysWhatTheStorageKeepsAndRecordsIt)
{
    const StorageCase& c = GetParam();
    const std::string refused = Mount(c);
    if (!refused.empty())
        GTEST_SKIP() << c.name << ": " << refused;

    const fs::path file = m_mountPoint / "secret.bin";
    const fs::path copy = m_mountPoint / "copy.bin";
    const std::string original = Pattern(3u << 20, 71);
    {
        std::ofstream(file, std::ios::binary) << original;
    }
    if (c.reflinkedCopy)
    {
        ASSERT_EQ(Shell("cp --reflink=always '" + file.string() + "' '" + copy.string() + "'"), 0);
    }
    Shell("sync");
    const std::string before = Sha256Of(file);
    ASSERT_EQ(before.size(), 64u);

    // What the confirmation names: the storage's risks, and the shared blocks.
    EXPECT_EQ(RisksOf(DescribeStorage(WxPath(file))), c.risks);
    const SharedBlocks blocks = FindSharedBlocks(WxPath(file));
    EXPECT_EQ(blocks.shared, c.reflinkedCopy);
    if (c.reflinkedCopy)
    {
        EXPECT_EQ(blocks.with, std::vector<wxString>{WxPath(copy)}) << "the copy is named";
    }

    Shredder shredder;
    shredder.DigestContentBefore();
    ASSERT_TRUE(shredder.Begin(WxPath(file)));
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_TRUE(shredder.Pass());
    const Shredder::Result& result = shredder.Finish();

    EXPECT_EQ(result.outcome, c.outcome) << OutcomeKeyword(result.outcome);
    EXPECT_FALSE(fs::exists(file)) << "removed as asked, whatever the outcome";
    EXPECT_EQ(result.extentsChecked, c.extentsChecked);
    EXPECT_EQ(result.readBack, c.readBack) << ReadBackKeyword(result.readBack);
    EXPECT_EQ(result.shared, c.reflinkedCopy);
    if (c.reflinkedCopy)
    {
        EXPECT_EQ(result.sharedWith, std::vector<wxString>{WxPath(copy)});
        EXPECT_EQ(Sha256Of(copy), before) << "the copy keeps the old data: the reason it is never called shredded";
    }

    const std::string record = ShredRecordLine(WxPath(file), result, 3);
    SCOPED_TRACE(record);
    EXPECT_EQ(Field(record, "path"), "\"" + file.string() + "\"");
    EXPECT_EQ(Field(record, "size"), std::to_string(original.size()));
    EXPECT_EQ(Field(record, "sha256Before"), "\"" + before + "\"") << "the file's own digest, taken before";
    EXPECT_EQ(Field(record, "fileSystem"), "\"" + std::string(c.type) + "\"");
    EXPECT_EQ(Field(record, "mountPoint"), "\"" + m_mountPoint.string() + "\"");
    EXPECT_EQ(Field(record, "passes"), "3");
    EXPECT_EQ(Field(record, "passesDone"), "3");
    EXPECT_EQ(Field(record, "extentsChecked"), c.extentsChecked ? "true" : "false");
    EXPECT_EQ(Field(record, "readBack"), "\"" + std::string(ReadBackKeyword(c.readBack)) + "\"");
    EXPECT_EQ(Field(record, "outcome"), "\"" + std::string(OutcomeKeyword(c.outcome)) + "\"");
    if (c.recordWarning)
    {
        EXPECT_NE(Field(record, "warnings").find(c.recordWarning), std::string::npos);
    }
    EXPECT_LE(Field(record, "started"), Field(record, "ended"));
    EXPECT_EQ(record.find(original.substr(0, 16)), std::string::npos) << "never the data";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ShredStorage,
                         ::testing::Values(
                             // In place: overwritten where the data lay, and read back as written.
                             StorageCase{"ext4",
                                         "ext4",
                                         "mkfs.ext4 -q -F",
                                         "",
                                         false,
                                         false,
                                         Outcome::Shredded,
                                         {},
                                         true,
                                         ReadBack::Matched,
                                         nullptr},
                             // In place, but the journal keeps copies of the old data: never called shredded.
                             StorageCase{"ext4_DataJournal",
                                         "ext4",
                                         "mkfs.ext4 -q -F",
                                         "data=journal",
                                         false,
                                         false,
                                         Outcome::Journaled,
                                         {StorageRisk::DataJournal},
                                         true,
                                         ReadBack::Matched,
                                         "data-journal"},
                             // Every pass goes to new blocks: never called shredded.
                             StorageCase{"btrfs",
                                         "btrfs",
                                         "mkfs.btrfs -q -f",
                                         "",
                                         false,
                                         false,
                                         Outcome::NotInPlace,
                                         {StorageRisk::CopyOnWrite},
                                         true,
                                         ReadBack::Matched,
                                         "extents-moved"},
                             // The copy keeps the old blocks: never called shredded, and the copy is named.
                             StorageCase{"xfs_ReflinkedCopy",
                                         "xfs",
                                         "mkfs.xfs -q -f -m reflink=1",
                                         "",
                                         false,
                                         true,
                                         Outcome::NotInPlace,
                                         {},
                                         true,
                                         ReadBack::Matched,
                                         "blocks-shared"},
                             StorageCase{"tmpfs",
                                         "tmpfs",
                                         nullptr,
                                         "",
                                         false,
                                         false,
                                         Outcome::Shredded,
                                         {StorageRisk::Memory},
                                         false,
                                         ReadBack::NotPossible,
                                         "memory"},
                             StorageCase{"ext4_NonRotational",
                                         "ext4",
                                         "mkfs.ext4 -q -F",
                                         "",
                                         true,
                                         false,
                                         Outcome::Shredded,
                                         {StorageRisk::Flash},
                                         true,
                                         ReadBack::Matched,
                                         "flash"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A disk that does not give back what was written ----

// Where the file's first block lies on its device, in bytes; -1 if unknown.
long long FirstBlockOnDevice(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    std::vector<char> storage(sizeof(fiemap) + sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(storage.data());
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const bool known = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1;
    ::close(fd);
    return known ? static_cast<long long>(map->fm_extents[0].fe_physical) : -1;
}

enum class DiskFault
{
    OtherBytes, // the block holds something else than the last pass wrote
    ReadError   // the block cannot be read at all
};

struct FaultCase
{
    const char* name;
    DiskFault fault;
    ReadBack readBack;
};

// ext4 on a loop device, so that the test can change what the disk gives back
// under the mounted file system. Where a read error is to be made, the loop
// device's image lives on a small file system of our own
// (tests/support/failing_image.py) whose reads of a chosen range fail.
class ShredReadBack : public ::testing::TestWithParam<FaultCase>
{
protected:
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        if (!m_loop.empty())
            Shell("losetup -d " + m_loop);
        // Its program ends once it is unmounted.
        if (m_failingMounted)
            Shell("umount '" + (dir / "failing").string() + "'");
    }

    std::string Make(bool failing)
    {
        if (!PrivateMounts::ok)
            return "needs root and a mount namespace of its own (unshare refused)";
        const fs::path backing = dir / "backing";
        {
            std::ofstream create(backing);
        }
        fs::resize_file(backing, kSectors * 512);
        fs::path image = backing;
        std::string output;
        if (failing)
        {
            if (!fs::exists("/dev/fuse"))
                return "the kernel offers no user-space file systems (/dev/fuse), so no read error can be made";
            if (Shell("/usr/bin/python3 -c 'import fusepy'", &output) != 0)
                return "python3-fusepy is missing: " + output;
            const fs::path mountPoint = dir / "failing";
            fs::create_directories(mountPoint);
            // In the background, its output away from our pipe.
            Shell("/usr/bin/python3 tests/support/failing_image.py '" + backing.string() + "' '" + mountPoint.string() +
                  "' '" + RangeFile().string() + "' > '" + (dir / "failing.log").string() + "' 2>&1 &");
            image = mountPoint / "image";
            for (int wait = 0; wait < 100 && !fs::exists(image); ++wait)
                ::usleep(50000);
            if (!fs::exists(image))
                return "the failing file system did not start";
            m_failingMounted = true;
        }
        if (Shell("losetup -f --show '" + image.string() + "'", &output) != 0)
            return "the kernel refused a loop device: " + output;
        m_loop = output.substr(0, output.find('\n'));
        if (Shell("mkfs.ext4 -q -F " + m_loop, &output) != 0)
            return "cannot make the file system: " + output;
        m_mountPoint = dir / "mnt";
        fs::create_directories(m_mountPoint);
        if (Shell("mount " + m_loop + " '" + m_mountPoint.string() + "'", &output) != 0)
            return "the kernel refused the mount: " + output;
        m_mounted = true;
        return "";
    }

    fs::path RangeFile() { return dir / "failing-range"; }

    // Makes the 4 KiB at offset on the device read back as other bytes, or fail.
    bool Break(long long offset, DiskFault fault)
    {
        if (fault == DiskFault::ReadError)
        {
            std::ofstream(RangeFile()) << offset << " 4096\n";
            return fs::file_size(RangeFile()) > 0;
        }
        // Into the file behind the loop device: the kernel may refuse to
        // open a mounted device for writing.
        const int fd = ::open((dir / "backing").c_str(), O_WRONLY);
        const std::string other(4096, '\xAB');
        const bool written = fd >= 0 && ::pwrite(fd, other.data(), other.size(), offset) == 4096 &&
                             ::fdatasync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        return written;
    }

    static constexpr std::uint64_t kSectors = (128u << 20) / 512;
    ScratchDir dir;
    fs::path m_mountPoint;
    std::string m_loop;
    bool m_mounted = false;
    bool m_failingMounted = false;
};

TEST_P(ShredReadBack, FileTheDiskDoesNotGiveBackIsNeverCalledShredded)
{
    const FaultCase& c = GetParam();
    const std::string refused = Make(c.fault == DiskFault::ReadError);
    if (!refused.empty())
        GTEST_SKIP() << c.name << ": " << refused;
    const fs::path file = m_mountPoint / "secret.bin";
    {
        std::ofstream(file, std::ios::binary) << Pattern(1u << 20, 73);
    }

    // Found before the shredder holds the file: an open of ours would break
    // its lease. ext4 overwrites in place, so the block stays where it is.
    const long long at = FirstBlockOnDevice(file);
    ASSERT_GE(at, 0);

    Shredder shredder;
    ASSERT_TRUE(shredder.Begin(WxPath(file)));
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_TRUE(shredder.Pass());
    // The last pass is on the disk (and still in the page cache); now the
    // disk changes under it.
    ASSERT_TRUE(Break(at, c.fault));
    const Shredder::Result& result = shredder.Finish();

    EXPECT_EQ(result.readBack, c.readBack) << ReadBackKeyword(result.readBack);
    EXPECT_EQ(result.outcome, Outcome::NotReadBack) << OutcomeKeyword(result.outcome);
    EXPECT_FALSE(fs::exists(file)) << "removed as asked all the same";
}

INSTANTIATE_TEST_SUITE_P(Faults, ShredReadBack,
                         ::testing::Values(FaultCase{"OtherBytes", DiskFault::OtherBytes, ReadBack::Differed},
                                           FaultCase{"ReadError", DiskFault::ReadError, ReadBack::Unreadable}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What a confirmation names ----

// Each storage once however many files lie on it, in the order of its first
// file, and only one that has a risk: two tmpfs mounts (kept in memory) and
// ext4 on a loop device (nothing to name).
TEST(RisksOfStorages, NamesEachStorageOnceInTheOrderOfItsFirstFile)
{
    if (!PrivateMounts::ok)
        GTEST_SKIP() << "needs root and a mount namespace of its own (unshare refused)";
    ScratchDir dir;
    std::vector<fs::path> mounted;
    struct Unmount
    {
        std::vector<fs::path>& points;
        ~Unmount()
        {
            for (const fs::path& point : points)
                ::umount2(point.c_str(), MNT_DETACH);
        }
    } unmount{mounted};
    for (const char* name : {"first", "second"})
    {
        fs::create_directories(dir / name);
        if (::mount("tmpfs", (dir / name).c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "the kernel refused a tmpfs mount";
        mounted.push_back(dir / name);
    }
    const fs::path image = dir / "image";
    {
        std::ofstream create(image);
    }
    fs::resize_file(image, 64u << 20);
    fs::create_directories(dir / "plain");
    std::string output;
    if (Shell("mkfs.ext4 -q -F '" + image.string() + "'", &output) != 0)
        GTEST_SKIP() << "cannot make ext4: " << output;
    if (Shell("mount -o loop '" + image.string() + "' '" + (dir / "plain").string() + "'", &output) != 0)
        GTEST_SKIP() << "the kernel refused the loop mount: " << output;
    mounted.push_back(dir / "plain");
    ASSERT_TRUE(RisksOf(DescribeStorage(WxPath(dir / "plain"))).empty()) << "the fixture's ext4 must have no risk";

    std::vector<wxString> files;
    for (const fs::path& file :
         {dir / "second" / "a", dir / "plain" / "b", dir / "first" / "c", dir / "second" / "d", dir / "first" / "e"})
    {
        WriteAll(file, "data");
        files.push_back(WxPath(file));
    }
    files.push_back(WxPath(dir / "missing"));

    const std::vector<StorageRisks> found = RisksOfStorages(files);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].storage.mountPoint, WxPath(dir / "second"));
    EXPECT_EQ(found[1].storage.mountPoint, WxPath(dir / "first"));
    for (const StorageRisks& storage : found)
    {
        EXPECT_EQ(storage.risks, std::vector<StorageRisk>{StorageRisk::Memory});
        EXPECT_EQ(storage.storage.fileSystem, "tmpfs");
    }
}

} // namespace
