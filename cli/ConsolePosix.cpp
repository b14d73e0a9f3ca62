/*
 * Serves the console functions from POSIX descriptors and vanishes when built for Windows. The
 * stream functions share one mapping from the enum to a descriptor number, and output goes
 * straight to the system, past the buffers of stdio. The only state is an atomic flag: the signal
 * handler sets it and Interrupted reads it, so it stays false unless CatchInterrupts has run
 * first.
 */
#ifndef _WIN32

#include "cli/Console.h"
#include "digest/FileProblem.h"
#include "digest/FileRun.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <atomic>
#include <csignal>
#include <climits>
#include <cwchar>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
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

bool IsPipeOrFile(StandardStream stream)
{
    struct stat state
    {
    };
    // A closed descriptor makes fstat fail, which gives false before the mode is looked at.
    return ::fstat(Descriptor(stream), &state) == 0 && (S_ISFIFO(state.st_mode) || S_ISREG(state.st_mode));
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
            // CatchInterrupts installs its handler without SA_RESTART, so a signal can break off a
            // write that has taken nothing yet. Without this retry, Ctrl-C would be reported as an
            // output error.
            if (errno == EINTR)
                continue;
            reason = Reason(errno);
            return false;
        }
        // A pipe may take 6 of 10 bytes: the loop then goes on with the last 4.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string ConsoleText(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const wchar_t c : text)
    {
        const std::size_t length = std::wcrtomb(bytes, c, &state);
        if (length == static_cast<std::size_t>(-1))
        {
            out += '?';
            // A failed conversion leaves the shift state unspecified, so the next character must
            // start from a fresh one.
            state = std::mbstate_t{};
            continue;
        }
        out.append(bytes, length);
    }
    return out;
}

std::string OpenProblem(const std::filesystem::path& path)
{
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::OpenProblem(path);
}

unsigned FreeFileHandles()
{
    return ::FreeFileHandles();
}

namespace
{

std::atomic<bool> g_interrupted{false};
// A handler may interrupt a thread anywhere, so the flag must not need a lock that thread could
// hold.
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
