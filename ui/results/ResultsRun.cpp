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

#include <wx/timer.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace
{

// How often finished rows are handed to the window: often enough to look
// live, seldom enough that 100,000 small files do not flood the event queue.
constexpr int kBatchMs = 100;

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
    case FileDigestStatus::OpenFailed:
        switch (ProblemOfRead(path, digests.status).kind)
        {
        case FileProblem::Missing:
            return {index, RowResult::Missing, item.rows.front(), ""};
        case FileProblem::Folder:
            return {index, RowResult::Unreadable, item.rows.front(), _("a folder").utf8_string()};
        case FileProblem::NotRegular:
            return {index, RowResult::Unreadable, item.rows.front(), _("not a regular file").utf8_string()};
        default:
            return {index, RowResult::Unreadable, item.rows.front(), _("could not be opened").utf8_string()};
        }
    case FileDigestStatus::ReadFailed:
        return {index, RowResult::Unreadable, item.rows.front(), _("read error").utf8_string()};
    case FileDigestStatus::Changed:
        return {index, RowResult::Unreadable, item.rows.front(), _("changed while it was read").utf8_string()};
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

} // namespace

void RunInOrder(DigestMain& frame, std::size_t count, const std::function<std::filesystem::path(std::size_t)>& pathOf,
                const std::function<void(std::size_t, const std::filesystem::path&)>& read,
                const std::function<void(std::size_t)>& take, const std::function<void()>& taken)
{
    frame.BeginProgress(static_cast<int>(count));
    frame.ShowProgressCount(0, count);

    std::mutex lock;
    std::size_t delivered = 0; // under lock: read, in listing order
    std::size_t shown = 0;

    // Items are taken in listing order, as far as the runner delivered them.
    const auto handOver = [&] {
        std::size_t upTo = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            upTo = delivered;
        }
        const std::size_t before = shown;
        for (; shown < upTo; ++shown)
            take(shown);
        if (shown != before)
        {
            taken();
            frame.ShowProgressCount(shown, count);
        }
    };
    wxTimer batches;
    batches.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { handOver(); });
    batches.Start(kBatchMs);

    // The engine's runner, as the command line's: one reader per core, the
    // files that may be open, one large file at a time on a disk that seeks.
    FileRunRules rules;
    rules.count = count;
    rules.stopRequested = [&frame] { return frame.StopRequested(); };
    // The toolkit's own files (the display, the event pipes) stay open too.
    rules.spareFiles = 16;
    std::size_t next = 0;
    RunOffTheWindowThread([&] {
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
                std::lock_guard<std::mutex> guard(lock);
                delivered = i + 1;
            },
            rules);
    });
    batches.Stop();
    handOver();
}

void RunResults(DigestMain& frame, ResultsWindow& window, std::vector<RunItem> items)
{
    frame.BeginRun();
    window.SetRunning(true, [&frame] { frame.RequestStop(); });
    const std::size_t count = items.size();
    // Each written by one reader, read on the window's thread after the hand-over.
    std::vector<std::optional<Finished>> results(count);
    const std::filesystem::path folder = window.Folder();
    RunInOrder(
        frame, count,
        [&](std::size_t i) {
            return items[i].rows.empty() ? std::filesystem::path() : folder / PathOfListedName(items[i].name);
        },
        [&](std::size_t i, const std::filesystem::path& path) { results[i] = Hash(items[i], i, path, frame); },
        [&](std::size_t i) {
            const Finished& done = *results[i];
            window.Rows().Add(items[i].name, done.algorithm, done.result, done.text, items[i].rows.size() > 1);
            results[i].reset();
            // The row holds all of it now: a million items held to the end
            // would double the run's memory.
            items[i] = RunItem();
        },
        [&] { window.RowsAdded(); });

    items = std::vector<RunItem>();
    results = std::vector<std::optional<Finished>>();
    // What the list and its items took goes back to the system, not only to
    // this process's heap.
    ReturnFreedMemory();
    window.SetRunning(false);
    if (frame.StopRequested() && !frame.CloseRequested())
        frame.AppendStatus(wxString::Format(wxPLURAL("\nStopped by the user after %zu of %zu files.\n",
                                                     "\nStopped by the user after %zu of %zu files.\n", count),
                                            window.Rows().Size() - window.Rows().Count(RowResult::Stopped), count));
    // May close the main window, and this one with it: the last step.
    frame.EndRun();
}
