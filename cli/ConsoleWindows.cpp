/*
 * Serves the console functions from the Windows API and the C runtime, and vanishes on other
 * systems. Names and messages pass between UTF-16, which the system uses, and the UTF-8 that the
 * rest of the command line handles. The interrupt flag is set by a console handler and read by
 * Interrupted, and nothing sets it before CatchInterrupts has registered that handler.
 */
#ifdef _WIN32

#include "cli/Console.h"
#include "digest/FileProblem.h"
#include "digest/FileRun.h"
#include "digest/Storage.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace console
{

namespace
{

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the closing NUL, since the length passed is -1: 0 is a failure and 1 an
    // empty text. For "é" it is 3, and the resize below leaves the 2 bytes of the letter.
    if (size <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size - 1));
    return utf8;
}

int Descriptor(StandardStream stream)
{
    FILE* file = stream == StandardStream::Input ? stdin : stream == StandardStream::Output ? stdout : stderr;
    return ::_fileno(file);
}

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

} // namespace

bool IsTerminal(StandardStream stream)
{
    return ::_isatty(Descriptor(stream)) != 0;
}

bool IsPipeOrFile(StandardStream)
{
    return false;
}

unsigned TerminalColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info))
        return 0;
    // Both edges belong to the window, hence the 1: Left 0 and Right 119 make 120 columns. It
    // measures the visible window, not the wider buffer behind it.
    return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

void Prepare()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> Arguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the wide command line cannot be split, the narrow arguments serve instead, in the code
    // page's bytes.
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
    // The conversion treats a length of 0 as an error, so an empty name is answered here. Below,
    // the length is given outright, so unlike in Utf8 no closing NUL is counted.
    if (name.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
    return std::filesystem::path(wide);
}

std::string NameFromPath(const std::filesystem::path& path)
{
    return Utf8(path.c_str());
}

bool Write(StandardStream stream, std::string_view text, std::string& reason)
{
    // The C library's own descriptor: it keeps the text mode's line ends.
    const int fd = Descriptor(stream);
    while (!text.empty())
    {
        // _write returns an int, so a larger part could not be told from a failure by its sign.
        const unsigned part = static_cast<unsigned>(std::min<std::size_t>(text.size(), INT_MAX));
        const int written = ::_write(fd, text.data(), part);
        if (written < 0)
        {
            reason = Reason(errno);
            return false;
        }
        // The count leaves out each CR that text mode adds, so it matches the bytes taken from
        // text.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string ConsoleText(std::wstring_view text)
{
    // A view need not end in NUL, which Utf8 relies on, hence the copy.
    return Utf8(std::wstring(text).c_str());
}

std::string OpenProblem(const std::filesystem::path& path)
{
    // The :: reaches the global function instead of recursing into this one.
    return ::OpenProblem(path);
}

unsigned FreeFileHandles()
{
    return ::FreeFileHandles();
}

namespace
{

// Atomic because the system runs the handler on a thread of its own.
std::atomic<bool> g_interrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    // FALSE hands the event on to the next handler, in the end the system's default one.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    g_interrupted.store(true);
    return TRUE;
}

} // namespace

void CatchInterrupts()
{
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted()
{
    return g_interrupted.load();
}

} // namespace console

#endif
