// The Windows forms of the platform calls, and nothing else: Win32 calls on
// files, folders and volumes, and the small translations of their results
// into the platform header's types. No rule of the shredder lives here; the
// POSIX forms are in PlatformPosix.cpp, the parts both share in Platform.cpp.
#ifdef _WIN32

#include "digest/private/Platform.h"

#include <wx/filename.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <iterator>
#include <system_error>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <cerrno>
#include <system_error>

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

// Not found is told in the C library's words, as on POSIX; the rest in the
// system's.
wxString Words(DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return wxString(std::generic_category().message(ENOENT));
    return wxString(std::system_category().message(static_cast<int>(error)));
}

} // namespace

File::~File()
{
    Close();
}

bool File::OpenReadWrite(const wxString& path, bool followLink)
{
    Close();
    // Windows words every refused open "Access is denied.", a folder and a
    // read-only file alike: no words are kept, the attributes name the cause.
    m_openFailureText.clear();
    // Other programs may read meanwhile but not write or delete the file.
    // A file another program holds open for writing fails here with a sharing
    // violation, which is why the write lease is a no-op on Windows. Not
    // following a link, the reparse point itself is opened, and refused below.
    HANDLE handle = ::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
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
    if (!followLink)
    {
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        {
            ::CloseHandle(handle);
            m_openFailure = OpenFailure::Link;
            return false;
        }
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
        // Between BeginUncachedReads and EndUncachedReads, past the cache.
        if (!::ReadFile(m_uncached ? m_uncached : m_handle, bytes + done, want, &got, &at))
        {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            m_lastError = ::GetLastError();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
        // An uncached read comes short only at the end of the file.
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

bool File::DataJournaled() const
{
    // NTFS journals metadata only.
    return false;
}

bool File::Close()
{
    EndUncachedReads();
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

namespace
{
// A file time (100-nanosecond ticks since 1601) as nanoseconds since 1970.
std::int64_t ModifiedOf(const FILETIME& time)
{
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    const std::int64_t ticks = std::int64_t((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - kTicksFrom1601To1970) * 100;
}

PathInfo InspectWith(const wxString& path, DWORD flags)
{
    PathInfo result;
    HANDLE handle = ::CreateFileW(path.wc_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        const DWORD error = ::GetLastError();
        result.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        result.problem = Words(error);
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info))
    {
        result.exists = true;
        result.isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        result.isRegular = !result.isLink && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        result.kind = result.isLink                                        ? PathInfo::Kind::Link
                      : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathInfo::Kind::Folder
                                                                           : PathInfo::Kind::Regular;
        result.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        result.device = info.dwVolumeSerialNumber;
        result.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        result.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // 100-nanosecond ticks since 1601.
        constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
        const std::int64_t ticks = std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                                info.ftLastWriteTime.dwLowDateTime);
        result.modified = (ticks - kTicksFrom1601To1970) * 100;
    }
    ::CloseHandle(handle);
    return result;
}
} // namespace

PathInfo Inspect(const wxString& path)
{
    return InspectWith(path, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
}

PathInfo InspectFollowing(const wxString& path)
{
    return InspectWith(path, FILE_FLAG_BACKUP_SEMANTICS);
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
    {
        if (::GetLastError() != ERROR_ACCESS_DENIED)
            return FolderVerdict::Allowed;
        // A read-only volume is the cause to name, whatever else refuses.
        DWORD flags = 0;
        wchar_t root[MAX_PATH + 1] = {};
        const bool readOnly = ::GetVolumePathNameW(FolderOf(path).wc_str(), root, MAX_PATH) &&
                              ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
                              (flags & FILE_READ_ONLY_VOLUME) != 0;
        return readOnly ? FolderVerdict::ReadOnly : FolderVerdict::NoPermission;
    }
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

// No hold on a folder here: its names are reached through its path.
Folder::~Folder() = default;

bool Folder::Open(const wxString& path)
{
    m_path = path;
    return false;
}

void Folder::Close() {}

PathInfo Folder::Inspect(const wxString& name) const
{
    return platform::Inspect(wxFileName(m_path, name).GetFullPath());
}

RenameResult Folder::RenameNoReplace(const wxString& from, const wxString& to) const
{
    return platform::RenameNoReplace(wxFileName(m_path, from).GetFullPath(), wxFileName(m_path, to).GetFullPath());
}

bool Folder::Remove(const wxString& name) const
{
    return RemoveFile(wxFileName(m_path, name).GetFullPath());
}

namespace
{

bool FailedWith(unsigned long& lastError)
{
    lastError = ::GetLastError();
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
    // CREATE_NEW refuses any name that is taken, a link included.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    m_handle = handle;
    return true;
}

bool NewFile::Write(const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0 && m_handle)
    {
        DWORD written = 0;
        if (!::WriteFile(m_handle, at, static_cast<DWORD>(std::min(size, kMaxTransfer)), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
        size -= written;
    }
    return m_handle != nullptr;
}

void NewFile::Close()
{
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
}

bool NewFile::IsOpen() const
{
    return m_handle != nullptr;
}

Replacement::~Replacement()
{
    Discard();
}

void Replacement::Discard()
{
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
    if (!m_temporary.empty())
        ::DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
}

bool Replacement::Create(const std::filesystem::path& target)
{
    Discard();
    m_target = target;
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        m_lastError = ERROR_DIRECTORY;
        return false;
    }
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : L".";
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::wstring name = L"." + target.filename().wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(counter++) + L".tmp";
        const std::filesystem::path path = folder / name;
        // CREATE_NEW refuses a name that exists.
        HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            m_lastError = error;
            return false;
        }
        m_handle = handle;
        m_temporary = path;
        return true;
    }
    m_lastError = ERROR_FILE_EXISTS;
    return false;
}

bool Replacement::Write(const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0)
    {
        DWORD written = 0;
        if (!::WriteFile(m_handle, at, static_cast<DWORD>(std::min(size, kMaxTransfer)), &written, nullptr))
            return FailedWith(m_lastError);
        if (written == 0)
        {
            m_lastError = ERROR_DISK_FULL;
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

bool Replacement::Commit()
{
    if (!::FlushFileBuffers(m_handle))
        return FailedWith(m_lastError);
    HANDLE handle = m_handle;
    m_handle = nullptr;
    if (!::CloseHandle(handle))
        return FailedWith(m_lastError);
    // ReplaceFileW keeps the old file's security, attributes and streams;
    // where there is no old file, a plain move.
    if (::GetFileAttributesW(m_target.c_str()) != INVALID_FILE_ATTRIBUTES)
    {
        if (!::ReplaceFileW(m_target.c_str(), m_temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr) &&
            !::MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return FailedWith(m_lastError);
    }
    else if (!::MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH))
        return FailedWith(m_lastError);
    m_temporary.clear();
    return true;
}

void TrimHeap()
{
    // Returns the free pages at the ends of the process's heap.
    ::HeapCompact(::GetProcessHeap(), 0);
}

StandardErrorSilenced::StandardErrorSilenced()
{
    std::fflush(stderr);
    m_saved = ::_dup(_fileno(stderr));
    const int nowhere = ::_open("NUL", _O_WRONLY);
    if (m_saved >= 0 && nowhere >= 0)
        ::_dup2(nowhere, _fileno(stderr));
    if (nowhere >= 0)
        ::_close(nowhere);
}

StandardErrorSilenced::~StandardErrorSilenced()
{
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::_dup2(m_saved, _fileno(stderr));
    ::_close(m_saved);
}

RegularFileReader::~RegularFileReader()
{
    if (m_handle)
        ::CloseHandle(m_handle);
}

bool RegularFileReader::Open(const std::filesystem::path& path)
{
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // A pipe or a console: no file to read to its end.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
    {
        ::CloseHandle(handle);
        return false;
    }
    m_handle = handle;
    if (!Facts(m_openedSize, m_openedModified))
    {
        ::CloseHandle(handle);
        m_handle = nullptr;
        return false;
    }
    return true;
}

bool RegularFileReader::Facts(std::uint64_t& size, std::int64_t& modified) const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_handle, &info))
        return false;
    size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    modified = ModifiedOf(info.ftLastWriteTime);
    return true;
}

std::int64_t RegularFileReader::Read(void* data, std::size_t size)
{
    DWORD got = 0;
    if (!::ReadFile(m_handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got, nullptr))
        return -1;
    return got;
}

FileLook LookAt(const std::filesystem::path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return {};
    FileLook look;
    look.type = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? std::filesystem::file_type::directory
                                                                   : std::filesystem::file_type::regular;
    look.size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The volume's serial number stands for the device.
    wchar_t root[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (::GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1) &&
        ::GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        look.device = serial;
    return look;
}

unsigned FreeFileHandles()
{
    // The C library's limit on open streams, each file read holds one.
    const int limit = ::_getmaxstdio();
    return limit > 16 ? static_cast<unsigned>(limit - 16) : 1u;
}

unsigned UsableCores()
{
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
    {
        unsigned count = 0;
        for (; process; process &= process - 1)
            ++count;
        return count;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string OpenProblem(const std::filesystem::path& path)
{
    const auto reason = [](int error) { return std::generic_category().message(error); };
    struct _stat64 state
    {
    };
    if (::_wstat64(path.c_str(), &state) != 0)
        return reason(errno);
    if ((state.st_mode & _S_IFMT) == _S_IFDIR)
        return reason(EISDIR);
    if ((state.st_mode & _S_IFMT) != _S_IFREG)
        return {};
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return reason(errno);
    ::_close(fd);
    return {};
}

std::filesystem::path ProgramFile()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size())
        {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

} // namespace platform

#endif // _WIN32
