#ifndef _WIN32

#include "cli/Console.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console
{

namespace
{

int Descriptor(StandardStream stream)
{
    return stream == StandardStream::Input ? STDIN_FILENO : stream == StandardStream::Output ? STDOUT_FILENO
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
    struct stat state{};
    if (::stat(path.c_str(), &state) != 0)
        return Reason(errno);
    if (S_ISDIR(state.st_mode))
        return Reason(EISDIR);
    if (!S_ISREG(state.st_mode))
        return ::access(path.c_str(), R_OK) == 0 ? std::string() : Reason(errno);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Reason(errno);
    ::close(fd);
    return {};
}

unsigned FreeFileHandles()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1u << 16;
    const long cap = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1u << 16));
    long open = 0;
    for (int fd = 0; fd < cap && fd < 4096; ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
            ++open;
    return static_cast<unsigned>(std::max(0L, cap - open));
}

} // namespace console

#endif
