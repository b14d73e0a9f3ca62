// What the command line writes: result lines on standard output, messages on
// standard error, names escaped and quoted as the usual *sum tools do.
#pragma once

#include "digest/FileDigest.h"

#include <string>
#include <string_view>

namespace cli
{

constexpr const char* kProgram = "tallyhash-cli";

// Writes to standard output as it is, in one write: callers hand over whole
// lines, so that lines of programs sharing a pipe never mix. After a failed
// write nothing more is written.
void Out(std::string_view text);
// False when standard output could not be written (a full disk, a closed
// pipe), with the system's reason. Writes what a batch still holds first.
bool OutputWritten(std::string& reason);
// "tallyhash-cli: " + message + a line end on standard error, in one write,
// after what a batch holds, so that a merge of both streams keeps the order.
void Error(std::string_view message);

// While one lives and standard output is a pipe or a regular file, whole
// lines handed to Out are gathered and written together, at most
// kOutputBatchBytes in one write: a pipe takes a write of that size whole,
// so lines of programs sharing it still never mix, and the reader wakes once
// a batch instead of once a line. A terminal, a socket or a device still gets
// one write per line. Only for a run that never waits for more input: what
// it holds goes out when it ends, before a message and while an
// OutputAtOnce lives.
class OutputBatch
{
public:
    OutputBatch();
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
};
constexpr std::size_t kOutputBatchBytes = 4096;

// While one lives (on any thread), Out writes at once: a FIFO or a device is
// being read, which may wait for its writer without end, and every line
// delivered meanwhile is shown as it comes.
class OutputAtOnce
{
public:
    OutputAtOnce();
    ~OutputAtOnce();
    OutputAtOnce(const OutputAtOnce&) = delete;
    OutputAtOnce& operator=(const OutputAtOnce&) = delete;
};

// A name on a result line: a name holding a line feed, a carriage return or a
// backslash is written with those escaped (\n, \r, \\) and escaped is set, so
// that the line starts with a backslash. Other names are unchanged.
std::string EscapedName(std::string_view name, bool& escaped);
// As a check line writes it: escaped only when it holds a line feed.
std::string CheckedName(std::string_view name, bool& escaped);

// A name in a message: as it is when plain, else in single quotes, with
// control characters and bytes that are not UTF-8 as $'\n' and $'\377'.
std::string Quoted(std::string_view name);

// The name as the engine's wxString paths take it (the bytes as the toolkit
// decodes file names on POSIX, the wide name on Windows).
wxString WxName(const std::string& name);

// Why a file could not be hashed, for a message, in the system's words where
// it gives one ("No such file or directory", "Permission denied", "File name
// too long", "Not a directory"...), else "read error".
std::string FileProblem(const std::string& name, FileDigestStatus status);

// How standard input is named in messages.
constexpr const char* kStandardInputName = "standard input";
// A name for a message: quoted as Quoted does, "-" as standard input.
std::string MessageName(const std::string& name);

} // namespace cli
