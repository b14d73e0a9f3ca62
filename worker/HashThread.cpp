#include "worker/HashThread.h"

#include "digest/FileDigest.h"
#include "digest/Shredder.h"
#include "worker/MainThreadCall.h"
#include "worker/PathKind.h"
#include "worker/WorkerClient.h"
#include "worker/WorkerProgress.h"
#include "worker/WorkerWait.h"

#include <wx/app.h>
#include <wx/filename.h>

HashThread::HashThread(WorkerClient* frame, const wxString& fileName, int fileIndex, Shredder* shredder)
    : wxThread(wxTHREAD_DETACHED),
      m_frame(frame),
      m_fileName(fileName.Clone()),
      m_fileIndex(fileIndex),
      m_shredder(shredder)
{
}

HashThread::~HashThread() = default;

wxThreadError HashThread::RunAndWait()
{
    WorkerWait wait;
    m_wait = &wait;
    const wxThreadError error = Run();
    // From here on the worker may already be gone: only the local wait is used.
    if (error == wxTHREAD_NO_ERROR)
        wait.Wait();
    return error;
}

wxThread::ExitCode HashThread::Entry()
{
    try
    {
        Work();
    }
    catch (...)
    {
        // Nothing is expected to throw here; whatever did ends this file's run
        // and the run goes on with the next file.
    }
    WorkerWait* wait = m_wait;
    wxTheApp->CallAfter([wait] { wait->Finish(); });
    return 0;
}

void HashThread::Work()
{
    WorkerClient* frame = m_frame;
    const wxString path = m_fileName;

    if (!wxFileName::FileExists(path))
    {
        // Something that is there but is no regular file is not "missing".
        if (NamesSomethingElseThanAFile(path))
            RunOnMainThread([frame, &path] { frame->ReportNotAFile(path); });
        else
            RunOnMainThread([frame, &path] { frame->ReportMissingFile(path); });
        return;
    }

    const RunMode mode = AskMainThread<RunMode>([frame] { return frame->CurrentMode(); });
    if (mode == RunMode::Shred)
    {
        // The shredder holds the file open across all passes, with a lease that
        // a second open, even our own, would break: the pass goes through it,
        // and the shredder keeps what it failed to do for its verdict.
        WorkerProgress progress(frame);
        if (m_shredder)
            m_shredder->Pass(&progress);
        return;
    }

    if (!wxFileName::IsFileReadable(path))
    {
        RunOnMainThread([frame, &path] { frame->ReportUnreadableFile(path); });
        return;
    }

    const wxString algorithm = AskMainThread<wxString>([frame] { return frame->AlgorithmForNextFile().Clone(); });
    const DigestAlgorithm* row = FindAlgorithm(algorithm);
    WorkerProgress progress(frame);
    const FileDigest result = row ? HashFile(*row, path, &progress) : FileDigest{};
    // A stop asked for by the user ends the file without a word here; the run
    // says it was stopped.
    if (result.status == FileDigestStatus::Stopped)
        return;
    if (result.status == FileDigestStatus::Changed)
    {
        RunOnMainThread([frame, &path] { frame->ReportChangedFile(path); });
        return;
    }
    if (result.status != FileDigestStatus::Done)
    {
        // Vanished or failed mid-read: no digest, and the user is told, as for
        // a file that could not be read at all.
        RunOnMainThread([frame, &path] { frame->ReportUnreadableFile(path); });
        return;
    }
    const wxString& digest = result.digest;

    const int index = m_fileIndex;
    const bool verify = AskMainThread<bool>([frame, index, &digest] {
        frame->StoreDigest(index, digest);
        return frame->CurrentMode() == RunMode::Verify;
    });

    if (verify)
        RunOnMainThread([frame, index, &algorithm] { frame->VerifyDigest(index, algorithm); });
    else
        RunOnMainThread([frame, &algorithm, &path, &digest] { frame->ShowDigest(algorithm, path, digest); });
}
