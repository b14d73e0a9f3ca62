#include "cli/Jobs.h"

#include "cli/Console.h"
#include "cli/FanOut.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "digest/FileRun.h"
#include "digest/SuppliedDigest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <system_error>

namespace cli
{

namespace
{

// Open files the program needs besides those its workers read: the sum file,
// a stream, what the libraries hold, and the pipe a sanitizer's runtime opens
// to test memory (without one free, it reports a fault that is not there).
constexpr unsigned kSpareFileHandles = 8;

// A pipe, a FIFO or a device has no size to check the read against: it is
// read to its end, as the usual tools read it.
bool IsStream(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    return type == file_type::fifo || type == file_type::character || type == file_type::block ||
           type == file_type::socket;
}

// A job's file as a path, and whether it is a stream (standard input, a
// FIFO, a device): asked once per job, since a list of small files spends
// more on asking the system than on hashing.
struct Source
{
    std::filesystem::path path;
    bool stream = true;
    bool regular = false; // the look said so
};

// type: what the system already said the name is, none when not asked.
Source SourceOf(const HashJob& job, std::filesystem::file_type type = std::filesystem::file_type::none)
{
    const std::string& name = job.name;
    Source source;
    if (name == "-")
        return source;
    source.path = console::PathFromName(name);
    // A name from a folder is read as a regular file or not at all: no need
    // to ask what it is.
    if (job.regularOnly || job.skip)
    {
        source.stream = false;
        return source;
    }
    std::error_code error;
    if (type == std::filesystem::file_type::none)
        type = std::filesystem::status(source.path, error).type();
    source.stream = IsStream(type);
    source.regular = type == std::filesystem::file_type::regular;
    return source;
}

FileDigests HashRows(std::span<const DigestAlgorithm* const> rows, const std::string& name, const Source& source,
                     ProgressObserver* observer, bool regularOnly)
{
    if (regularOnly)
        return HashRegularFileRows(rows, source.path, observer);
    if (!source.stream)
    {
        std::error_code error;
        if (rows.size() > 1 && std::filesystem::file_size(source.path, error) >= kFanOutFrom && !error)
            return HashRowsInParallel(rows, source.path, observer);
        // A regular file, as the look said: read through the reader that asks
        // the open file, not its name, whether it changed.
        if (source.regular)
            return HashRegularFileRows(rows, source.path, observer);
        return HashFileRows(rows, source.path, observer);
    }
    // A FIFO, a device or standard input may wait for its writer: the lines
    // before it are shown now, and those delivered meanwhile as they come.
    const OutputAtOnce atOnce;
    if (name == "-")
        return HashStreamRows(rows, std::cin, observer);
    std::ifstream in(source.path, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return {};
    return HashStreamRows(rows, in, observer);
}

FileDigests HashNamed(const HashJob& job, const Source& source, ProgressObserver* observer)
{
    if (job.expected.empty() || job.rows.size() < 2 || source.stream)
        return HashRows(job.rows, job.name, source, observer, job.regularOnly);

    const std::span<const DigestAlgorithm* const> rows(job.rows);
    FileDigests first = HashRows(rows.first(1), job.name, source, observer, job.regularOnly);
    if (first.status != FileDigestStatus::Done || DigestMatches(*rows.front(), first.digests.front(), job.expected))
    {
        first.digests.resize(first.status == FileDigestStatus::Done ? rows.size() : 0);
        return first;
    }
    FileDigests others = HashRows(rows.subspan(1), job.name, source, observer, job.regularOnly);
    if (others.status == FileDigestStatus::Done)
        others.digests.insert(others.digests.begin(), first.digests.front());
    return others;
}

JobResult HashOne(const HashJob& job, const Source& source, ProgressObserver* observer)
{
    JobResult result;
    if (job.skip)
    {
        result.digests.status = FileDigestStatus::Done;
        return result;
    }
    try
    {
        result.digests = HashNamed(job, source, observer);
    }
    catch (const std::exception&)
    {
        // Memory or the digest chain gave out: this file is not hashed, the
        // others go on.
        result.digests = FileDigests{};
        result.digests.status = FileDigestStatus::ReadFailed;
    }
    // Asked at once, on this thread: later the cause (too many open files)
    // may have passed.
    if (result.digests.status != FileDigestStatus::Done)
        result.problem = FileProblem(job.name, result.digests.status);
    return result;
}

// A job in the runner's hands: one of HashAll's list, delivered as itself,
// or one taken from a list read as it goes.
struct JobTask : FileTask
{
    HashJob owned;
    const HashJob* shared = nullptr;
    JobResult result;
    const HashJob& Job() const { return shared ? *shared : owned; }
};

std::unique_ptr<JobTask> TaskOf(HashJob owned, const HashJob* shared)
{
    auto task = std::make_unique<JobTask>();
    task->owned = std::move(owned);
    task->shared = shared;
    const HashJob& job = task->Job();
    // Standard input and a known digest take no turn on a disk.
    if (job.name != "-" && !job.skip)
        task->path = console::PathFromName(job.name);
    return task;
}

std::unique_ptr<ProgressBoard> BoardIf(bool progress)
{
    return progress ? std::make_unique<ProgressBoard>(console::TerminalColumns()) : nullptr;
}

void Run(const FileTaskSource& next, unsigned workers, JobList list, bool progress, const Delivery& deliver)
{
    const std::unique_ptr<ProgressBoard> board = BoardIf(progress);
    FileRunRules rules;
    rules.workers = workers;
    rules.count = list.count;
    rules.quick = list.quick;
    rules.spareFiles = kSpareFileHandles;
    RunFiles(
        next,
        [&](FileTask& task, std::size_t i, const FileTaskLook& look) {
            JobTask& hashed = static_cast<JobTask&>(task);
            const HashJob& job = hashed.Job();
            {
                std::optional<FileProgress> observer;
                if (board)
                    observer.emplace(*board, i, job.name);
                hashed.result = HashOne(job, SourceOf(job, look.type), observer ? &*observer : nullptr);
            }
            if (board)
                board->Done(i);
        },
        [&](FileTask& task, std::size_t i, bool) {
            if (board)
                board->Clear();
            JobTask& hashed = static_cast<JobTask&>(task);
            deliver(i, hashed.Job(), hashed.result);
            // Delivered: what it held goes now, not when the window moves on.
            hashed.result = JobResult{};
        },
        rules);
}

} // namespace

bool DigestMatches(const DigestAlgorithm& row, const wxString& computed, const std::string& expected)
{
    const bool hex = !expected.empty() && std::all_of(expected.begin(), expected.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hex)
        return SuppliedDigestMatches(PeerOrderDigest(row, computed), expected);
    // Digits compared as they are, without a round trip through the
    // toolkit's strings for each line of a long list.
    wxString reversed;
    if (row.peerOrder == PeerOrder::BytesReversed)
        reversed = PeerOrderDigest(row, computed);
    const wxString& shown = row.peerOrder == PeerOrder::BytesReversed ? reversed : computed;
    if (shown.length() != expected.size())
        return false;
    for (std::size_t d = 0; d < expected.size(); ++d)
    {
        const char c = expected[d] >= 'A' && expected[d] <= 'F' ? char(expected[d] - 'A' + 'a') : expected[d];
        if (shown[d] != wxUniChar(c))
            return false;
    }
    return true;
}

unsigned DefaultWorkers()
{
    return FileRunCores();
}

void HashAll(const std::vector<HashJob>& jobs, unsigned workers, bool progress, const Delivery& deliver)
{
    std::size_t taken = 0;
    Run(
        [&]() -> std::unique_ptr<FileTask> {
            if (taken == jobs.size())
                return nullptr;
            return TaskOf(HashJob{}, &jobs[taken++]);
        },
        workers, {.count = jobs.size()}, progress, deliver);
}

void HashEach(const JobSource& next, unsigned workers, bool progress, JobList list, const Delivery& deliver)
{
    Run(
        [&]() -> std::unique_ptr<FileTask> {
            HashJob job;
            if (!next(job))
                return nullptr;
            return TaskOf(std::move(job), nullptr);
        },
        workers, list, progress, deliver);
}

} // namespace cli
