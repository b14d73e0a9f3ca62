#include "digest/private/Platform.h"

#include <algorithm>
#include <iterator>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>


#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace platform
{

namespace
{

// One ReadFile or WriteFile call moves at most a DWORD's worth of bytes.
constexpr std::size_t kMaxTransfer = std::size_t(1) << 30;

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

File::~File()
{
    Close();
}

bool File::OpenReadWrite(const wxString& path)
{
    Close();
    // Other programs may read meanwhile but not write or delete the file.
    // A file another program holds open for writing fails here with a sharing
    // violation, which is why the write lease is a no-op on Windows.
    HANDLE handle = ::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        switch (::GetLastError())
        {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            m_openFailure = OpenFailure::Missing;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            m_openFailure = OpenFailure::Denied;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            m_openFailure = OpenFailure::InUse;
            break;
        default:
            m_openFailure = OpenFailure::Other;
            break;
        }
        return false;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK)
    {
        ::CloseHandle(handle);
        m_openFailure = OpenFailure::NotRegular;
        return false;
    }
    m_openFailure = OpenFailure::None;
    m_handle = handle;
    return true;
}

std::int64_t File::ReadAt(std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        OVERLAPPED at = At(offset + done);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
        if (!::ReadFile(m_handle, bytes + done, want, &got, &at))
        {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            m_lastError = ::GetLastError();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        OVERLAPPED at = At(offset + done);
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
        if (!::WriteFile(m_handle, bytes + done, want, &put, &at) || put == 0)
        {
            m_lastError = ::GetLastError();
            return false;
        }
        done += put;
    }
    return true;
}

bool File::SyncData()
{
    if (::FlushFileBuffers(m_handle) != 0)
        return true;
    m_lastError = ::GetLastError();
    return false;
}

bool File::NextData(std::uint64_t from, std::uint64_t& start, std::uint64_t& end)
{
    // Sparse files are rare on Windows volumes; every byte counts as data.
    start = from;
    end = Size();
    return start < end;
}

// Windows keeps the flush at the end of each pass: no range writeback call.
void File::StartWriteback(std::uint64_t, std::uint64_t) {}

void File::WaitWriteback(std::uint64_t, std::uint64_t) {}

bool File::SyncFileSystem()
{
    return ::FlushFileBuffers(m_handle) != 0;
}

// The share mode of the open already keeps other programs from writing, and a
// file they hold open for writing cannot be opened at all.
Lease File::TakeWriteLease()
{
    return Lease::Held;
}

bool File::LeaseHeld()
{
    return true;
}

void File::ReleaseLease() {}

bool File::Identity(std::uint64_t& device, std::uint64_t& inode, std::uint64_t& links) const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_handle, &info))
        return false;
    device = info.dwVolumeSerialNumber;
    inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    links = info.nNumberOfLinks;
    return true;
}

std::uint64_t File::Size() const
{
    LARGE_INTEGER size;
    if (!m_handle || !::GetFileSizeEx(m_handle, &size) || size.QuadPart < 0)
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::Close()
{
    if (!m_handle)
        return true;
    const bool closed = ::CloseHandle(m_handle) != 0;
    m_handle = nullptr;
    return closed;
}

bool File::IsOpen() const
{
    return m_handle != nullptr;
}

RenameResult RenameNoReplace(const wxString& from, const wxString& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
    if (::MoveFileExW(from.wc_str(), to.wc_str(), MOVEFILE_WRITE_THROUGH))
        return RenameResult::Done;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return RenameResult::Taken;
    return RenameResult::Failed;
}

FolderSync SyncFolderEntries(const wxString&)
{
    // NTFS journals its folder entries itself; there is no call to flush a folder.
    return FolderSync::Done;
}

PathInfo Inspect(const wxString& path, bool followLinks)
{
    PathInfo result;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = ::CreateFileW(path.wc_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return result;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info))
    {
        result.exists = true;
        result.isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        result.isRegular = !result.isLink && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        result.device = info.dwVolumeSerialNumber;
        result.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        result.links = info.nNumberOfLinks;
    }
    ::CloseHandle(handle);
    return result;
}

wxString ResolveLinks(const wxString& path)
{
    HANDLE handle = ::CreateFileW(path.wc_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return wxString();
    wchar_t buffer[32768];
    const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, DWORD(std::size(buffer)), FILE_NAME_NORMALIZED);
    ::CloseHandle(handle);
    if (length == 0 || length >= std::size(buffer))
        return wxString();
    wxString resolved(buffer, length);
    // \\?\C:\x -> C:\x; \\?\UNC\server\share -> \\server\share
    if (resolved.StartsWith(L"\\\\?\\UNC\\"))
        resolved = L"\\\\" + resolved.Mid(8);
    else if (resolved.StartsWith(L"\\\\?\\"))
        resolved = resolved.Mid(4);
    return resolved;
}

FolderVerdict CanRenameAndRemove(const wxString& path)
{
    // Asking for delete access is the system's own answer to whether the entry
    // may be removed (the file's rights, or the folder's delete-child right).
    HANDLE handle = ::CreateFileW(path.wc_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_ACCESS_DENIED ? FolderVerdict::NoPermission : FolderVerdict::Allowed;
    ::CloseHandle(handle);
    return FolderVerdict::Allowed;
}

bool OpenElsewhere(std::uint64_t, std::uint64_t)
{
    // Opening without write sharing already refuses files that others write.
    return false;
}

bool RemoveFile(const wxString& path)
{
    return ::DeleteFileW(path.wc_str()) != 0;
}

} // namespace platform

#else // POSIX

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

File::~File()
{
    Close();
}

bool File::OpenReadWrite(const wxString& path)
{
    Close();
    // No O_CREAT, no O_TRUNC: the file keeps its blocks and is overwritten in them.
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    // An append-only or immutable file is refused here (EPERM), before any write.
    const int fd = ::open(path.fn_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        m_openFailure = FailureOf(errno);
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
        const ssize_t got =
            ::pread(m_fd, bytes + done, std::min(size - done, kMaxTransfer), static_cast<off_t>(offset + done));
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
    }
    return static_cast<std::int64_t>(done);
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t put =
            ::pwrite(m_fd, bytes + done, std::min(size - done, kMaxTransfer), static_cast<off_t>(offset + done));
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

void File::ReleaseLease()
{
#if defined(__linux__) && defined(F_SETLEASE)
    if (m_leased)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
#endif
    m_leased = false;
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

RenameResult RenameNoReplace(const wxString& from, const wxString& to)
{
    const wxCharBuffer source = from.fn_str();
    const wxCharBuffer target = to.fn_str();
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    if (errno == EEXIST)
        return RenameResult::Taken;
    // Older kernels and some file systems lack the flag: fall back to link.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return RenameResult::Failed;
#endif
    // link refuses an existing target; then the old name goes.
    if (::link(source, target) != 0)
        return errno == EEXIST ? RenameResult::Taken : RenameResult::Failed;
    if (::unlink(source) != 0)
    {
        ::unlink(target);
        return RenameResult::Failed;
    }
    return RenameResult::Done;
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

PathInfo Inspect(const wxString& path, bool followLinks)
{
    PathInfo result;
    struct stat info;
    const wxCharBuffer name = path.fn_str();
    if ((followLinks ? ::stat(name, &info) : ::lstat(name, &info)) != 0)
        return result;
    result.exists = true;
    result.isLink = S_ISLNK(info.st_mode);
    result.isRegular = S_ISREG(info.st_mode);
    result.device = info.st_dev;
    result.inode = info.st_ino;
    result.links = info.st_nlink;
    return result;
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

FolderVerdict CanRenameAndRemove(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    const std::string folder = FolderOf(std::string(name.data()));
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

} // namespace platform

#endif

namespace platform
{

bool SyncFolder(const wxString& folder)
{
    return SyncFolderEntries(folder) == FolderSync::Done;
}

} // namespace platform

// Both systems: the toolkit words the system's error codes.
#include <wx/log.h>

namespace platform
{

wxString File::LastErrorText() const
{
    return m_lastError ? wxSysErrorMsgStr(m_lastError) : wxString();
}

} // namespace platform
