#include "cli/Jobs.h"

#include "cli/Console.h"
#include "cli/FanOut.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Tags.h"
#include "digest/SuppliedDigest.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

namespace cli
{

namespace
{

// Open files the program needs besides those its workers read: the sum file,
// a stream, what the libraries hold.
constexpr unsigned kSpareFileHandles = 4;

// From this size on a file takes several reads, and a disk that seeks reads
// it alone.
constexpr std::uint64_t kOneReadAtATimeFrom = std::uint64_t(4) << 20;

// A pipe, a FIFO or a device has no size to check the read against: it is
// read to its end, as the usual tools read it.
bool IsStream(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    return type == file_type::fifo || type == file_type::character || type == file_type::block ||
           type == file_type::socket;
}

bool IsStreamName(const std::string& name, std::filesystem::path& path)
{
    if (name == "-")
        return true;
    path = console::PathFromName(name);
    std::error_code error;
    return IsStream(std::filesystem::status(path, error).type());
}

FileDigests HashRows(std::span<const DigestAlgorithm* const> rows, const std::string& name,
                     ProgressObserver* observer)
{
    std::filesystem::path path;
    if (!IsStreamName(name, path))
    {
        std::error_code error;
        if (rows.size() > 1 && std::filesystem::file_size(path, error) >= kFanOutFrom && !error)
            return HashRowsInParallel(rows, path, observer);
        return HashFileRows(rows, path, observer);
    }
    if (name == "-")
        return HashStreamRows(rows, std::cin, observer);
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return {};
    return HashStreamRows(rows, in, observer);
}

FileDigests HashNamed(const HashJob& job, ProgressObserver* observer)
{
    std::filesystem::path path;
    if (job.expected.empty() || job.rows.size() < 2 || IsStreamName(job.name, path))
        return HashRows(job.rows, job.name, observer);

    const std::span<const DigestAlgorithm* const> rows(job.rows);
    FileDigests first = HashRows(rows.first(1), job.name, observer);
    if (first.status != FileDigestStatus::Done ||
        SuppliedDigestMatches(wxString(LineDigest(*rows.front(), first.digests.front())), job.expected))
    {
        first.digests.resize(first.status == FileDigestStatus::Done ? rows.size() : 0);
        return first;
    }
    FileDigests others = HashRows(rows.subspan(1), job.name, observer);
    if (others.status == FileDigestStatus::Done)
        others.digests.insert(others.digests.begin(), first.digests.front());
    return others;
}

JobResult HashOne(const HashJob& job, ProgressObserver* observer)
{
    JobResult result;
    try
    {
        result.digests = HashNamed(job, observer);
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

// One file after the other on the calling thread: no thread to start for the
// usual single file.
void HashInOrder(const std::vector<HashJob>& jobs, ProgressBoard* board, const Delivery& deliver)
{
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        std::optional<FileProgress> observer;
        if (board)
            observer.emplace(*board, i, jobs[i].name);
        const JobResult result = HashOne(jobs[i], observer ? &*observer : nullptr);
        if (board)
        {
            board->Done(i);
            board->Clear();
        }
        deliver(i, jobs[i], result);
    }
}

// Files on a disk that seeks are read one at a time per disk: reading two at
// once there makes the head jump between them. A file of a few reads costs
// its seek however it is read, and small files go on in parallel.
class DiskTurns
{
public:
    // Held while the job's file is read: empty unless it is a large file on
    // such a disk.
    std::unique_lock<std::mutex> Take(const std::string& name)
    {
        if (name == "-")
            return {};
        const console::Storage storage = console::StorageOf(console::PathFromName(name));
        if (!storage.rotational || storage.size < kOneReadAtATimeFrom)
            return {};
        std::mutex* turn = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto& slot = m_turns[storage.device];
            if (!slot)
                slot = std::make_unique<std::mutex>();
            turn = slot.get();
        }
        return std::unique_lock<std::mutex>(*turn);
    }

private:
    std::mutex m_mutex;
    std::map<std::uint64_t, std::unique_ptr<std::mutex>> m_turns;
};

} // namespace

unsigned DefaultWorkers()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void HashAll(const std::vector<HashJob>& jobs, unsigned workers, bool progress, const Delivery& deliver)
{
    // Not given: as many as the cores, one at a time per disk that seeks.
    const bool byDisk = workers == 0;
    if (byDisk)
        workers = DefaultWorkers();
    const unsigned handles = console::FreeFileHandles();
    workers = std::min({workers, DefaultWorkers(), handles > kSpareFileHandles ? handles - kSpareFileHandles : 1u});
    workers = std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(std::min<std::size_t>(jobs.size(), 1024))));
    std::unique_ptr<ProgressBoard> board;
    if (progress)
        board = std::make_unique<ProgressBoard>(console::TerminalColumns());
    if (workers <= 1)
    {
        HashInOrder(jobs, board.get(), deliver);
        return;
    }

    // Workers take the next job as they come free; results wait in their
    // job's place until every earlier one has been delivered. A result is a
    // few digest texts, so waiting ones cost next to nothing.
    std::vector<std::optional<JobResult>> results(jobs.size());
    DiskTurns turns;
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};

    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w)
    {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++)
            {
                std::unique_lock<std::mutex> turn;
                if (byDisk)
                    turn = turns.Take(jobs[i].name);
                std::optional<FileProgress> observer;
                if (board)
                    observer.emplace(*board, i, jobs[i].name);
                JobResult result = HashOne(jobs[i], observer ? &*observer : nullptr);
                if (turn)
                    turn.unlock();
                if (board)
                    board->Done(i);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    results[i] = std::move(result);
                }
                ready.notify_all();
            }
        });
    }

    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        JobResult result;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return results[i].has_value(); });
            result = std::move(*results[i]);
            results[i].reset();
        }
        if (board)
            board->Clear();
        deliver(i, jobs[i], result);
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace cli
