// The one place that calls the operating system directly: a file opened for
// writing in place, positioned reads and writes, syncs to stable storage and a
// rename that never replaces. POSIX forms here, Win32 forms under _WIN32.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform
{

// A regular file open for reading and writing; closed with the object.
class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading and writing. Never creates
    // and never truncates it, so later writes land on the file's own blocks.
    // False for anything but a regular file (a folder, a FIFO, a device).
    bool OpenReadWrite(const wxString& path);

    // Reads up to size bytes from offset; fewer only at the end of the file.
    // Returns the count read, or -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, void* data, std::size_t size);

    // Writes all size bytes at offset; false on an error or a short write.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);

    // Forces the file's data (and its length) out of the caches to the disk.
    bool SyncData();

    // Closes the file; false when closing reports an error such as a write
    // that failed late. Closing a file that is not open does nothing.
    bool Close();

    bool IsOpen() const;

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

enum class RenameResult
{
    Done,
    Taken, // a file of the new name exists; both files are as they were
    Failed
};

// Renames from to to, both in the same folder, without ever replacing a file
// that already has the new name.
RenameResult RenameNoReplace(const wxString& from, const wxString& to);

// Makes the folder's entries (names added, renamed or removed) durable. Does
// nothing where the system offers no such call.
bool SyncFolder(const wxString& folder);

// The console of a command-line front end.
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
void PrepareConsole();

// The program's arguments after its name: as UTF-8 on Windows (read from the
// wide command line, since the narrow argv loses what the code page lacks),
// elsewhere the bytes exactly as given.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The file a name from the command line or a sum file stands for: the bytes
// as they are on POSIX, the name read as UTF-8 on Windows.
std::filesystem::path PathFromName(const std::string& name);

} // namespace platform
