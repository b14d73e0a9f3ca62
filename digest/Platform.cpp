#include "digest/Platform.h"

#include <algorithm>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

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
    HANDLE handle = ::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (::GetFileType(handle) != FILE_TYPE_DISK)
    {
        ::CloseHandle(handle);
        return false;
    }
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
            return false;
        done += put;
    }
    return true;
}

bool File::SyncData()
{
    return ::FlushFileBuffers(m_handle) != 0;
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

bool SyncFolder(const wxString&)
{
    // NTFS journals its folder entries itself; there is no call to flush a folder.
    return true;
}

bool IsTerminal(StandardStream stream)
{
    FILE* file = stream == StandardStream::Input ? stdin : stream == StandardStream::Output ? stdout : stderr;
    return ::_isatty(::_fileno(file)) != 0;
}

void PrepareConsole()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

namespace
{

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size - 1));
    return utf8;
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
    {
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        return arguments;
    }
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

std::filesystem::path PathFromName(const std::string& name)
{
    if (name.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
    return std::filesystem::path(wide);
}

} // namespace platform

#else // POSIX

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// pread and pwrite move at most this much per call on Linux anyway.
constexpr std::size_t kMaxTransfer = std::size_t(1) << 30;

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
    const int fd = ::open(path.fn_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return false;
    }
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
            return false;
        }
        if (put == 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool File::SyncData()
{
#if defined(__APPLE__)
    // fsync only reaches the drive's cache there.
    return ::fcntl(m_fd, F_FULLFSYNC) == 0;
#elif defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    // The data and the length, which a grown file needs; not the times.
    return ::fdatasync(m_fd) == 0;
#else
    return ::fsync(m_fd) == 0;
#endif
}

bool File::Close()
{
    if (m_fd < 0)
        return true;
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

bool SyncFolder(const wxString& folder)
{
    const int fd = ::open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed;
}

bool IsTerminal(StandardStream stream)
{
    const int fd = stream == StandardStream::Input ? STDIN_FILENO
                   : stream == StandardStream::Output ? STDOUT_FILENO
                                                      : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

void PrepareConsole() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

std::filesystem::path PathFromName(const std::string& name)
{
    return std::filesystem::path(name);
}

} // namespace platform

#endif
