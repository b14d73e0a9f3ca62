#ifndef _WIN32

#include "cli/Console.h"
#include "digest/FileProblem.h"
#include "digest/FileRun.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fs.h>
#endif

namespace console
{

namespace
{

int Descriptor(StandardStream stream)
{
    return stream == StandardStream::Input    ? STDIN_FILENO
           : stream == StandardStream::Output ? STDOUT_FILENO
                                              : STDERR_FILENO;
}

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

} // namespace

bool IsTerminal(StandardStream stream)
{
    return ::isatty(Descriptor(stream)) == 1;
}

unsigned TerminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

void Prepare() {}

std::vector<std::string> Arguments(int argc, char** argv)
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

std::string NameFromPath(const std::filesystem::path& path)
{
    return path.native();
}

bool Write(StandardStream stream, std::string_view text, std::string& reason)
{
    const int fd = Descriptor(stream);
    while (!text.empty())
    {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            reason = Reason(errno);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string OpenProblem(const std::filesystem::path& path)
{
    return ::OpenProblem(path);
}

unsigned FreeFileHandles()
{
    return ::FreeFileHandles();
}

std::string ShredRefusal(const std::filesystem::path& path)
{
    struct stat state
    {
    };
    if (::lstat(path.c_str(), &state) != 0)
        return Reason(errno);
    if (S_ISLNK(state.st_mode) && ::stat(path.c_str(), &state) != 0)
        return errno == ENOENT ? "a symbolic link to a file that does not exist" : Reason(errno);
    if (S_ISDIR(state.st_mode))
        return Reason(EISDIR);
    if (S_ISFIFO(state.st_mode))
        return "a FIFO, not a regular file";
    if (S_ISCHR(state.st_mode) || S_ISBLK(state.st_mode))
        return "a device, not a regular file";
    if (S_ISSOCK(state.st_mode))
        return "a socket, not a regular file";
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0)
    {
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & FS_IMMUTABLE_FL))
            return "the file is immutable (chattr +i)";
        if (known && (flags & FS_APPEND_FL))
            return "the file is append-only (chattr +a)";
    }
#endif
    if (::access(path.c_str(), W_OK) != 0)
        return Reason(errno);
    return {};
}

bool OnReadOnlyFileSystem(const std::filesystem::path& path)
{
    struct statvfs state
    {
    };
    return ::statvfs(path.c_str(), &state) == 0 && (state.f_flag & ST_RDONLY) != 0;
}

namespace
{

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int)
{
    g_interrupted.store(true);
}

} // namespace

void CatchInterrupts()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnInterrupt;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool Interrupted()
{
    return g_interrupted.load();
}

} // namespace console

#endif
