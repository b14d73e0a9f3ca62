// What a command-line front end needs of the system: whether a standard stream
// is a terminal, standard input as bytes, its arguments and the files they
// name. Kept beside the engine's one platform file, so that no front end calls
// the system itself.
#pragma once

#include <filesystem>
#include <string>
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

} // namespace console
