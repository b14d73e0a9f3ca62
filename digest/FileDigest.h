// Hashing one file for one catalogue row, with an optional observer that is
// told how far the read has come and may ask it to stop.
#pragma once

#include "digest/Algorithms.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <vector>

// Told of a long file operation's progress from the thread doing it, and asked
// there whether to go on. The default does nothing and never stops.
class ProgressObserver
{
public:
    virtual ~ProgressObserver() = default;
    // done of total bytes (total: the file's size as the work began). Called
    // at most about every kProgressIntervalMs, and once with the final count.
    virtual void OnProgress(std::uint64_t done, std::uint64_t total);
    // Asked between reads and writes; true ends the work at once. Called from
    // the working thread, so it must be safe to call from there.
    virtual bool StopRequested();
};

// The least time between two progress reports of one operation.
constexpr int kProgressIntervalMs = 50;

enum class FileDigestStatus
{
    Done,
    OpenFailed, // no such file, not a file, or no permission
    ReadFailed, // a read failed
    Changed,    // the file was cut short or grew while it was read
    Stopped     // the observer asked to stop
};

struct FileDigest
{
    FileDigestStatus status = FileDigestStatus::OpenFailed;
    wxString digest; // the digest text; empty unless status is Done
};

// Reads the whole file named by path in large chunks through the row's digest
// chain. Never throws for a file problem: the status says what happened.
FileDigest HashFile(const DigestAlgorithm& row, const wxString& path, ProgressObserver* observer = nullptr);

// What a file's metadata says of it, as an audit compares it.
struct FileFacts
{
    bool known = false; // false: a line without facts (a hand-made list), or no such file
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970-01-01 UTC, as finely as the system keeps them

    bool operator==(const FileFacts&) const = default;
};

// The digests of several rows from one read: for a caller that holds a digest
// whose algorithm only its length tells, and that may be one of two.
struct FileDigests
{
    FileDigestStatus status = FileDigestStatus::OpenFailed;
    std::vector<wxString> digests; // one per row, in the rows' order; empty unless status is Done
    // Done: the file's size and last write while it was read, which stayed
    // the same from the open to the end (else the status is Changed).
    // HashRegularFileRows only; a stream has none.
    FileFacts facts;
};

// HashFile for several rows at once, the file named by its native path (the
// form a command line hands over, any bytes on POSIX, wide on Windows).
FileDigests HashFileRows(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& path,
                         ProgressObserver* observer = nullptr);

// HashFileRows for a file named by a list or found in a folder: anything but a
// regular file (a folder, a FIFO, a device) is OpenFailed, and is never opened
// in a way that could wait for a writer.
FileDigests HashRegularFileRows(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& path,
                                ProgressObserver* observer = nullptr);

// Reads a stream (standard input, a pipe) to its end through every row. Its
// size is not known beforehand: progress reports give 0 as the total.
FileDigests HashStreamRows(std::span<const DigestAlgorithm* const> rows, std::istream& in,
                           ProgressObserver* observer = nullptr);
