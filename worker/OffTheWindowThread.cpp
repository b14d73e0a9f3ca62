#include "worker/OffTheWindowThread.h"

#include "worker/WorkerWait.h"

#include <wx/app.h>

#include <thread>

void RunOffTheWindowThread(const std::function<void()>& work)
{
    RunOffTheWindowThread(work, nullptr);
}

void RunOffTheWindowThread(const std::function<void()>& work, const std::function<void()>& meanwhile)
{
    WorkerWait wait;
    std::thread thread([&work, &wait] {
        try
        {
            work();
        }
        catch (...)
        {
            // Nothing here is expected to throw; the caller reads what work left.
        }
        // The last act: the wait ends only once this has run, so wait is alive.
        wxTheApp->CallAfter([&wait] { wait.Finish(); });
    });
    if (meanwhile)
        meanwhile();
    wait.Wait();
    thread.join();
}
