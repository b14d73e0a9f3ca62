#include "worker/WorkerWait.h"

#include <wx/evtloop.h>

void WorkerWait::Wait()
{
    if (m_done)
        return;
    wxEventLoop loop;
    m_loop = &loop;
    loop.Run();
    m_loop = nullptr;
}

void WorkerWait::Finish()
{
    m_done = true;
    // ScheduleExit, not Exit: Exit asserts and can hang when a modal box is open.
    if (m_loop && m_loop->IsRunning())
        m_loop->ScheduleExit(0);
}
