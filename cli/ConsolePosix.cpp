#ifndef _WIN32

#include "cli/Console.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <fstream>
#include <map>
#include <mutex>
#include <sys/sysmacros.h>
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
    struct stat state
    {
    };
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

namespace
{

#if defined(__linux__)
// queue/rotational of the block device, or of the disk a partition is on.
bool Rotational(dev_t device)
{
    const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"})
    {
        std::ifstream in(base + queue);
        char flag = 0;
        if (in >> flag)
            return flag == '1';
    }
    return false;
}
#endif

} // namespace

Storage StorageOf(const std::filesystem::path& path)
{
    struct stat state
    {
    };
    if (::stat(path.c_str(), &state) != 0)
        return {};
    Storage storage;
    storage.device = static_cast<std::uint64_t>(state.st_dev);
    storage.size = static_cast<std::uint64_t>(state.st_size);
    using std::filesystem::file_type;
    storage.type = S_ISREG(state.st_mode)    ? file_type::regular
                   : S_ISDIR(state.st_mode)  ? file_type::directory
                   : S_ISFIFO(state.st_mode) ? file_type::fifo
                   : S_ISCHR(state.st_mode)  ? file_type::character
                   : S_ISBLK(state.st_mode)  ? file_type::block
                   : S_ISSOCK(state.st_mode) ? file_type::socket
                                             : file_type::unknown;
#if defined(__linux__)
    // Device 0:N is no block device (tmpfs, proc, overlay...). Asked once per
    // device: thousands of small files sit on a few.
    static std::mutex mutex;
    static std::map<dev_t, bool> known;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(state.st_dev);
    storage.rotational = found != known.end()
                             ? found->second
                             : known.emplace(state.st_dev, major(state.st_dev) != 0 && Rotational(state.st_dev))
                                   .first->second;
#endif
    return storage;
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
