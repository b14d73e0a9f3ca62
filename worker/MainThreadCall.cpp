#include "worker/MainThreadCall.h"

#include <wx/app.h>
#include <wx/thread.h>

void RunOnMainThread(const std::function<void()>& step)
{
    if (wxThread::IsMain())
    {
        step();
        return;
    }
    // The lambda refers to this frame's semaphore; the wait below keeps it alive
    // until the posted call has run.
    wxSemaphore done;
    wxTheApp->CallAfter([&step, &done] {
        step();
        done.Post();
    });
    done.Wait();
}
