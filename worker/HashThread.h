// The worker for one file of a Process run, or one shred pass over one file.
// It does the blocking file work itself and hands every step that touches the
// window to the main thread, waiting for each.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

class Shredder;
class WorkerClient;
class WorkerWait;

class HashThread : public wxThread
{
public:
    // shredder: for a shred pass, the shredder that holds the file open
    // across its passes; the pass goes through it.
    HashThread(WorkerClient* frame, const wxString& fileName, int fileIndex, Shredder* shredder = nullptr);
    ~HashThread() override;

    // Starts the created worker and returns once it has ended and every step it
    // handed over has run; the main thread dispatches events meanwhile. The
    // worker is detached: the toolkit deletes it, so it must not be used after.
    wxThreadError RunAndWait();

protected:
    ExitCode Entry() override;
    void OnExit() override {}

private:
    void Work();

    WorkerClient* m_frame;
    wxString m_fileName;
    int m_fileIndex;
    Shredder* m_shredder;
    WorkerWait* m_wait = nullptr;
};
