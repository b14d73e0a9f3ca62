// What the command line needs of the system: whether a standard stream is a
// terminal and how wide, standard input as bytes, its arguments, the files
// they name and why one cannot be read, and output in whole writes. Written
// once per system (ConsolePosix.cpp, ConsoleWindows.cpp), so that no other
// file of the command line calls the system itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace console
{

enum class StandardStream
{
    Input,
    Output,
    Error
};

// Whether the stream is a terminal (a console on Windows), not a file or a pipe.
bool IsTerminal(StandardStream stream);
// Whether the stream is a pipe or a regular file: a stream of bytes that keeps
// no bounds between writes, unlike a terminal, a socket or a device. Always
// false on Windows, where every line is written on its own.
bool IsPipeOrFile(StandardStream stream);

// The columns of the terminal standard error is, 0 when unknown.
unsigned TerminalColumns();

// Makes standard input read bytes as they are (Windows would turn CR LF into
// LF and end at Ctrl-Z) and lets the console show UTF-8 output.
void Prepare();

// The program's arguments after its name: as UTF-8 on Windows (read from the
// wide command line, since the narrow argv loses what the code page lacks),
// elsewhere the bytes exactly as given.
std::vector<std::string> Arguments(int argc, char** argv);

// The file a name from the command line or a sum file stands for: the bytes
// as they are on POSIX, the name read as UTF-8 on Windows.
std::filesystem::path PathFromName(const std::string& name);

// The name a command line shows for a path: its bytes on POSIX, UTF-8 on
// Windows (PathFromName's reverse).
std::string NameFromPath(const std::filesystem::path& path);

// Writes text to standard output or error in one call, so that a line never
// mixes with another program's writing to the same pipe (the system may still
// cut what it cannot take at once; the rest follows). False with the system's
// reason when it could not be written.
bool Write(StandardStream stream, std::string_view text, std::string& reason);

// A message in the user's language as the console shows it: in the locale's
// encoding on POSIX (a character it lacks becomes '?'), UTF-8 on Windows,
// whose console Prepare set to UTF-8.
std::string ConsoleText(std::wstring_view text);

// Why the file cannot be opened for reading, in the system's words ("No such
// file or directory", "File name too long", "Is a directory", "Too many open
// files"...); empty when it can. Opens regular files only: a FIFO or device is
// never opened here, as opening it may take data from its writer.
std::string OpenProblem(const std::filesystem::path& path);

// How many more files this process may hold open at once, beyond those open
// now; a large number where the system sets no low limit.
unsigned FreeFileHandles();

// From now on an interrupt (Ctrl-C) or a request to terminate does not end
// the program but sets Interrupted, so that the work in hand can end cleanly.
void CatchInterrupts();
bool Interrupted();
// The exit status of a program an interrupt ended.
constexpr int kInterruptedExit = 130;

} // namespace console
