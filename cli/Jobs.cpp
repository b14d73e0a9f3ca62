#include "cli/Jobs.h"

#include "cli/Progress.h"
#include "digest/Console.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace cli
{

namespace
{

FileDigests HashOne(const HashJob& job, ProgressObserver* observer)
{
    try
    {
        if (job.name == "-")
            return HashStreamRows(job.rows, std::cin, observer);
        return HashFileRows(job.rows, console::PathFromName(job.name), observer);
    }
    catch (const std::exception&)
    {
        // Memory or the digest chain gave out: this file is not hashed, the
        // others go on.
        FileDigests failed;
        failed.status = FileDigestStatus::ReadFailed;
        return failed;
    }
}

// One file after the other on the calling thread: no thread to start for the
// usual single file.
void HashInOrder(const std::vector<HashJob>& jobs, ProgressBoard* board, const Delivery& deliver)
{
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        std::optional<FileProgress> observer;
        if (board)
            observer.emplace(*board, 0, jobs[i].name);
        const FileDigests result = HashOne(jobs[i], observer ? &*observer : nullptr);
        if (board)
        {
            board->Done(0);
            board->Clear();
        }
        deliver(i, jobs[i], result);
    }
}

} // namespace

unsigned DefaultWorkers()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void HashAll(const std::vector<HashJob>& jobs, unsigned workers, bool progress, const Delivery& deliver)
{
    workers = std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(std::min<std::size_t>(jobs.size(), 1024))));
    std::unique_ptr<ProgressBoard> board;
    if (progress)
        board = std::make_unique<ProgressBoard>(workers);
    if (workers <= 1)
    {
        HashInOrder(jobs, board.get(), deliver);
        return;
    }

    // Workers take the next job as they come free; results wait in their
    // job's place until every earlier one has been delivered. A result is a
    // few digest texts, so waiting ones cost next to nothing.
    std::vector<std::optional<FileDigests>> results(jobs.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};

    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w)
    {
        threads.emplace_back([&, w] {
            for (std::size_t i = next++; i < jobs.size(); i = next++)
            {
                std::optional<FileProgress> observer;
                if (board)
                    observer.emplace(*board, w, jobs[i].name);
                FileDigests result = HashOne(jobs[i], observer ? &*observer : nullptr);
                if (board)
                    board->Done(w);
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
        FileDigests result;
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
