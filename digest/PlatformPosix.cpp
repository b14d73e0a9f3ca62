// The POSIX forms of the platform calls (Linux where it offers more), and
// nothing else: system calls on files, folders and the process, and the small
// translations of their results into the platform header's types. No rule of
// the shredder lives here; the Windows forms are in PlatformWindows.cpp, the
// parts both share in Platform.cpp.
#ifndef _WIN32

#include "digest/private/Platform.h"

#include <wx/filename.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <system_error>

#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/sysmacros.h>
#endif

namespace platform
{

namespace
{

// pread and pwrite move at most this much per call on Linux anyway.
constexpr std::size_t kMaxTransfer = std::size_t(1) << 30;

OpenFailure FailureOf(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return OpenFailure::Missing;
    case EACCES:
        return OpenFailure::Denied;
    case EPERM: // where the modes allow it: immutable or append-only
        return OpenFailure::Protected;
    case EROFS:
        return OpenFailure::ReadOnlyFileSystem;
    case ETXTBSY:
        return OpenFailure::InUse;
    case EISDIR:
    case ENXIO: // a FIFO without a reader, opened without blocking
    case ENODEV:
        return OpenFailure::NotRegular;
    default:
        return OpenFailure::Other;
    }
}

// The C library's words for an error, as the command line has always shown them.
wxString Words(int error)
{
    return wxString(std::generic_category().message(error));
}

// Which of the attributes that keep even root from writing a file refused an
// open with EPERM: read from the file opened for reading only.
OpenFailure Protection(const wxString& path, bool followLink)
{
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd >= 0)
    {
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & FS_IMMUTABLE_FL))
            return OpenFailure::Immutable;
        if (known && (flags & FS_APPEND_FL))
            return OpenFailure::AppendOnly;
    }
#else
    (void)path;
    (void)followLink;
#endif
    return OpenFailure::Protected;
}

#if defined(__linux__)
void IgnoreLeaseBreakSignal(int) {}

// A broken lease signals its owner, by default with SIGIO, whose default
// action ends the process. We notice a broken lease by asking for it, so the
// signal only needs to be harmless. A handler somebody else installed stays.
void DisarmLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current;
        if (::sigaction(SIGIO, nullptr, &current) != 0)
            return;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
        {
            struct sigaction quiet;
            std::memset(&quiet, 0, sizeof quiet);
            quiet.sa_handler = IgnoreLeaseBreakSignal;
            quiet.sa_flags = SA_RESTART;
            sigemptyset(&quiet.sa_mask);
            ::sigaction(SIGIO, &quiet, nullptr);
        }
    });
}

// Whether this process may override the sticky folder rule (CAP_FOWNER).
bool MayOverrideOwnership()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("CapEff:", 0) == 0)
        {
            const unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
            constexpr int kCapFowner = 3;
            return (caps >> kCapFowner) & 1;
        }
    return ::geteuid() == 0;
}
#else
bool MayOverrideOwnership()
{
    return ::geteuid() == 0;
}
#endif

#if defined(__linux__)
// Whether a process's memory map (a /proc/<pid>/maps file) maps the file.
bool MapsFile(const std::string& maps, std::uint64_t device, std::uint64_t inode)
{
    std::FILE* in = std::fopen(maps.c_str(), "re");
    if (!in)
        return false;
    bool found = false;
    char line[4096];
    while (!found && std::fgets(line, sizeof line, in))
    {
        // address perms offset major:minor inode [path]
        unsigned devMajor = 0, devMinor = 0;
        unsigned long long number = 0;
        if (std::sscanf(line, "%*s %*s %*s %x:%x %llu", &devMajor, &devMinor, &number) == 3 && number == inode &&
            devMajor == major(device) && devMinor == minor(device))
            found = true;
    }
    std::fclose(in);
    return found;
}
#endif

} // namespace

File::~File()
{
    Close();
}

bool File::OpenReadWrite(const wxString& path, bool followLink)
{
    Close();
    m_openFailureText.clear();
    // No O_CREAT, no O_TRUNC: the file keeps its blocks and is overwritten in them.
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    // An append-only or immutable file is refused here (EPERM), before any write.
    const int fd = ::open(path.fn_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
    {
        const int error = errno;
        struct stat entry;
        // ELOOP is also a loop of links among the folders; only a link at the
        // end is one put in the file's place.
        m_openFailure = !followLink && error == ELOOP && ::lstat(path.fn_str(), &entry) == 0 && S_ISLNK(entry.st_mode)
                            ? OpenFailure::Link
                            : FailureOf(error);
        if (m_openFailure == OpenFailure::Protected)
            m_openFailure = Protection(path, followLink);
        if (m_openFailure == OpenFailure::Missing || m_openFailure == OpenFailure::Denied ||
            m_openFailure == OpenFailure::ReadOnlyFileSystem)
            m_openFailureText = Words(error);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        m_openFailure = OpenFailure::NotRegular;
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        m_openFailure = OpenFailure::Other;
        return false;
    }
    m_openFailure = OpenFailure::None;
    m_fd = fd;
    return true;
}

std::int64_t File::ReadAt(std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t got = ::pread(m_fd, bytes + done, std::min(size - done, kMaxTransfer),
                                    static_cast<off_t>(offset + done));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            m_lastError = static_cast<unsigned long>(errno);
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
        // A read that bypasses the cache comes short only at the end of the
        // file, where a further one would be unaligned.
        if (m_uncached)
            break;
    }
    return static_cast<std::int64_t>(done);
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t put = ::pwrite(m_fd, bytes + done, std::min(size - done, kMaxTransfer),
                                     static_cast<off_t>(offset + done));
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            m_lastError = static_cast<unsigned long>(errno);
            return false;
        }
        if (put == 0)
        {
            m_lastError = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool File::SyncData()
{
#if defined(__APPLE__)
    // fsync only reaches the drive's cache there.
    const bool synced = ::fcntl(m_fd, F_FULLFSYNC) == 0;
#elif defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    // The data and the length; not the times.
    const bool synced = ::fdatasync(m_fd) == 0;
#else
    const bool synced = ::fsync(m_fd) == 0;
#endif
    if (!synced)
        m_lastError = static_cast<unsigned long>(errno);
    return synced;
}

bool File::NextData(std::uint64_t from, std::uint64_t& start, std::uint64_t& end)
{
    const std::uint64_t size = Size();
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    const off_t data = ::lseek(m_fd, static_cast<off_t>(from), SEEK_DATA);
    if (data >= 0)
    {
        const off_t hole = ::lseek(m_fd, data, SEEK_HOLE);
        start = static_cast<std::uint64_t>(data);
        end = hole >= 0 ? static_cast<std::uint64_t>(hole) : size;
        return start < end;
    }
    if (errno == ENXIO) // nothing but a hole from here to the end
        return false;
#endif
    start = from;
    end = size;
    return start < end;
}

void File::StartWriteback(std::uint64_t offset, std::uint64_t size)
{
#if defined(__linux__)
    ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)size;
#endif
}

void File::WaitWriteback(std::uint64_t offset, std::uint64_t size)
{
#if defined(__linux__)
    ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    (void)offset;
    (void)size;
#endif
}

bool File::SyncFileSystem()
{
#if defined(__linux__)
    return ::syncfs(m_fd) == 0;
#else
    ::sync();
    return true;
#endif
}

Lease File::TakeWriteLease()
{
#if defined(__linux__) && defined(F_SETLEASE)
    DisarmLeaseBreakSignal();
    if (::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0)
    {
        m_leased = true;
        return Lease::Held;
    }
    // EAGAIN: another open file (or a running program) on it. EACCES: not our
    // file and no CAP_LEASE. EINVAL: a file system without leases, or leases
    // switched off.
    return errno == EAGAIN || errno == ETXTBSY ? Lease::InUse : Lease::Unavailable;
#else
    return Lease::Unavailable;
#endif
}

bool File::LeaseHeld()
{
#if defined(__linux__) && defined(F_GETLEASE)
    // While a break is pending the call already names the weaker lease the
    // opener asked for, so any open by another process shows here.
    return m_leased && ::fcntl(m_fd, F_GETLEASE) == F_WRLCK;
#else
    return false;
#endif
}

bool File::Identity(std::uint64_t& device, std::uint64_t& inode, std::uint64_t& links) const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return false;
    device = info.st_dev;
    inode = info.st_ino;
    links = info.st_nlink;
    return true;
}

std::uint64_t File::Size() const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool File::DataJournaled() const
{
#if defined(__linux__) && defined(FS_IOC_GETFLAGS) && defined(FS_JOURNAL_DATA_FL)
    int flags = 0;
    return m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_JOURNAL_DATA_FL) != 0;
#else
    return false;
#endif
}

bool File::Close()
{
    if (m_fd < 0)
        return true;
    // Closing ends the lease as well.
    m_leased = false;
    // Not retried on EINTR: the descriptor is gone either way on Linux.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return closed;
}

bool File::IsOpen() const
{
    return m_fd >= 0;
}

namespace
{
// Renames within one folder (or the working folder, for AT_FDCWD) without
// ever replacing a file already under the new name.
RenameResult RenameNoReplaceAt(int folder, const char* source, const char* target)
{
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(folder, source, folder, target, RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    if (errno == EEXIST)
        return RenameResult::Taken;
    // Older kernels and some file systems lack the flag: fall back to link.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return RenameResult::Failed;
#endif
    // link refuses an existing target; then the old name goes.
    if (::linkat(folder, source, folder, target, 0) != 0)
        return errno == EEXIST ? RenameResult::Taken : RenameResult::Failed;
    if (::unlinkat(folder, source, 0) != 0)
    {
        ::unlinkat(folder, target, 0);
        return RenameResult::Failed;
    }
    return RenameResult::Done;
}
} // namespace

RenameResult RenameNoReplace(const wxString& from, const wxString& to)
{
    return RenameNoReplaceAt(AT_FDCWD, from.fn_str(), to.fn_str());
}

FolderSync SyncFolderEntries(const wxString& folder)
{
    const int fd = ::open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        // A folder one may write but not read (mode -wx) cannot be opened to
        // be synced; that is no failure of what was done in it.
        return errno == EACCES ? FolderSync::NotPossible : FolderSync::Failed;
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        return syncError == EINVAL ? FolderSync::NotPossible : FolderSync::Failed;
    return closed ? FolderSync::Done : FolderSync::Failed;
}

namespace
{
PathInfo InfoOf(const struct stat& info)
{
    PathInfo result;
    result.exists = true;
    result.isLink = S_ISLNK(info.st_mode);
    result.isRegular = S_ISREG(info.st_mode);
    using Kind = PathInfo::Kind;
    result.kind = S_ISREG(info.st_mode)                            ? Kind::Regular
                  : S_ISLNK(info.st_mode)                          ? Kind::Link
                  : S_ISDIR(info.st_mode)                          ? Kind::Folder
                  : S_ISFIFO(info.st_mode)                         ? Kind::Fifo
                  : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? Kind::Device
                  : S_ISSOCK(info.st_mode)                         ? Kind::Socket
                                                                   : Kind::Other;
    result.device = info.st_dev;
    result.inode = info.st_ino;
    result.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    result.modified = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return result;
}

PathInfo Missing(int error)
{
    PathInfo result;
    result.missing = error == ENOENT;
    result.problem = Words(error);
    return result;
}
} // namespace

PathInfo Inspect(const wxString& path)
{
    struct stat info;
    return ::lstat(path.fn_str(), &info) == 0 ? InfoOf(info) : Missing(errno);
}

PathInfo InspectFollowing(const wxString& path)
{
    struct stat info;
    return ::stat(path.fn_str(), &info) == 0 ? InfoOf(info) : Missing(errno);
}

wxString ResolveLinks(const wxString& path)
{
    char* resolved = ::realpath(path.fn_str(), nullptr);
    if (!resolved)
        return wxString();
    const wxString result(resolved, *wxConvFileName);
    std::free(resolved);
    return result;
}

namespace
{
FolderVerdict RenameAndRemoveVerdict(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    const wxCharBuffer folderName = FolderOf(path).fn_str();
    const std::string folder(folderName.data());
    struct stat entry, parent;
    if (::lstat(name, &entry) != 0 || ::stat(folder.c_str(), &parent) != 0)
        return FolderVerdict::NoPermission;
    // Renaming and removing both write the folder and search it; the kernel
    // checks the effective ids and capabilities, and so does AT_EACCESS.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return FolderVerdict::NoPermission;
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    // Immutable or append-only folders keep their entries even from root. The
    // attributes need the folder opened for reading; a folder without read
    // permission keeps them to itself, and the rename then says the rest.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0)
    {
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
            return FolderVerdict::Protected;
    }
#endif
    // In a sticky folder (such as /tmp) only the entry's owner, the folder's
    // owner or a holder of CAP_FOWNER may rename or remove an entry.
    if ((parent.st_mode & S_ISVTX) && entry.st_uid != ::geteuid() && parent.st_uid != ::geteuid() &&
        !MayOverrideOwnership())
        return FolderVerdict::Sticky;
    return FolderVerdict::Allowed;
}
} // namespace

FolderVerdict CanRenameAndRemove(const wxString& path)
{
    const FolderVerdict verdict = RenameAndRemoveVerdict(path);
    if (verdict == FolderVerdict::Allowed)
        return verdict;
    // A read-only file system is the cause to name, whatever else the folder refuses.
    struct statvfs state
    {
    };
    const bool readOnly = ::statvfs(FolderOf(path).fn_str(), &state) == 0 && (state.f_flag & ST_RDONLY) != 0;
    return readOnly ? FolderVerdict::ReadOnly : verdict;
}

bool OpenElsewhere(std::uint64_t device, std::uint64_t inode)
{
#if defined(__linux__)
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return false;
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found)
    {
        const dirent* process = ::readdir(processes);
        if (!process)
            break;
        if (process->d_name[0] < '1' || process->d_name[0] > '9' || self == process->d_name)
            continue;
        const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
        DIR* descriptors = ::opendir(fdFolder.c_str());
        if (!descriptors) // gone, or another user's process
            continue;
        while (const dirent* descriptor = ::readdir(descriptors))
        {
            if (descriptor->d_name[0] == '.')
                continue;
            // Follows the descriptor's link to the open file itself, without opening it.
            struct stat info;
            if (::fstatat(::dirfd(descriptors), descriptor->d_name, &info, 0) == 0 && info.st_dev == device &&
                info.st_ino == inode)
            {
                found = true;
                break;
            }
        }
        ::closedir(descriptors);
        // A program may map the file and close its descriptor: the mapping
        // keeps the file open all the same.
        if (!found)
            found = MapsFile(std::string("/proc/") + process->d_name + "/maps", device, inode);
    }
    ::closedir(processes);
    return found;
#else
    (void)device;
    (void)inode;
    return false;
#endif
}

bool RemoveFile(const wxString& path)
{
    return ::unlink(path.fn_str()) == 0;
}

Folder::~Folder()
{
    Close();
}

bool Folder::Open(const wxString& path)
{
    Close();
    m_path = path;
#if defined(O_PATH)
    // A hold on the folder itself, without the read permission an open for
    // reading would need (a folder of mode -wx is held all the same).
    m_fd = ::open(path.fn_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    return m_fd >= 0;
}

void Folder::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

PathInfo Folder::Inspect(const wxString& name) const
{
    if (m_fd < 0)
        return platform::Inspect(wxFileName(m_path, name).GetFullPath());
    struct stat info;
    return ::fstatat(m_fd, name.fn_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? InfoOf(info) : PathInfo{};
}

RenameResult Folder::RenameNoReplace(const wxString& from, const wxString& to) const
{
    if (m_fd < 0)
        return platform::RenameNoReplace(wxFileName(m_path, from).GetFullPath(), wxFileName(m_path, to).GetFullPath());
    return RenameNoReplaceAt(m_fd, from.fn_str(), to.fn_str());
}

bool Folder::Remove(const wxString& name) const
{
    if (m_fd < 0)
        return RemoveFile(wxFileName(m_path, name).GetFullPath());
    return ::unlinkat(m_fd, name.fn_str(), 0) == 0;
}

namespace
{

// Save the error of the last call, and say no.
bool Failed(unsigned long& lastError)
{
    lastError = static_cast<unsigned long>(errno);
    return false;
}

} // namespace

NewFile::~NewFile()
{
    Close();
}

bool NewFile::Create(const std::filesystem::path& path)
{
    Close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    return m_fd >= 0;
}

bool NewFile::Write(const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0 && m_fd >= 0)
    {
        const ssize_t written = ::write(m_fd, at, std::min(size, kMaxTransfer));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return m_fd >= 0;
}

void NewFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool NewFile::IsOpen() const
{
    return m_fd >= 0;
}

Replacement::~Replacement()
{
    Discard();
}

void Replacement::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool Replacement::Create(const std::filesystem::path& target)
{
    Discard();
    m_target = target;
    struct stat old
    {
    };
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Failed(m_lastError);
    if (exists && S_ISDIR(old.st_mode))
    {
        m_lastError = EISDIR;
        return false;
    }
    // A link stays a link: the file it leads to is the one replaced.
    struct stat self
    {
    };
    if (exists && ::lstat(target.c_str(), &self) == 0 && S_ISLNK(self.st_mode))
    {
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real)
            return Failed(m_lastError);
        m_target = real;
        std::free(real);
    }
    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    // Created with the usual modes (the umask applies); a name nobody else
    // takes, since O_EXCL refuses one that exists.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name(1, '.');
        name.append(m_target.filename().string())
            .append(1, '.')
            .append(std::to_string(::getpid()))
            .append(1, '-')
            .append(std::to_string(counter++))
            .append(".tmp");
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return Failed(m_lastError);
        m_fd = fd;
        m_temporary = folder / name;
        break;
    }
    if (m_fd < 0)
    {
        m_lastError = EEXIST;
        return false;
    }
    if (exists)
    {
        // The owner first: a change of owner clears the set-id bits.
        struct stat now
        {
        };
        if (::fstat(m_fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
            ::fchown(m_fd, old.st_uid, old.st_gid) != 0)
        {
            // Only root may give a file away: the new file is then the saver's.
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0)
        {
            const bool ok = Failed(m_lastError);
            Discard();
            return ok;
        }
    }
    return true;
}

bool Replacement::Write(const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(m_fd, at, std::min(size, kMaxTransfer));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Failed(m_lastError);
        if (written == 0)
        {
            m_lastError = ENOSPC;
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool Replacement::Commit()
{
    // A file system may find out only now that the data has no room.
    if (::fsync(m_fd) != 0)
        return Failed(m_lastError);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Failed(m_lastError);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return Failed(m_lastError);
    m_temporary.clear();
    // The new name made durable; where the folder cannot be synced the file
    // is whole all the same.
    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void TrimHeap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

RegularFileReader::~RegularFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegularFileReader::Open(const std::filesystem::path& path)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // O_NONBLOCK: a FIFO nobody writes would hold the open for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    // O_NONBLOCK stays: reads of a regular file ignore it (Read clears it
    // where a file system does not), and two calls per file count in a
    // folder of small files.
    const PathInfo opened = InfoOf(info);
    m_openedSize = opened.size;
    m_openedModified = opened.modified;
    m_fd = fd;
    return true;
}

bool RegularFileReader::Facts(std::uint64_t& size, std::int64_t& modified) const
{
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        return false;
    const PathInfo facts = InfoOf(info);
    size = facts.size;
    modified = facts.modified;
    return true;
}

std::int64_t RegularFileReader::Read(void* data, std::size_t size)
{
    for (;;)
    {
        const ssize_t got = ::read(m_fd, data, std::min(size, kMaxTransfer));
        if (got < 0 && errno == EINTR)
            continue;
        // A file system that heeds O_NONBLOCK for files (some of user space):
        // the open's flag goes now, and the read waits as any other.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const int flags = ::fcntl(m_fd, F_GETFL);
            if (flags >= 0 && (flags & O_NONBLOCK) && ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
                continue;
        }
        return got;
    }
}

StandardErrorSilenced::StandardErrorSilenced()
{
    std::FILE* nowhere = std::fopen("/dev/null", "we");
    if (!nowhere)
        return;
    std::fflush(stderr);
    m_saved = stderr;
    stderr = nowhere;
}

StandardErrorSilenced::~StandardErrorSilenced()
{
    if (!m_saved)
        return;
    std::FILE* nowhere = stderr;
    stderr = m_saved;
    std::fclose(nowhere);
}

FileLook LookAt(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    using std::filesystem::file_type;
    FileLook look;
    look.type = S_ISREG(info.st_mode)    ? file_type::regular
                : S_ISDIR(info.st_mode)  ? file_type::directory
                : S_ISFIFO(info.st_mode) ? file_type::fifo
                : S_ISCHR(info.st_mode)  ? file_type::character
                : S_ISBLK(info.st_mode)  ? file_type::block
                : S_ISSOCK(info.st_mode) ? file_type::socket
                                         : file_type::unknown;
    look.device = static_cast<std::uint64_t>(info.st_dev);
    look.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return look;
}

unsigned FreeFileHandles()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1u << 16;
    const long cap = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1u << 16));
    long open = -1;
#if defined(__linux__)
    // The open ones listed, not every number up to the limit tried: a run of
    // the command line over a few small files would spend more on asking.
    if (DIR* listing = ::opendir("/proc/self/fd"))
    {
        open = 0;
        while (const dirent* entry = ::readdir(listing))
            if (entry->d_name[0] != '.')
                ++open;
        ::closedir(listing);
        --open; // the listing's own
    }
#endif
    if (open < 0)
    {
        open = 0;
        for (int fd = 0; fd < cap && fd < 4096; ++fd)
            if (::fcntl(fd, F_GETFD) != -1)
                ++open;
    }
    return static_cast<unsigned>(std::max(0L, cap - open));
}

unsigned UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string OpenProblem(const std::filesystem::path& path)
{
    const auto reason = [](int error) { return std::generic_category().message(error); };
    struct stat state
    {
    };
    if (::stat(path.c_str(), &state) != 0)
        return reason(errno);
    if (S_ISDIR(state.st_mode))
        return reason(EISDIR);
    if (!S_ISREG(state.st_mode))
        return ::access(path.c_str(), R_OK) == 0 ? std::string() : reason(errno);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return reason(errno);
    ::close(fd);
    return {};
}

bool LoadLibraryFunctions(const char* library, const std::vector<const char*>& names, std::vector<void*>& addresses,
                          std::string& problem)
{
    // Kept loaded for the rest of the run: its functions are called until exit.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* words = ::dlerror();
        problem = words ? words : library;
        return false;
    }
    addresses.clear();
    for (const char* name : names)
    {
        void* address = ::dlsym(handle, name);
        if (!address)
        {
            problem = std::string(library) + ": " + name + " not found";
            return false;
        }
        addresses.push_back(address);
    }
    return true;
}

std::filesystem::path ProgramFile()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

} // namespace platform

#endif // !_WIN32
