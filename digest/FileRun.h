// Reading many files on several threads with the rules that keep it fast,
// and their results handed back in the list's order: the one runner beneath
// the command line's lists and the window's results and audits.
//
// Workers take the next task as they come free, as many as the cores (or as
// asked), never more than the files that may still be opened. With the
// default count, a run over a list of known length starts with a few and
// adds more only as files come whose reading gains by them (small files spend
// their time in the system's opens, which more workers do not speed up), and
// a large file on a disk that seeks is read alone on its disk: two read at
// once there make the head jump between them. The list is taken as the
// workers come near it, so that a list of any length (a pipe still being
// written) holds a bounded number of tasks at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

// One file of a run, held by the runner from its taking to its delivery. A
// front end derives its own, with what it reads and what the read gave.
struct FileTask
{
    virtual ~FileTask() = default;
    // The file, for the seek rule; empty: nothing on a disk to take turns for
    // (standard input, a row with nothing to read).
    std::filesystem::path path;
};

// What the runner found out about a task's file before handing it to read,
// asked once (a list of small files spends more on asking the system than on
// hashing). Not looked at: type none.
struct FileTaskLook
{
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::uint64_t size = 0;
};

struct FileRunRules
{
    // Files read at once; 0: up to as many as the cores (for a list of known
    // length a few at first, FileRunFirstWorkers), with the seek rule. Never
    // more than the cores, the files that may still be opened, or count.
    unsigned workers = 0;
    // The number of tasks when known beforehand. Such a list is no pipe that
    // may keep the next task waiting: it is taken several tasks at a time.
    std::size_t count = std::numeric_limits<std::size_t>::max();
    // A list of unknown length whose next task never waits long (a file read
    // line by line, not a pipe): taken and started as one of known length.
    bool quick = false;
    // Open files the caller needs besides those its workers read.
    unsigned spareFiles = 4;
    // Asked before each task's read; once true, tasks not yet begun are
    // delivered unread (FileRunStopped).
    std::function<bool()> stopRequested;
};

// The next task; null at the end of the list. Called on a thread of its own
// when several workers read (so that a result is delivered while it waits
// for more of a pipe), never again after it returned null.
using FileTaskSource = std::function<std::unique_ptr<FileTask>()>;
// Reads the task: on a worker thread, several at once.
using FileTaskRead = std::function<void(FileTask& task, std::size_t index, const FileTaskLook& look)>;
// Takes a read task, on the thread that called RunFiles, in list order, each
// as soon as it and those before it are read. read: false for a task left
// unread after a stop.
using FileTaskDelivery = std::function<void(FileTask& task, std::size_t index, bool read)>;

// Runs every task of next through read and deliver, and returns once all are
// delivered. One worker: all on the calling thread. What next throws is
// thrown again here once the tasks taken are delivered.
void RunFiles(const FileTaskSource& next, const FileTaskRead& read, const FileTaskDelivery& deliver,
              const FileRunRules& rules = {});

// The most files a run with these rules reads at once.
unsigned FileRunWorkers(const FileRunRules& rules);

// The files it reads at once from its start. With the default count and a
// list of known length, few: one more joins for each file read that is not
// small or whose read took long, up to FileRunWorkers, and while the small
// files' results are awaited and tasks wait to be taken, up to
// kMostWorkersForSmallFiles.
unsigned FileRunFirstWorkers(const FileRunRules& rules);

// The cores this process may run on, at least 1: the default number of
// files read at once.
unsigned FileRunCores();

// How many more files this process may hold open at once, beyond those open
// now; a large number where the system sets no low limit.
unsigned FreeFileHandles();

// From this size on a file takes several reads, and a disk that seeks reads
// it alone.
constexpr std::uint64_t kOneReadAtATimeFrom = std::uint64_t(4) << 20;

// Below this size a file costs its open and close more than its hashing, and
// more workers for it only wait for one another.
constexpr std::uint64_t kSmallFileBelow = std::uint64_t(64) << 10;

// The most workers that read small files, quickly read, at once when the
// default count starts with fewer.
constexpr unsigned kMostWorkersForSmallFiles = 8;
