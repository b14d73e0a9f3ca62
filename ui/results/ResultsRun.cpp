#include "ui/results/ResultsRun.h"

#include "digest/FileDigest.h"
#include "digest/FileProblem.h"
#include "digest/FileRun.h"
#include "digest/FolderListing.h"
#include "digest/Memory.h"
#include "digest/SuppliedDigest.h"
#include "ui/window/DigestMain.h"
#include "ui/results/RunStopObserver.h"
#include "ui/results/ResultsWindow.h"
#include "worker/OffTheWindowThread.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace
{

// How often finished rows are handed to the window: often enough to look
// live, seldom enough that 100,000 small files do not flood the event queue.
constexpr int kBatchMs = 100;

// Rows read beyond those handed over that bring a hand-over at once, where
// the window's thread has a core of its own: it tells the list of them
// while the readers go on, not all of them after the last read.
constexpr std::size_t kPromptRows = 1024;

// Readers of small files at most, and the window's thread: with more cores
// than these, telling the list during the run costs the readers nothing.
// With fewer it takes their time, and the list told once at the end costs
// less (a row appended costs it twice what a row counted anew does).
bool PromptHandOvers()
{
    return FileRunCores() > kMostWorkersForSmallFiles + 1;
}

// Whether a run that began at since, and has read done of count items, looks
// to end before the next batch is due. Half a batch's time read at least:
// the pace of the first files read says nothing.
bool EndsWithinABatch(std::chrono::steady_clock::time_point since, std::size_t done, std::size_t count)
{
    const auto elapsed = std::chrono::steady_clock::now() - since;
    if (done == 0 || elapsed < std::chrono::milliseconds(kBatchMs / 2))
        return false;
    return elapsed * static_cast<double>(count - done) / static_cast<double>(done) <
           std::chrono::milliseconds(kBatchMs);
}

// The batches in which rows read on other threads reach the window's
// thread: every kBatchMs, and at once when kPromptRows wait. A hand-over
// posted from another thread may still be queued when the run has ended:
// it looks whether its batches still live.
class Batches
{
public:
    explicit Batches(std::function<void(bool last)> handOver) : m_handOver(std::move(handOver))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HandOver(false); });
        m_timer.Start(kBatchMs);
    }
    ~Batches() { m_shared->alive = false; }
    Batches(const Batches&) = delete;
    Batches& operator=(const Batches&) = delete;

    // Any thread: rows waiting to be handed over.
    void Waiting(std::size_t rows)
    {
        if (rows >= kPromptRows && m_prompt)
            Post();
    }
    // Any thread: a hand-over soon, unless one is queued.
    void Post()
    {
        {
            std::lock_guard<std::mutex> guard(m_shared->lock);
            if (m_shared->posted)
                return;
            m_shared->posted = true;
        }
        wxTheApp->CallAfter([shared = m_shared, this] {
            if (shared->alive)
                HandOver(false);
        });
    }
    // The window's thread, once every row is read.
    void Last()
    {
        m_timer.Stop();
        HandOver(true);
    }

private:
    void HandOver(bool last)
    {
        {
            std::lock_guard<std::mutex> guard(m_shared->lock);
            m_shared->posted = false;
        }
        m_handOver(last);
    }

    struct Shared
    {
        std::mutex lock;
        bool posted = false; // under lock
        bool alive = true;   // the window's thread only
    };
    const std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    const std::function<void(bool)> m_handOver;
    const bool m_prompt = PromptHandOvers();
    wxTimer m_timer;
};

struct Finished
{
    std::size_t index;
    RowResult result;
    const DigestAlgorithm* algorithm;
    std::string text;
};

// path: the item's file, as the runner was handed it.
Finished Hash(const RunItem& item, std::size_t index, const std::filesystem::path& path, const DigestMain& frame)
{
    if (item.rows.empty())
        return {index, item.preset, nullptr, item.note};
    if (frame.StopRequested())
        return {index, RowResult::Stopped, item.rows.front(), ""};
    RunStopObserver observer(frame);
    const FileDigests digests = HashRegularFileRows(item.rows, path, &observer);
    switch (digests.status)
    {
    case FileDigestStatus::Done:
        break;
    case FileDigestStatus::Stopped:
        return {index, RowResult::Stopped, item.rows.front(), ""};
    // Why a file was not read, in English: the window shows it in the
    // user's language, reports keep it so.
    case FileDigestStatus::OpenFailed:
        switch (ProblemOfRead(path, digests.status).kind)
        {
        case FileProblem::Missing:
            return {index, RowResult::Missing, item.rows.front(), ""};
        case FileProblem::Folder:
            return {index, RowResult::Unreadable, item.rows.front(), wxTRANSLATE("a folder")};
        case FileProblem::NotRegular:
            return {index, RowResult::Unreadable, item.rows.front(), wxTRANSLATE("not a regular file")};
        default:
            return {index, RowResult::Unreadable, item.rows.front(), wxTRANSLATE("could not be opened")};
        }
    case FileDigestStatus::ReadFailed:
        return {index, RowResult::Unreadable, item.rows.front(), wxTRANSLATE("read error")};
    case FileDigestStatus::Changed:
        return {index, RowResult::Unreadable, item.rows.front(), wxTRANSLATE("changed while it was read")};
    }
    // Of several algorithms the digest's length allows, the one it matches;
    // the likeliest when none does.
    std::size_t chosen = 0;
    RowResult result = item.expected.empty() ? RowResult::Ok : RowResult::Failed;
    std::vector<std::string> texts;
    // Hexadecimal digits: as UTF-8, without the locale's conversion for each file.
    for (std::size_t r = 0; r < item.rows.size(); ++r)
        texts.push_back(PeerOrderDigest(*item.rows[r], digests.digests[r]).utf8_string());
    for (std::size_t r = 0; r < item.rows.size() && result == RowResult::Failed; ++r)
        if (SuppliedDigestMatches(wxString(texts[r]), wxString(item.expected)))
        {
            chosen = r;
            result = RowResult::Ok;
        }
    return {index, result, item.rows[chosen], texts[chosen]};
}

// RunInOrder, with the list made first in the run where list is set: on the
// reading thread, which sets count, while meanwhile runs on the window's
// thread. Nothing is taken and no progress shows until it has ended; a stop
// or a close before that ends the run there (false).
bool RunListedInOrder(DigestMain& frame, std::size_t& count, const std::function<void()>& list,
                      const std::function<void()>& meanwhile,
                      const std::function<std::filesystem::path(std::size_t)>& pathOf,
                      const std::function<void(std::size_t, const std::filesystem::path&)>& read,
                      const std::function<void(std::size_t)>& take, const std::function<void(bool)>& taken)
{
    std::atomic<bool> listed = !list;
    bool started = false; // the window's thread: the progress shows, items are taken
    bool stoppedWhileListing = false;
    std::chrono::steady_clock::time_point since;
    bool heldBack = false; // the window's thread: the last batch was taken, not told
    const auto start = [&] {
        started = true;
        since = std::chrono::steady_clock::now();
        frame.BeginProgress(static_cast<int>(count));
        frame.ShowProgressCount(0, count);
    };
    if (!list)
        start();

    std::mutex lock;
    std::size_t delivered = 0; // under lock: read, in listing order
    std::size_t asked = 0;     // under lock: delivered at the last hand-over
    std::size_t shown = 0;
    std::size_t told = 0; // taken and told to the window

    // Items are taken in listing order, as far as the runner delivered them.
    Batches batches([&](bool last) {
        if (!started && !listed)
            return;
        if (!started && !stoppedWhileListing)
        {
            stoppedWhileListing = frame.StopRequested() || frame.CloseRequested();
            if (!stoppedWhileListing)
                start();
        }
        std::size_t upTo = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            upTo = asked = delivered;
        }
        // Stopped before the list was whole: nothing is taken. What is
        // delivered still counts as asked for, so that the rest left unread
        // does not post a hand-over for each.
        if (stoppedWhileListing)
            return;
        const std::size_t before = shown;
        for (; shown < upTo; ++shown)
            take(shown);
        if (shown == before && !heldBack)
            return;
        // Where telling the list takes the readers' time, rows read just
        // before the run looks to end are taken but not told, for one batch
        // at most, while the list has heard of few of the rows read: it then
        // reads its count anew at the end, which tells it of every row again,
        // and what it was told now would have been time lost. (Where it has
        // heard of most, the end tells it of the rest only.)
        const bool fewTold = told * 4 < shown;
        const bool holdBack = !last && !heldBack && fewTold && !PromptHandOvers() &&
                              EndsWithinABatch(since, shown, count);
        if (!holdBack)
        {
            taken(last);
            told = shown;
        }
        heldBack = holdBack;
        frame.ShowProgressCount(shown, count);
    });

    std::size_t next = 0;
    RunOffTheWindowThread(
        [&] {
            if (list)
            {
                list();
                listed = true;
                // The window's thread learns of it at once, not at the next batch.
                batches.Post();
            }
            // The engine's runner, as the command line's: one reader per
            // core, the files that may be open, one large file at a time on a
            // disk that seeks.
            FileRunRules rules;
            rules.count = count;
            rules.stopRequested = [&frame] { return frame.StopRequested(); };
            // The toolkit's own files (the display, the event pipes) stay open too.
            rules.spareFiles = 16;
            RunFiles(
                [&]() -> std::unique_ptr<FileTask> {
                    if (next == count)
                        return nullptr;
                    auto task = std::make_unique<FileTask>();
                    task->path = pathOf(next++);
                    return task;
                },
                [&](FileTask& task, std::size_t i, const FileTaskLook&) { read(i, task.path); },
                [&](FileTask& task, std::size_t i, bool wasRead) {
                    // Left unread after a stop: read says so at once, as it
                    // does for an item it reaches after the stop.
                    if (!wasRead)
                        read(i, task.path);
                    std::size_t waiting = 0;
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        delivered = i + 1;
                        waiting = delivered - asked;
                    }
                    batches.Waiting(waiting);
                },
                rules);
        },
        meanwhile);
    batches.Last();
    return !stoppedWhileListing;
}

// A results run into the window makeWindow makes (or the one it was given),
// over items or, where list is set, over those list gives in the run; a
// stop or a close before the list was whole destroys the window (false).
bool RunItems(DigestMain& frame, const std::filesystem::path& folder, std::vector<RunItem>& items,
              const std::function<std::vector<RunItem>()>& list, const std::function<ResultsWindow&()>& makeWindow)
{
    ResultsWindow* window = nullptr;
    std::size_t count = items.size();
    // Each written by one reader, read on the window's thread after the hand-over.
    std::vector<std::optional<Finished>> results(count);
    // Where the run lists its items: each with its result's place.
    std::function<void()> listing;
    if (list)
        listing = [&] {
            items = list();
            count = items.size();
            results.resize(count);
        };
    const bool whole = RunListedInOrder(
        frame, count, listing,
        [&] {
            window = &makeWindow();
            window->SetRunning(true, [&frame] { frame.RequestStop(); });
        },
        [&](std::size_t i) {
            return items[i].rows.empty() ? std::filesystem::path() : folder / PathOfListedName(items[i].name);
        },
        [&](std::size_t i, const std::filesystem::path& path) { results[i] = Hash(items[i], i, path, frame); },
        [&](std::size_t i) {
            const Finished& done = *results[i];
            window->Rows().Add(items[i].name, done.algorithm, done.result, done.text, items[i].rows.size() > 1);
            results[i].reset();
            // The row holds all of it now: a million items held to the end
            // would double the run's memory.
            items[i] = RunItem();
        },
        // The last batch is told with the run's end (SetRunning), at once
        // and in the cheaper way, not in slices meant for a running list.
        [&](bool last) {
            if (!last)
                window->RowsAdded();
        });

    // The list and its results are freed once the window has shown the rows
    // (a queued call comes after the drawing; freeing them takes the system
    // a millisecond or more), and what they took goes back to the system,
    // not only to this process's heap.
    struct Leftovers
    {
        std::vector<RunItem> items;
        std::vector<std::optional<Finished>> results;
    };
    auto leftovers = std::make_shared<Leftovers>(Leftovers{std::move(items), std::move(results)});
    items = std::vector<RunItem>();
    wxTheApp->CallAfter([leftovers]() mutable {
        leftovers.reset();
        ReturnFreedMemory();
    });
    // A listing stopped leaves no results window.
    if (!whole)
    {
        window->Destroy();
        return false;
    }
    window->SetRunning(false);
    if (frame.StopRequested() && !frame.CloseRequested())
        frame.AppendStatus(wxString::Format(wxPLURAL("\nStopped by the user after %zu of %zu files.\n",
                                                     "\nStopped by the user after %zu of %zu files.\n", count),
                                            window->Rows().Size() - window->Rows().Count(RowResult::Stopped), count));
    return true;
}

} // namespace

void RunInOrder(DigestMain& frame, std::size_t count, const std::function<std::filesystem::path(std::size_t)>& pathOf,
                const std::function<void(std::size_t, const std::filesystem::path&)>& read,
                const std::function<void(std::size_t)>& take, const std::function<void(bool)>& taken)
{
    RunListedInOrder(frame, count, nullptr, nullptr, pathOf, read, take, taken);
}

void RunResults(DigestMain& frame, ResultsWindow& window, std::vector<RunItem> items)
{
    frame.BeginRun();
    RunItems(frame, window.Folder(), items, nullptr, [&window]() -> ResultsWindow& { return window; });
    // May close the main window, and this one with it: the last step.
    frame.EndRun();
}

bool RunListedResults(DigestMain& frame, const std::filesystem::path& folder,
                      const std::function<std::vector<RunItem>()>& list,
                      const std::function<ResultsWindow&()>& makeWindow)
{
    frame.BeginRun();
    std::vector<RunItem> items;
    const bool whole = RunItems(frame, folder, items, list, makeWindow);
    // May close the main window, and this one with it: the last step.
    frame.EndRun();
    return whole;
}
