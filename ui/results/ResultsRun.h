// A run that fills a results window: the files are hashed on worker threads,
// several at once, and their rows reach the window in listing order a batch
// at a time, so that neither the window nor a box per file holds it up. The
// main window shows the count and its Stop button ends the run.
#pragma once

#include "ui/results/ResultRows.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class DigestMain;
class ResultsWindow;

struct RunItem
{
    std::string name; // listed name, relative to the results window's folder (or absolute)
    // The algorithms the digest may come from, the likeliest first; empty: a
    // row that needs no reading, with the preset result and note.
    std::vector<const DigestAlgorithm*> rows;
    std::string expected; // normalized; empty: hash only
    RowResult preset = RowResult::Ok;
    std::string note;
};

// Runs the items into window and returns when all have a row (those not
// reached after a stop are "stopped"). The window's rows follow the items'
// order.
void RunResults(DigestMain& frame, ResultsWindow& window, std::vector<RunItem> items);

// The same for items listed in the run, off the window's thread (a folder
// walked): list gives them, names relative to folder, while makeWindow makes
// the results window. Rows and progress show once the listing has ended; a
// stop or a close before that destroys the window (false). In the busy
// state from its beginning to its end, in one wait: a dialog open in a loop
// of its own holds up neither the listing's end nor the reading.
bool RunListedResults(DigestMain& frame, const std::filesystem::path& folder,
                      const std::function<std::vector<RunItem>()>& list,
                      const std::function<ResultsWindow&()>& makeWindow);

// The engine's runner (RunFiles) and the batches beneath every such run, for
// runs whose files are read another way (an audit, a manifest made):
// pathOf(i) names item i's file for the runner's seek rule (empty: none);
// read(i, path) runs on worker threads with that path, several at once;
// take(i) runs on the window's thread for each item in order once it is
// read, a batch at a time, then taken(last) when the window is to hear of
// the items taken so far: after most batches, always after the final read
// (last). The main window's progress count follows; its Stop
// is for read to heed (after it, read runs for what is left only to say so).
void RunInOrder(DigestMain& frame, std::size_t count, const std::function<std::filesystem::path(std::size_t)>& pathOf,
                const std::function<void(std::size_t, const std::filesystem::path&)>& read,
                const std::function<void(std::size_t)>& take, const std::function<void(bool)>& taken);
