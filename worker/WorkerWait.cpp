#include "worker/WorkerWait.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

namespace
{
// How often a finished wait looks whether its loop is the active one again.
constexpr int kRetryMs = 20;
} // namespace

WorkerWait::WorkerWait() = default;

WorkerWait::~WorkerWait() = default;

void WorkerWait::Wait()
{
    if (m_done)
        return;
    wxEventLoop loop;
    m_loop = &loop;
    loop.Run();
    m_loop = nullptr;
    if (m_retry)
        m_retry->Stop();
}

void WorkerWait::Finish()
{
    m_done = true;
    if (LeaveIfActive())
        return;
    // A dialog with a loop of its own (About, Set passes, the file dialog, and
    // on some ports every box) may be the active loop when the worker ends.
    // Scheduling an exit there would end the dialog's loop, not ours, and ours
    // would then never end: look again until the dialog has gone.
    if (!m_loop)
        return;
    m_retry = std::make_unique<wxTimer>();
    m_retry->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (LeaveIfActive())
            m_retry->Stop();
    });
    m_retry->Start(kRetryMs);
}

bool WorkerWait::LeaveIfActive()
{
    // ScheduleExit, not Exit: Exit asserts and can hang when a modal box is open.
    if (m_loop && wxEventLoopBase::GetActive() == m_loop)
    {
        m_loop->ScheduleExit(0);
        return true;
    }
    return false;
}
