// The engine's runner over many files: results delivered in the list's order
// on the calling thread while later files are still read, no more files read
// at once than may be opened, a large file on a disk that seeks read alone,
// a list of small files read by a few workers and other files by more, a
// Stop that leaves the rest unread but delivered, and the one verdict on why
// a file could not be read.
#include "digest/FileProblem.h"
#include "digest/FileRun.h"
#include "digest/Storage.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

using namespace std::chrono_literals;

// A list of count tasks, each with the path pathOf gives.
FileTaskSource ListOf(std::size_t count, std::function<std::filesystem::path(std::size_t)> pathOf = nullptr)
{
    auto next = std::make_shared<std::size_t>(0);
    return [=]() -> std::unique_ptr<FileTask> {
        if (*next == count)
            return nullptr;
        auto task = std::make_unique<FileTask>();
        if (pathOf)
            task->path = pathOf(*next);
        ++*next;
        return task;
    };
}

// The most reads seen running at once.
class Overlap
{
public:
    void Enter()
    {
        const int now = ++m_now;
        int seen = m_most.load();
        while (now > seen && !m_most.compare_exchange_weak(seen, now))
        {
        }
    }
    void Leave() { --m_now; }
    int Most() const { return m_most.load(); }

private:
    std::atomic<int> m_now{0}, m_most{0};
};

TEST(FileRun, DeliversInListOrderOnTheCallingThreadWhileLaterFilesAreRead)
{
    // Later tasks finish first; task 0 waits until task 5 is read. Every
    // result comes in list order, each once, on the thread that ran the list.
    for (const unsigned workers : {1u, 2u, 8u, 0u})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        constexpr std::size_t kCount = 200;
        std::mutex mutex;
        std::condition_variable changed;
        bool fifthRead = false;
        std::vector<std::size_t> delivered;
        const std::thread::id caller = std::this_thread::get_id();
        bool offThread = false;
        FileRunRules rules;
        rules.workers = workers;
        RunFiles(
            ListOf(kCount),
            [&](FileTask&, std::size_t i, const FileTaskLook&) {
                std::unique_lock<std::mutex> lock(mutex);
                if (i == 0 && FileRunWorkers(rules) > 1)
                    changed.wait_for(lock, 10s, [&] { return fifthRead; });
                if (i == 5)
                {
                    fifthRead = true;
                    changed.notify_all();
                }
            },
            [&](FileTask&, std::size_t i, bool read) {
                EXPECT_TRUE(read);
                offThread = offThread || std::this_thread::get_id() != caller;
                delivered.push_back(i);
            },
            rules);
        EXPECT_FALSE(offThread);
        ASSERT_EQ(delivered.size(), kCount);
        for (std::size_t i = 0; i < kCount; ++i)
            EXPECT_EQ(delivered[i], i);
    }
}

TEST(FileRun, AResultIsDeliveredBeforeTheNextFileIsDone)
{
    // The list's second file is read only once the first was delivered: a
    // runner that held results back until the end would never get there.
    std::mutex mutex;
    std::condition_variable changed;
    bool firstDelivered = false, timedOut = false;
    FileRunRules rules;
    rules.workers = 2;
    if (FileRunWorkers(rules) < 2)
        GTEST_SKIP() << "one core: the files are read one after the other";
    RunFiles(
        ListOf(2),
        [&](FileTask&, std::size_t i, const FileTaskLook&) {
            std::unique_lock<std::mutex> lock(mutex);
            if (i == 1)
                timedOut = !changed.wait_for(lock, 10s, [&] { return firstDelivered; });
        },
        [&](FileTask&, std::size_t i, bool) {
            std::lock_guard<std::mutex> lock(mutex);
            if (i == 0)
                firstDelivered = true;
            changed.notify_all();
        },
        rules);
    EXPECT_FALSE(timedOut) << "the first result waited for the second file";
}

TEST(FileRun, AListThatComesAsItIsWrittenIsReadAsItComes)
{
    // A list from a pipe: each name comes only once the one before it was
    // delivered. Every worker count must read each task as it comes, not
    // wait for more of the list to be woken.
    for (const unsigned workers : {2u, 4u, 8u})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        constexpr std::size_t kCount = 200;
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t taken = 0, delivered = 0;
        bool stuck = false;
        FileRunRules rules;
        rules.workers = workers;
        RunFiles(
            [&]() -> std::unique_ptr<FileTask> {
                std::unique_lock<std::mutex> lock(mutex);
                if (taken == kCount || stuck)
                    return nullptr;
                stuck = !changed.wait_for(lock, 5s, [&] { return delivered == taken; });
                ++taken;
                return std::make_unique<FileTask>();
            },
            [](FileTask&, std::size_t, const FileTaskLook&) {},
            [&](FileTask&, std::size_t, bool) {
                std::lock_guard<std::mutex> lock(mutex);
                ++delivered;
                changed.notify_all();
            },
            rules);
        EXPECT_FALSE(stuck) << "a task taken was not read until more of the list came";
        EXPECT_EQ(delivered, taken);
    }
}

TEST(FileRun, ReadsNoMoreFilesAtOnceThanTheCoresOrTheOpenFileLimitAllow)
{
    const unsigned cores = FileRunCores();
    struct Case
    {
        unsigned asked;
        std::size_t count;
        unsigned want;
    };
    const Case cases[] = {
        {0, 1000, cores}, {1, 1000, 1}, {cores + 64, 1000, cores}, {0, 1, 1}, {0, 3, std::min(cores, 3u)},
    };
    for (const Case& c : cases)
    {
        FileRunRules rules;
        rules.workers = c.asked;
        rules.count = c.count;
        EXPECT_EQ(FileRunWorkers(rules), c.want) << "asked " << c.asked << ", " << c.count << " files";
    }

#ifndef _WIN32
    // A low limit on open files: the runner reads no more at once than may
    // still be opened, beside the files its caller keeps.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_cur == RLIM_INFINITY || saved.rlim_cur > (1u << 16))
        GTEST_SKIP() << "no limit on open files here to lower";
    rlimit low = saved;
    const unsigned free = FreeFileHandles();
    const rlim_t open = saved.rlim_cur - free;
    low.rlim_cur = open + 7;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    EXPECT_EQ(FreeFileHandles(), 7u);
    FileRunRules rules;
    rules.workers = 64;
    rules.spareFiles = 4;
    const unsigned allowed = FileRunWorkers(rules);
    Overlap overlap;
    RunFiles(
        ListOf(64),
        [&](FileTask&, std::size_t, const FileTaskLook&) {
            overlap.Enter();
            std::this_thread::sleep_for(2ms);
            overlap.Leave();
        },
        [](FileTask&, std::size_t, bool) {}, rules);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(allowed, std::min(cores, 3u));
    EXPECT_LE(overlap.Most(), static_cast<int>(allowed));
#endif
}

TEST(FileRun, ALargeFileOnADiskThatSeeksIsReadAloneSmallFilesTogether)
{
    if (FileRunCores() < 2)
        GTEST_SKIP() << "one core: nothing is read at once anyway";
    ScratchDir dir;
    const std::string large(kOneReadAtATimeFrom, 'x');
    for (int i = 0; i < 4; ++i)
    {
        WriteAll(dir.Path() / ("large" + std::to_string(i)), large);
        WriteAll(dir.Path() / ("small" + std::to_string(i)), "small");
    }
    // Whether this disk seeks is the engine's storage answer; the runner
    // follows it, and a count the caller gives wins over it.
    const bool seeks = DescribeStorage(WxPath(dir.Path())).medium == Medium::Rotational;
    struct Case
    {
        const char* prefix;
        unsigned workers;
        bool alone;
    };
    const Case cases[] = {
        {"large", 0, seeks},
        {"small", 0, false},
        {"large", 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.prefix) + ", workers " + std::to_string(c.workers));
        Overlap overlap;
        std::vector<FileTaskLook> looks(4);
        FileRunRules rules;
        rules.workers = c.workers;
        RunFiles(
            ListOf(4, [&](std::size_t i) { return dir.Path() / (c.prefix + std::to_string(i)); }),
            [&](FileTask&, std::size_t i, const FileTaskLook& look) {
                looks[i] = look;
                overlap.Enter();
                std::this_thread::sleep_for(50ms);
                overlap.Leave();
            },
            [](FileTask&, std::size_t, bool) {}, rules);
        if (c.alone)
            EXPECT_EQ(overlap.Most(), 1);
        else
            EXPECT_GT(overlap.Most(), 1);
        // The runner's look at each file is handed to its read (with the
        // default count, which needs it for the rule).
        if (c.workers == 0)
            for (const FileTaskLook& look : looks)
            {
                EXPECT_EQ(look.type, std::filesystem::file_type::regular);
                EXPECT_EQ(look.size, std::string(c.prefix) == "large" ? large.size() : 5u);
            }
    }
}

TEST(FileRun, SmallQuickFilesAreReadByAFewWorkersOthersByAsManyAsMayRead)
{
    // With the default count a run over a list of known length starts with
    // a few workers: small files cost their opens, which more workers do not
    // speed up, and bring at most a few more. A file that is not small, or a
    // read that waits, brings as many as may read. A count the caller gives,
    // or a list read as it comes (a pipe), starts whole.
    FileRunRules byDefault;
    byDefault.count = 1000;
    const unsigned most = FileRunWorkers(byDefault), firstOnes = FileRunFirstWorkers(byDefault);
    EXPECT_GE(firstOnes, std::min(most, 2u));
    EXPECT_LE(firstOnes, most);
    for (const unsigned asked : {0u, 1u, 2u, 8u})
    {
        FileRunRules rules;
        rules.workers = asked;
        if (asked > 0)
            rules.count = 1000;
        EXPECT_EQ(FileRunFirstWorkers(rules), FileRunWorkers(rules)) << "asked " << asked;
    }
    // A list whose next task never waits long (a regular file read line by
    // line) starts as one of known length, though its length is not known.
    FileRunRules quick;
    quick.quick = true;
    EXPECT_EQ(FileRunFirstWorkers(quick), firstOnes);
    if (firstOnes == most)
        GTEST_SKIP() << most << " cores: no fewer workers to start with";
    const unsigned forSmall = std::min(most, kMostWorkersForSmallFiles);
    // Beyond what small files may bring, where the cores leave room for more.
    const unsigned beyondSmall = forSmall < most ? forSmall : firstOnes;

    ScratchDir dir;
    WriteAll(dir.Path() / "small", std::string(1024, 's'));
    WriteAll(dir.Path() / "large", std::string(kSmallFileBelow, 'l'));
    // Each read takes its time: waited for (a device), or spent on the
    // processor (hashing), which keeps the workers what the run waits for.
    struct Case
    {
        const char* file;
        std::chrono::microseconds takes;
        bool waits;
        std::size_t count;
        bool more; // more threads than small files bring
    };
    const Case cases[] = {
        {"small", 20us, false, 3000, false},
        {"small", 2000us, true, 100, true},
        {"large", 200us, true, 100, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + ", reads of " + std::to_string(c.takes.count()) + " us");
        std::mutex mutex;
        std::vector<std::thread::id> readers;
        std::size_t delivered = 0;
        // Reads held up past a quick one (the system gave the core to
        // another): each may bring a worker, as a read that waits does; the
        // margin of two is for such a hold-up outside the read.
        std::atomic<unsigned> heldUp{0};
        FileRunRules rules;
        rules.count = c.count;
        RunFiles(
            ListOf(rules.count, [&](std::size_t) { return dir.Path() / c.file; }),
            [&](FileTask&, std::size_t, const FileTaskLook& look) {
                EXPECT_EQ(look.size, std::string(c.file) == "small" ? 1024u : kSmallFileBelow);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (std::find(readers.begin(), readers.end(), std::this_thread::get_id()) == readers.end())
                        readers.push_back(std::this_thread::get_id());
                }
                const auto start = std::chrono::steady_clock::now();
                if (c.waits)
                    std::this_thread::sleep_for(c.takes);
                else
                    while (std::chrono::steady_clock::now() < start + c.takes)
                    {
                    }
                if (std::chrono::steady_clock::now() - start > 200us)
                    ++heldUp;
            },
            [&](FileTask&, std::size_t, bool read) {
                EXPECT_TRUE(read);
                ++delivered;
            },
            rules);
        EXPECT_EQ(delivered, rules.count);
        if (c.more)
            EXPECT_GT(readers.size(), beyondSmall);
        else
            EXPECT_LE(readers.size(), forSmall + 2 + heldUp.load());
    }
}

TEST(FileRun, AListOfKnownLengthIsTakenAheadYetWhatItThrowsComesBackAfterThoseTaken)
{
    // A list whose length is given is taken several tasks at a time; what
    // it throws still ends the run only once every task taken is delivered.
    for (const unsigned workers : {2u, 4u})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::size_t taken = 0, delivered = 0;
        FileRunRules rules;
        rules.workers = workers;
        rules.count = 100;
        EXPECT_THROW(RunFiles(
                         [&]() -> std::unique_ptr<FileTask> {
                             if (taken == 37)
                                 throw std::runtime_error("the list broke off");
                             ++taken;
                             return std::make_unique<FileTask>();
                         },
                         [](FileTask&, std::size_t, const FileTaskLook&) {},
                         [&](FileTask&, std::size_t, bool) { ++delivered; }, rules),
                     std::runtime_error);
        EXPECT_EQ(delivered, 37u);
    }
}

TEST(FileRun, StopLeavesTheRestUnreadButDelivered)
{
    for (const unsigned workers : {1u, 4u})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        constexpr std::size_t kCount = 500, kStopAfter = 10;
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> reads{0};
        std::vector<bool> readFlags;
        FileRunRules rules;
        rules.workers = workers;
        rules.stopRequested = [&] { return stop.load(); };
        RunFiles(
            ListOf(kCount),
            [&](FileTask&, std::size_t, const FileTaskLook&) {
                if (++reads >= kStopAfter)
                    stop = true;
            },
            [&](FileTask&, std::size_t i, bool read) {
                EXPECT_EQ(i, readFlags.size());
                readFlags.push_back(read);
            },
            rules);
        ASSERT_EQ(readFlags.size(), kCount);
        const auto readCount = static_cast<std::size_t>(std::count(readFlags.begin(), readFlags.end(), true));
        EXPECT_EQ(readCount, reads.load());
        // Only the reads already begun when Stop came (one per worker at most).
        EXPECT_GE(readCount, kStopAfter);
        EXPECT_LE(readCount, kStopAfter + std::max(1u, workers));
        EXPECT_FALSE(readFlags.back());
    }
}

TEST(FileRun, WhatTheListThrowsComesBackAfterTheTasksTakenAreDelivered)
{
    for (const unsigned workers : {1u, 4u})
    {
        std::size_t taken = 0, delivered = 0;
        FileRunRules rules;
        rules.workers = workers;
        EXPECT_THROW(RunFiles(
                         [&]() -> std::unique_ptr<FileTask> {
                             if (taken == 20)
                                 throw std::runtime_error("the list broke off");
                             ++taken;
                             return std::make_unique<FileTask>();
                         },
                         [](FileTask&, std::size_t, const FileTaskLook&) {},
                         [&](FileTask&, std::size_t, bool) { ++delivered; }, rules),
                     std::runtime_error);
        EXPECT_EQ(delivered, 20u) << "workers " << workers;
    }
}

TEST(FileRun, WhyAFileCouldNotBeReadIsOneVerdict)
{
    ScratchDir dir;
    const auto file = dir.Write("file", "content");
    std::filesystem::create_directory(dir.Path() / "folder");
    struct Case
    {
        const char* what;
        std::filesystem::path path;
        FileDigestStatus status;
        FileProblem kind;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"missing", dir.Path() / "gone", FileDigestStatus::OpenFailed, FileProblem::Missing,
         std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {"folder", dir.Path() / "folder", FileDigestStatus::OpenFailed, FileProblem::Folder,
         std::make_error_code(std::errc::is_a_directory).message()},
        {"a file's name with a separator after it", file.string() + "/", FileDigestStatus::OpenFailed,
         FileProblem::Missing, std::make_error_code(std::errc::not_a_directory).message()},
        {"a read that failed", file, FileDigestStatus::ReadFailed, FileProblem::None, ""},
        {"a file that changed", file, FileDigestStatus::Changed, FileProblem::None, ""},
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    cases.push_back({"FIFO", dir.Path() / "fifo", FileDigestStatus::OpenFailed, FileProblem::NotRegular, ""});
#endif
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ReadProblem problem = ProblemOfRead(c.path, c.status);
        EXPECT_EQ(problem.status, c.status);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.reason, c.reason);
        EXPECT_EQ(OpenProblem(c.path), c.reason);
    }
}

} // namespace
