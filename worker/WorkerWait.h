// The main thread's wait for a worker. The toolkit's Delete() neither waits nor
// dispatches events on GTK; this wait runs a nested event loop instead, so the
// window repaints and the controls left enabled answer while a file is read.
#pragma once

#include <memory>

class wxEventLoopBase;
class wxTimer;

class WorkerWait
{
public:
    WorkerWait();
    ~WorkerWait();
    WorkerWait(const WorkerWait&) = delete;
    WorkerWait& operator=(const WorkerWait&) = delete;

    // Main thread: returns once Finish has run, dispatching events meanwhile.
    void Wait();
    // Main thread, posted by the worker as its very last act: by then every step
    // the worker handed over has run, since it waited for each.
    void Finish();

private:
    // Ends the nested loop if it is the active one; true when it did.
    bool LeaveIfActive();

    bool m_done = false;
    wxEventLoopBase* m_loop = nullptr;
    // Looks again while a dialog's own loop stands above ours (see Finish).
    std::unique_ptr<wxTimer> m_retry;
};
