// The POSIX forms of the storage checks (Linux where it tells more), and
// nothing else: what the mount table, statfs and sysfs say about the storage
// under a file, where the file's data lies (FIEMAP), and reads that bypass the
// page cache. No rule of the shredder lives here; the Windows forms are in
// StorageWindows.cpp.
#ifndef _WIN32

#include "digest/Storage.h"
#include "digest/private/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/sysmacros.h>
#endif

namespace
{

#if defined(__linux__)

// The mount table escapes blanks and backslashes as \ooo.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size())
        {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos)
            {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

struct Mount
{
    unsigned devMajor = 0, devMinor = 0;
    std::string mountPoint, options, type, source, superOptions;
};

std::vector<Mount> Mounts()
{
    std::vector<Mount> mounts;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line))
    {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point, options, field;
        if (!(fields >> id >> parent >> numbers >> root >> point >> options))
            continue;
        while (fields >> field && field != "-")
        {
        }
        Mount mount;
        if (std::sscanf(numbers.c_str(), "%u:%u", &mount.devMajor, &mount.devMinor) != 2)
            continue;
        fields >> mount.type >> mount.source >> mount.superOptions;
        mount.mountPoint = Unescape(point);
        mount.source = Unescape(mount.source);
        mount.options = options;
        mounts.push_back(mount);
    }
    return mounts;
}

bool HasOption(const std::string& options, const std::string& wanted)
{
    std::istringstream list(options);
    std::string option;
    while (std::getline(list, option, ','))
        if (option == wanted || option.rfind(wanted + "=", 0) == 0)
            return true;
    return false;
}

std::string OptionValue(const std::string& options, const std::string& name)
{
    std::istringstream list(options);
    std::string option;
    while (std::getline(list, option, ','))
        if (option.rfind(name + "=", 0) == 0)
            return option.substr(name.size() + 1);
    return std::string();
}

// The mount the file is on: the one of its device, else the longest mount
// point that holds its resolved path (btrfs gives each subvolume a device
// number of its own). The last match wins: later mounts hide earlier ones.
const Mount* MountOf(const std::vector<Mount>& mounts, dev_t device, const std::string& resolved)
{
    const Mount* found = nullptr;
    for (const Mount& mount : mounts)
        if (mount.devMajor == major(device) && mount.devMinor == minor(device))
            found = &mount;
    if (found)
        return found;
    std::size_t best = 0;
    for (const Mount& mount : mounts)
    {
        const std::string& point = mount.mountPoint;
        const bool holds = resolved == point ||
                           (resolved.rfind(point, 0) == 0 && (point == "/" || resolved[point.size()] == '/'));
        if (holds && point.size() >= best)
        {
            best = point.size();
            found = &mount;
        }
    }
    return found;
}

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

struct DeviceWalk
{
    bool sawFlash = false, sawRotational = false, sawUnknown = false;
    bool removable = false, encrypted = false, memory = false;
    std::string lowest;
};

void WalkFile(const std::string& path, DeviceWalk& walk, int depth);

// One block device and everything under it: partitions lead to their disk,
// device-mapper and md devices to their members, loop devices to the file
// that backs them. Any layer that says it is not rotational counts as flash:
// something there remaps writes.
void WalkDevice(const std::string& sysDir, DeviceWalk& walk, int depth)
{
    if (depth > 8)
        return;
    char* real = ::realpath(sysDir.c_str(), nullptr);
    if (!real)
    {
        walk.sawUnknown = true;
        return;
    }
    std::string dir(real);
    std::free(real);
    if (::access((dir + "/partition").c_str(), F_OK) == 0)
        dir = dir.substr(0, dir.find_last_of('/'));
    const std::string name = dir.substr(dir.find_last_of('/') + 1);
    walk.lowest = name;
    if (name.rfind("zram", 0) == 0 || name.rfind("ram", 0) == 0)
        walk.memory = true;
    if (ReadLine(dir + "/dm/uuid").rfind("CRYPT-", 0) == 0)
        walk.encrypted = true;
    if (ReadLine(dir + "/removable") == "1")
        walk.removable = true;

    const std::string rotational = ReadLine(dir + "/queue/rotational");
    if (rotational == "0")
        walk.sawFlash = true;
    else if (rotational == "1")
        walk.sawRotational = true;
    else
        walk.sawUnknown = true;

    if (DIR* slaves = ::opendir((dir + "/slaves").c_str()))
    {
        while (const dirent* slave = ::readdir(slaves))
            if (slave->d_name[0] != '.')
                WalkDevice("/sys/class/block/" + std::string(slave->d_name), walk, depth + 1);
        ::closedir(slaves);
    }
    const std::string backing = ReadLine(dir + "/loop/backing_file");
    if (!backing.empty())
        WalkFile(backing, walk, depth + 1);
}

void WalkNumber(dev_t device, DeviceWalk& walk, int depth)
{
    WalkDevice("/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)), walk, depth);
}

// The devices under the file system that holds path.
void WalkFile(const std::string& path, DeviceWalk& walk, int depth)
{
    struct stat info;
    if (depth > 8 || ::stat(path.c_str(), &info) != 0)
    {
        walk.sawUnknown = true;
        return;
    }
    if (major(info.st_dev) != 0)
    {
        WalkNumber(info.st_dev, walk, depth);
        return;
    }
    // Anonymous device numbers (btrfs, tmpfs, network): the mount's source
    // names the device, if there is one.
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string resolved = real ? real : path;
    std::free(real);
    const std::vector<Mount> mounts = Mounts();
    const Mount* mount = MountOf(mounts, info.st_dev, resolved);
    struct stat source;
    if (mount && mount->source.rfind("/dev/", 0) == 0 && ::stat(mount->source.c_str(), &source) == 0 &&
        S_ISBLK(source.st_mode))
        WalkNumber(source.st_rdev, walk, depth);
    else
        walk.sawUnknown = true;
}

platform::ExtentMap ExtentsOf(int fd, bool sync)
{
    platform::ExtentMap map;
    constexpr unsigned kBatch = 256;
    std::vector<char> storage(sizeof(fiemap) + kBatch * sizeof(fiemap_extent));
    auto* request = reinterpret_cast<fiemap*>(storage.data());
    std::uint64_t from = 0;
    for (;;)
    {
        std::fill(storage.begin(), storage.end(), 0);
        request->fm_start = from;
        request->fm_length = FIEMAP_MAX_OFFSET - from;
        request->fm_flags = sync ? FIEMAP_FLAG_SYNC : 0;
        request->fm_extent_count = kBatch;
        if (::ioctl(fd, FS_IOC_FIEMAP, request) != 0)
            return platform::ExtentMap{};
        bool last = request->fm_mapped_extents == 0;
        for (unsigned i = 0; i < request->fm_mapped_extents; ++i)
        {
            const fiemap_extent& e = request->fm_extents[i];
            // A place not yet decided, or none at all, tells nothing.
            if (e.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC))
                return platform::ExtentMap{};
            map.extents.push_back({e.fe_logical, e.fe_physical, e.fe_length, (e.fe_flags & FIEMAP_EXTENT_SHARED) != 0});
            from = e.fe_logical + e.fe_length;
            if (e.fe_flags & FIEMAP_EXTENT_LAST)
                last = true;
        }
        if (last)
            break;
    }
    map.known = true;
    return map;
}

bool Overlaps(const platform::Extent& a, const platform::Extent& b)
{
    return a.physical < b.physical + b.length && b.physical < a.physical + a.length;
}

#endif // __linux__

} // namespace

StorageFacts DescribeStorage(const wxString& path)
{
    StorageFacts facts;
    const wxCharBuffer name = path.fn_str();
    struct stat info;
    if (::stat(name, &info) != 0)
        return facts;
    facts.known = true;
    facts.device = info.st_dev;
#if defined(__linux__)
    char* real = ::realpath(name, nullptr);
    const std::string resolved = real ? real : std::string(name.data());
    std::free(real);
    const std::vector<Mount> mounts = Mounts();
    if (const Mount* mount = MountOf(mounts, info.st_dev, resolved))
    {
        const std::string& type = mount->type;
        const std::string& options = mount->superOptions;
        facts.fileSystem = wxString::FromUTF8(type);
        facts.source = wxString(mount->source.c_str(), *wxConvFileName);
        facts.mountPoint = wxString(mount->mountPoint.c_str(), *wxConvFileName);
        // Writes to new places: copy-on-write and log-structured file systems,
        // and overlays, which copy a lower layer's file up and leave it there.
        static const std::set<std::string> kNewPlaces = {"btrfs", "zfs",   "bcachefs", "f2fs", "nilfs2",
                                                         "jffs2", "ubifs", "overlay",  "aufs"};
        facts.copyOnWrite = kNewPlaces.count(type) && !(type == "btrfs" && HasOption(options, "nodatacow"));
        facts.dataJournal = (type == "ext3" || type == "ext4") && OptionValue(options, "data") == "journal";
        facts.compressed = HasOption(options, "compress") || HasOption(options, "compress-force") ||
                           HasOption(options, "compress_algorithm");
        facts.encrypted = type == "ecryptfs" || type == "gocryptfs" || type == "fuse.gocryptfs" ||
                          type == "fuse.encfs" || type == "fuse.cryfs";
        static const std::set<std::string> kNetwork = {
            "nfs",       "nfs4", "cifs",     "smb3",       "smbfs",          "9p",          "ceph",
            "glusterfs", "afs",  "virtiofs", "fuse.sshfs", "fuse.glusterfs", "fuse.rclone", "davfs"};
        facts.network = kNetwork.count(type) > 0;
        facts.userSpace = type.rfind("fuse", 0) == 0;
        facts.memory = type == "tmpfs" || type == "ramfs";
    }
    if (!facts.network && !facts.memory && !facts.userSpace)
    {
        DeviceWalk walk;
        WalkFile(resolved, walk, 0);
        facts.medium = walk.sawFlash                              ? Medium::Flash
                       : (walk.sawRotational && !walk.sawUnknown) ? Medium::Rotational
                                                                  : Medium::Unknown;
        facts.removable = walk.removable;
        facts.encrypted = facts.encrypted || walk.encrypted;
        facts.memory = facts.memory || walk.memory;
        facts.deviceName = wxString::FromUTF8(walk.lowest);
    }
#endif
    return facts;
}

SharedBlocks FindSharedBlocks(const wxString& path)
{
    SharedBlocks blocks;
#if defined(__linux__)
    char* real = ::realpath(path.fn_str(), nullptr);
    if (!real)
        return blocks;
    const wxString resolved(real, *wxConvFileName);
    std::free(real);
    const int fd = ::open(resolved.fn_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return blocks;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Unsynced: shared blocks are on the disk already, and a file being
    // written is not flushed just to be looked at.
    const platform::ExtentMap map = regular ? ExtentsOf(fd, false) : platform::ExtentMap{};
    ::close(fd);
    blocks.shared = map.AnyShared();
    if (blocks.shared)
        blocks.with = platform::FilesSharingBlocks(platform::FolderOf(resolved), info.st_dev, info.st_ino, map);
#else
    (void)path;
#endif
    return blocks;
}

namespace platform
{

ExtentMap File::Extents()
{
#if defined(__linux__)
    return m_fd >= 0 ? ExtentsOf(m_fd, true) : ExtentMap{};
#else
    return ExtentMap{};
#endif
}

bool File::BeginUncachedReads()
{
#if defined(__linux__) && defined(O_DIRECT)
    const int flags = ::fcntl(m_fd, F_GETFL);
    // Not the same descriptor opened again: a second open would break our own lease.
    m_uncached = flags >= 0 && ::fcntl(m_fd, F_SETFL, flags | O_DIRECT) == 0;
    return m_uncached;
#else
    return false;
#endif
}

void File::EndUncachedReads()
{
#if defined(__linux__) && defined(O_DIRECT)
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_DIRECT);
#endif
    m_uncached = false;
}

std::vector<wxString> FilesSharingBlocks(const wxString& folder, std::uint64_t device, std::uint64_t inode,
                                         const ExtentMap& map)
{
    std::vector<wxString> found;
#if defined(__linux__)
    if (!map.AnyShared())
        return found;
    const wxCharBuffer folderName = folder.fn_str();
    DIR* entries = ::opendir(folderName);
    if (!entries)
        return found;
    // A folder of many files is not searched to its end: naming the copy is a help, not a promise.
    int looked = 0;
    while (const dirent* entry = ::readdir(entries))
    {
        if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
            continue;
        if (++looked > 4096)
            break;
        struct stat info;
        if (::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_dev != device || info.st_ino == inode)
            continue;
        const int fd = ::openat(::dirfd(entries), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        const ExtentMap other = ExtentsOf(fd, false);
        ::close(fd);
        bool shares = false;
        for (const Extent& mine : map.extents)
            for (const Extent& theirs : other.extents)
                shares = shares || (mine.shared && theirs.shared && Overlaps(mine, theirs));
        if (shares)
            found.push_back(folder + "/" + wxString(entry->d_name, *wxConvFileName));
    }
    ::closedir(entries);
#else
    (void)folder;
    (void)device;
    (void)inode;
    (void)map;
#endif
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace platform

#endif // !_WIN32
