// The main thread's wait for a worker. The toolkit's Delete() neither waits nor
// dispatches events on GTK; this wait runs a nested event loop instead, so the
// window repaints and the controls left enabled answer while a file is read.
#pragma once

class wxEventLoopBase;

class WorkerWait
{
public:
    // Main thread: returns once Finish has run, dispatching events meanwhile.
    void Wait();
    // Main thread, posted by the worker as its very last act: by then every step
    // the worker handed over has run, since it waited for each.
    void Finish();

private:
    bool m_done = false;
    wxEventLoopBase* m_loop = nullptr;
};
