#include "digest/FileRun.h"

#include "digest/PathText.h"
#include "digest/Storage.h"
#include "digest/private/Platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Tasks read ahead per worker when several read: enough that a worker seldom
// waits for the list, few enough that a list of any length costs the same.
constexpr std::size_t kWindowPerWorker = 64;

// A worker whose last reads each took less than this takes several tasks at
// once, at most kMostHeld.
constexpr auto kQuickRead = std::chrono::microseconds(500);
constexpr std::size_t kMostHeld = 16;

// The longest an idle worker sleeps before it looks for a task again, should
// a wake have gone to another.
constexpr auto kLongestNap = std::chrono::milliseconds(50);

// Tasks of a list of known length taken at once, before the workers are told.
constexpr std::size_t kTakenAtOnce = 16;

// More workers than this only wait for one another.
constexpr std::size_t kMostWorkers = 1024;

// With the default count and a list of known length, a run starts with this
// many workers and adds one for each file read that is not small
// (kSmallFileBelow) or whose read was not quick. A small file costs its open
// and close more than its hashing, and those do not go faster on more cores;
// a larger file's hashing, or a read that waits for its device, goes faster
// with every worker. A list read from a pipe as it comes hands its tasks
// over one at a time, and there fewer workers only wait longer for each (a
// sums list of 100,000 small files on 15 cores: 0.96 s with four at first,
// 0.84 s with all). Read from a regular file (FileRunRules::quick) it is
// taken as a list of known length: 0.21 to 0.40 s.
// Files that are small and quick bring more only while the run waits for
// its workers (up to kMostWorkersForSmallFiles): where the results are
// awaited, as in the window, 6 to 8 read 20,000 files of 1 KiB faster than
// 4, and more than 8 slower again.
constexpr unsigned kFirstWorkers = 4;

// Files on a disk that seeks are read one at a time per disk. A file of a few
// reads costs its seek however it is read, and small files go on in
// parallel. Whether a disk seeks is the engine's storage answer (every
// device under the file system spins), asked once per device and run.
class DiskTurns
{
public:
    // Held while the task's file is read: empty unless it is a large file on
    // such a disk. look: what the file is, as the system said while asked.
    std::unique_lock<std::mutex> Take(const std::filesystem::path& path, FileTaskLook& look)
    {
        const platform::FileLook found = platform::LookAt(path);
        look.type = found.type;
        look.size = found.size;
        if (found.type != std::filesystem::file_type::regular || found.size < kOneReadAtATimeFrom)
            return {};
        std::mutex* turn = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto known = m_disks.find(found.device);
            if (known == m_disks.end())
            {
                Disk disk;
                disk.seeks = DescribeStorage(PathText(path)).medium == Medium::Rotational;
                if (disk.seeks)
                    disk.turn = std::make_unique<std::mutex>();
                known = m_disks.emplace(found.device, std::move(disk)).first;
            }
            turn = known->second.turn.get();
        }
        return turn ? std::unique_lock<std::mutex>(*turn) : std::unique_lock<std::mutex>();
    }

private:
    struct Disk
    {
        bool seeks = false;
        std::unique_ptr<std::mutex> turn; // only for a disk that seeks
    };
    std::mutex m_mutex;
    std::map<std::uint64_t, Disk> m_disks;
};

bool Stopped(const FileRunRules& rules)
{
    return rules.stopRequested && rules.stopRequested();
}

// One task after the other on the calling thread: no thread to start for the
// usual single file.
void RunInOrder(const FileTaskSource& next, const FileTaskRead& read, const FileTaskDelivery& deliver,
                const FileRunRules& rules)
{
    for (std::size_t i = 0;; ++i)
    {
        std::unique_ptr<FileTask> task = next();
        if (!task)
            return;
        const bool reading = !Stopped(rules);
        if (reading)
            read(*task, i, FileTaskLook{});
        deliver(*task, i, reading);
    }
}

// Workers take the next task as they come free; results wait in their
// task's place until every earlier one has been delivered. The list is taken
// on a thread of its own, so that a result is delivered while the taking
// waits for more of a pipe, and no further ahead than the window. A thread
// is woken only when it waits for what changed: with a list of small files
// the wake-ups would cost more than the reading.
void RunInParallel(const FileTaskSource& next, const FileTaskRead& read, const FileTaskDelivery& deliver,
                   const FileRunRules& rules, unsigned workers)
{
    struct Entry
    {
        std::unique_ptr<FileTask> task;
        bool done = false;
        bool read = false;
    };
    const bool byDisk = rules.workers == 0;
    const std::size_t window = std::size_t(workers) * kWindowPerWorker;
    std::mutex mutex;
    std::condition_variable room, work, done; // the taker, the workers, the delivery wait on these
    bool takerWaits = false, deliveryWaits = false;
    unsigned idle = 0;                 // workers waiting for a task
    std::vector<std::size_t> returned; // tasks a worker gave back unread, in list order
    std::size_t heldByAll = 0;         // tasks taken by workers and not yet done or given back
    unsigned signalled = 0;            // workers woken for a task and not yet back
    std::deque<Entry> entries;         // taken and not yet delivered, in list order
    std::size_t first = 0;             // the list index of entries.front()
    std::size_t started = 0;           // the list index the next free worker takes
    bool ended = false;
    std::exception_ptr failure; // what the source threw, thrown again here
    DiskTurns turns;
    // Started so far, under mutex; joined at the end, however many there are.
    std::vector<std::thread> threads;
    threads.reserve(workers);
    std::function<void()> worker; // a worker's loop
    // Another worker, under mutex. Should the system refuse a thread, the
    // run goes on with those it has.
    const auto grow = [&] {
        try
        {
            if (threads.size() < workers)
                threads.emplace_back(worker);
        }
        catch (const std::system_error&)
        {
        }
    };

    // Tasks the taker takes before it hands them over.
    const std::size_t takenAtOnce = rules.count == std::numeric_limits<std::size_t>::max() && !rules.quick
                                        ? 1
                                        : std::min(kTakenAtOnce, window / 2);
    std::thread taker([&] {
        std::vector<std::unique_ptr<FileTask>> taken;
        taken.reserve(takenAtOnce);
        for (;;)
        {
            {
                // Once the window is full, taking goes on when half of it has
                // been delivered, not after each delivery.
                std::unique_lock<std::mutex> lock(mutex);
                if (entries.size() >= window)
                {
                    takerWaits = true;
                    room.wait(lock, [&] { return entries.size() <= window / 2; });
                    takerWaits = false;
                }
            }
            // A list of known length is no pipe that may keep a task waiting:
            // its tasks are handed over several at a time, with one lock and
            // at most one wake-up for them all.
            taken.clear();
            std::exception_ptr thrown;
            try
            {
                while (taken.size() < takenAtOnce)
                {
                    std::unique_ptr<FileTask> task = next();
                    if (!task)
                        break;
                    taken.push_back(std::move(task));
                }
            }
            catch (...)
            {
                thrown = std::current_exception();
            }
            std::unique_lock<std::mutex> lock(mutex);
            for (std::unique_ptr<FileTask>& task : taken)
                entries.push_back({std::move(task)});
            if (taken.size() == takenAtOnce && !thrown)
            {
                // A worker is woken for tasks no woken worker will take:
                // waking one per task that a woken one is about to take
                // costs more than the reading of a small file.
                const std::size_t unclaimed = first + entries.size() - started + returned.size();
                const bool wake = idle > signalled && unclaimed > signalled;
                if (wake)
                    ++signalled;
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

    worker = [&] {
        // A worker whose reads are quick takes several tasks at a time and
        // hands their results over together: with small files, one lock
        // per file had the workers wait for one another more than read.
        // A slow read gives back the tasks it held up.
        std::vector<std::pair<std::size_t, bool>> finished; // index, whether read
        std::vector<std::pair<std::size_t, FileTask*>> held;
        bool quick = false;
        unsigned more = 0; // workers to add, for files read that were not small or quick
        for (;;)
        {
            bool wakeDelivery = false;
            std::size_t givenBack = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                for (; more > 0 && threads.size() < workers; --more)
                    grow();
                more = 0;
                for (const auto& [i, wasRead] : finished)
                {
                    Entry& entry = entries[i - first];
                    entry.done = true;
                    entry.read = wasRead;
                    wakeDelivery = wakeDelivery || (i == first && deliveryWaits);
                }
                heldByAll -= finished.size() + held.size();
                finished.clear();
                for (const auto& [i, task] : held)
                    returned.push_back(i);
                givenBack = held.size();
                held.clear();
                if (givenBack > 0)
                    std::sort(returned.begin(), returned.end());
                const auto available = [&] { return !returned.empty() || started < first + entries.size(); };
                // Not over while another worker holds tasks it may give back.
                const auto over = [&] { return ended && heldByAll == 0; };
                if (!available() && over())
                    work.notify_all();
                else if (!available())
                {
                    if (wakeDelivery)
                    {
                        wakeDelivery = false;
                        done.notify_one();
                    }
                    ++idle;
                    while (!available() && !over())
                    {
                        // Every return counts as a wake used, so that the
                        // count never says a worker is coming that is not;
                        // the time limit is a safety net, not the signal.
                        work.wait_for(lock, kLongestNap);
                        if (signalled > 0)
                            --signalled;
                    }
                    --idle;
                }
                if (!available())
                {
                    lock.unlock();
                    if (wakeDelivery)
                        done.notify_one();
                    return;
                }
                if (!returned.empty())
                {
                    held.emplace_back(returned.front(), entries[returned.front() - first].task.get());
                    returned.erase(returned.begin());
                }
                else
                {
                    const std::size_t unclaimed = first + entries.size() - started;
                    // Quick reads, the results awaited and tasks waiting to be
                    // taken: the run waits for its workers, and one more joins.
                    if (quick && deliveryWaits && unclaimed > kMostHeld * threads.size() &&
                        threads.size() < std::min<std::size_t>(workers, kMostWorkersForSmallFiles))
                        grow();
                    const std::size_t take = quick ? std::clamp<std::size_t>(unclaimed / (2 * threads.size()), 1,
                                                                             kMostHeld)
                                                   : 1;
                    // Stay in place: only entries that are done leave.
                    for (std::size_t t = 0; t < take; ++t, ++started)
                        held.emplace_back(started, entries[started - first].task.get());
                }
                heldByAll += held.size();
            }
            if (wakeDelivery)
                done.notify_one();
            if (givenBack > 1)
                work.notify_all();

            quick = true;
            std::size_t r = 0;
            for (; r < held.size(); ++r)
            {
                const auto [i, task] = held[r];
                if (Stopped(rules))
                {
                    finished.emplace_back(i, false);
                    continue;
                }
                const auto start = std::chrono::steady_clock::now();
                // The turn's look at the file tells what it is: one look
                // per file, which counts in a list of small files.
                FileTaskLook look;
                {
                    std::unique_lock<std::mutex> turn;
                    if (byDisk && !task->path.empty())
                        turn = turns.Take(task->path, look);
                    read(*task, i, look);
                }
                finished.emplace_back(i, true);
                const bool slow = std::chrono::steady_clock::now() - start > kQuickRead;
                if (slow || look.size >= kSmallFileBelow)
                    ++more;
                if (slow)
                {
                    quick = false;
                    ++r;
                    break;
                }
            }
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(r));
        }
    };
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (unsigned w = 0, starting = std::min(workers, FileRunFirstWorkers(rules)); w < starting; ++w)
            grow();
    }

    std::vector<Entry> ready;
    for (std::size_t i = 0;;)
    {
        bool wakeTaker = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            deliveryWaits = true;
            done.wait(lock, [&] { return (!entries.empty() && entries.front().done) || (ended && entries.empty()); });
            deliveryWaits = false;
            if (entries.empty())
                break;
            for (; !entries.empty() && entries.front().done; ++first)
            {
                ready.push_back(std::move(entries.front()));
                entries.pop_front();
            }
            wakeTaker = takerWaits && entries.size() <= window / 2;
        }
        if (wakeTaker)
            room.notify_one();
        for (Entry& entry : ready)
            deliver(*entry.task, i++, entry.read);
        ready.clear();
    }
    taker.join();
    // A worker may start another until it ends itself: join until none is left.
    for (;;)
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (threads.empty())
                break;
            thread = std::move(threads.back());
            threads.pop_back();
        }
        thread.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

unsigned FileRunCores()
{
    return platform::UsableCores();
}

unsigned FreeFileHandles()
{
    return platform::FreeFileHandles();
}

unsigned FileRunFirstWorkers(const FileRunRules& rules)
{
    const unsigned workers = FileRunWorkers(rules);
    const bool known = rules.count != std::numeric_limits<std::size_t>::max() || rules.quick;
    return rules.workers == 0 && known ? std::min(workers, kFirstWorkers) : workers;
}

unsigned FileRunWorkers(const FileRunRules& rules)
{
    const unsigned cores = FileRunCores();
    unsigned workers = std::min(rules.workers ? rules.workers : cores, cores);
    // Each file read holds one open: past the limit, opens fail.
    const unsigned handles = FreeFileHandles();
    workers = std::min(workers, handles > rules.spareFiles ? handles - rules.spareFiles : 1u);
    workers = static_cast<unsigned>(std::min<std::size_t>({workers, rules.count, kMostWorkers}));
    return std::max(1u, workers);
}

void RunFiles(const FileTaskSource& next, const FileTaskRead& read, const FileTaskDelivery& deliver,
              const FileRunRules& rules)
{
    const unsigned workers = FileRunWorkers(rules);
    if (workers <= 1)
        RunInOrder(next, read, deliver, rules);
    else
        RunInParallel(next, read, deliver, rules, workers);
}
