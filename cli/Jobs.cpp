#include "cli/Jobs.h"

#include "cli/Console.h"
#include "cli/FanOut.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "digest/SuppliedDigest.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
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

// A job's file as a path, and whether it is a stream (standard input, a
// FIFO, a device): asked once per job, since a list of small files spends
// more on asking the system than on hashing.
struct Source
{
    std::filesystem::path path;
    bool stream = true;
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
        return HashFileRows(rows, source.path, observer);
    }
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

// Takes the next job: either sets shared to one that stays in place (a job
// of HashAll's list, delivered as itself) or fills owned; false at the end.
using Taker = std::function<bool(HashJob& owned, const HashJob*& shared)>;

// One file after the other on the calling thread: no thread to start for the
// usual single file.
void HashInOrder(const Taker& take, ProgressBoard* board, const Delivery& deliver)
{
    HashJob owned;
    const HashJob* shared = nullptr;
    for (std::size_t i = 0; take(owned, shared); ++i)
    {
        const HashJob& job = shared ? *shared : owned;
        std::optional<FileProgress> observer;
        if (board)
            observer.emplace(*board, i, job.name);
        const JobResult result = HashOne(job, SourceOf(job), observer ? &*observer : nullptr);
        observer.reset();
        if (board)
        {
            board->Done(i);
            board->Clear();
        }
        deliver(i, job, result);
        owned = HashJob{};
        shared = nullptr;
    }
}

// Files on a disk that seeks are read one at a time per disk: reading two at
// once there makes the head jump between them. A file of a few reads costs
// its seek however it is read, and small files go on in parallel.
class DiskTurns
{
public:
    // Held while the job's file is read: empty unless it is a large file on
    // such a disk. type: what the file is, as the system said while asked.
    std::unique_lock<std::mutex> Take(const std::string& name, std::filesystem::file_type& type)
    {
        if (name == "-")
            return {};
        const console::Storage storage = console::StorageOf(console::PathFromName(name));
        type = storage.type;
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

// Jobs read ahead per worker when several read: enough that a worker seldom
// waits for the list, few enough that a list of any length costs the same.
constexpr std::size_t kWindowPerWorker = 64;

// Workers take the next job as they come free; results wait in their job's
// place until every earlier one has been delivered. The list is read on a
// thread of its own, so that a result is delivered while the reading waits
// for more of a pipe, and no further ahead than the window. A thread is woken
// only when it waits for what changed: with a list of small files the
// wake-ups would cost more than the hashing.
void HashInParallel(const Taker& take, unsigned workers, bool byDisk, ProgressBoard* board, const Delivery& deliver)
{
    struct Entry
    {
        HashJob owned;
        const HashJob* shared = nullptr;
        std::optional<JobResult> result;
        const HashJob& Job() const { return shared ? *shared : owned; }
    };
    const std::size_t window = std::size_t(workers) * kWindowPerWorker;
    std::mutex mutex;
    std::condition_variable room, work, done; // the reader, the workers, the delivery wait on these
    bool readerWaits = false, deliveryWaits = false;
    unsigned idle = 0;         // workers waiting for a job
    std::deque<Entry> entries; // read and not yet delivered, in list order
    std::size_t first = 0;     // the list index of entries.front()
    std::size_t started = 0;   // the list index the next free worker takes
    bool ended = false;
    std::exception_ptr failure; // what the reading threw, thrown again here
    DiskTurns turns;

    std::thread reader([&] {
        for (;;)
        {
            {
                // Once the window is full, reading goes on when half of it
                // has been delivered, not after each delivery.
                std::unique_lock<std::mutex> lock(mutex);
                if (entries.size() >= window)
                {
                    readerWaits = true;
                    room.wait(lock, [&] { return entries.size() <= window / 2; });
                    readerWaits = false;
                }
            }
            HashJob owned;
            const HashJob* shared = nullptr;
            bool more = false;
            std::exception_ptr thrown;
            try
            {
                more = take(owned, shared);
            }
            catch (...)
            {
                thrown = std::current_exception();
            }
            std::unique_lock<std::mutex> lock(mutex);
            if (more)
            {
                entries.push_back({std::move(owned), shared, std::nullopt});
                const bool wake = idle > 0;
                lock.unlock();
                if (wake)
                    work.notify_one();
                continue;
            }
            ended = true;
            failure = thrown;
            lock.unlock();
            work.notify_all();
            done.notify_one();
            return;
        }
    });

    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w)
    {
        threads.emplace_back([&] {
            std::optional<JobResult> finished;
            std::size_t i = 0;
            for (;;)
            {
                const HashJob* job = nullptr;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    if (finished)
                    {
                        entries[i - first].result = std::move(finished);
                        finished.reset();
                        if (i == first && deliveryWaits)
                            done.notify_one();
                    }
                    ++idle;
                    work.wait(lock, [&] { return started < first + entries.size() || ended; });
                    --idle;
                    if (started == first + entries.size())
                        return;
                    i = started++;
                    // Stays in place: only entries with a result leave.
                    job = &entries[i - first].Job();
                }
                {
                    // The turn's look at the file tells what it is: one look
                    // per file, which counts in a list of small files.
                    std::unique_lock<std::mutex> turn;
                    std::filesystem::file_type type = std::filesystem::file_type::none;
                    if (byDisk && !job->skip)
                        turn = turns.Take(job->name, type);
                    std::optional<FileProgress> observer;
                    if (board)
                        observer.emplace(*board, i, job->name);
                    finished = HashOne(*job, SourceOf(*job, type), observer ? &*observer : nullptr);
                }
                if (board)
                    board->Done(i);
            }
        });
    }

    std::vector<Entry> ready;
    for (std::size_t i = 0;;)
    {
        bool wakeReader = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            deliveryWaits = true;
            done.wait(lock, [&] { return (!entries.empty() && entries.front().result) || (ended && entries.empty()); });
            deliveryWaits = false;
            if (entries.empty())
                break;
            for (; !entries.empty() && entries.front().result; ++first)
            {
                ready.push_back(std::move(entries.front()));
                entries.pop_front();
            }
            wakeReader = readerWaits && entries.size() <= window / 2;
        }
        if (wakeReader)
            room.notify_one();
        for (Entry& entry : ready)
        {
            if (board)
                board->Clear();
            deliver(i++, entry.Job(), *entry.result);
        }
        ready.clear();
    }
    reader.join();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

std::unique_ptr<ProgressBoard> BoardIf(bool progress)
{
    return progress ? std::make_unique<ProgressBoard>(console::TerminalColumns()) : nullptr;
}

// Not given (0): as many as the cores, one at a time per disk that seeks;
// never more than the cores or the files that may still be opened.
unsigned WorkersOf(unsigned asked)
{
    const unsigned handles = console::FreeFileHandles();
    return std::max(1u, std::min({asked ? asked : DefaultWorkers(), DefaultWorkers(),
                                  handles > kSpareFileHandles ? handles - kSpareFileHandles : 1u}));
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
    return std::max(1u, std::thread::hardware_concurrency());
}

void HashAll(const std::vector<HashJob>& jobs, unsigned workers, bool progress, const Delivery& deliver)
{
    const bool byDisk = workers == 0;
    workers = std::max(1u, std::min<unsigned>(WorkersOf(workers),
                                              static_cast<unsigned>(std::min<std::size_t>(jobs.size(), 1024))));
    std::size_t taken = 0;
    const Taker take = [&](HashJob&, const HashJob*& shared) {
        if (taken == jobs.size())
            return false;
        shared = &jobs[taken++];
        return true;
    };
    const std::unique_ptr<ProgressBoard> board = BoardIf(progress);
    if (workers <= 1)
        HashInOrder(take, board.get(), deliver);
    else
        HashInParallel(take, workers, byDisk, board.get(), deliver);
}

void HashEach(const JobSource& next, unsigned workers, bool progress, const Delivery& deliver)
{
    const bool byDisk = workers == 0;
    workers = WorkersOf(workers);
    const Taker take = [&](HashJob& owned, const HashJob*&) { return next(owned); };
    const std::unique_ptr<ProgressBoard> board = BoardIf(progress);
    if (workers <= 1)
        HashInOrder(take, board.get(), deliver);
    else
        HashInParallel(take, workers, byDisk, board.get(), deliver);
}

} // namespace cli
