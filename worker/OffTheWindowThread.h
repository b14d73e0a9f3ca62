// Blocking file-system work that is not a file's read or pass (opening a file
// to shred, renaming, removing, syncing folders) done away from the window's
// thread, which keeps dispatching events meanwhile: a slow disk must not
// freeze the window or keep Stop from answering.
#pragma once

#include <functional>

// Runs work on a thread of its own and returns once it has ended; the main
// thread dispatches events meanwhile, as it does while a worker reads. work
// must not touch the window.
void RunOffTheWindowThread(const std::function<void()>& work);

// The same, with meanwhile run on the window's thread once work has begun,
// before the wait: what the window can make while work goes on.
void RunOffTheWindowThread(const std::function<void()>& work, const std::function<void()>& meanwhile);
