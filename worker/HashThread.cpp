#include "worker/HashThread.h"

#include "digest/Hasher.h"
#include "digest/Shredder.h"
#include "ui/DigestMain.h"
#include "worker/MainThreadCall.h"
#include "worker/WorkerWait.h"

#include <wx/app.h>
#include <wx/filename.h>

HashThread::HashThread(DigestMain* frame, const wxString& fileName, int fileIndex)
    : wxThread(wxTHREAD_DETACHED), m_frame(frame), m_fileName(fileName.Clone()), m_fileIndex(fileIndex)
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
        // A digest that throws (the file vanished or a read failed) ends this
        // file's run silently: nothing is stored and no box is shown.
    }
    WorkerWait* wait = m_wait;
    wxTheApp->CallAfter([wait] { wait->Finish(); });
    return 0;
}

void HashThread::Work()
{
    if (!wxFileName::FileExists(m_fileName))
    {
        ReportMissing();
        return;
    }

    Hasher hasher;
    DigestMain* frame = m_frame;

    if (AskMainThread<bool>([frame] { return frame->CurrentMode() == DigestMain::Mode::Shred; }))
    {
        // The shredder holds the file open across all passes, with a lease that
        // a second open, even our own, would break: the pass goes through it.
        Shredder* shredder = AskMainThread<Shredder*>([frame] { return frame->m_shredder; });
        if (!shredder || !shredder->Pass())
            RunOnMainThread([frame] { frame->m_shredFailed = true; });
        return;
    }

    if (!wxFileName::IsFileReadable(m_fileName))
    {
        ReportUnreadable();
        return;
    }

    const wxString algorithm = AskMainThread<wxString>([frame] { return frame->m_algorithm.Clone(); });
    const wxString digest = hasher.HashByName(algorithm, m_fileName, true).Clone();

    const int index = m_fileIndex;
    const bool verify = AskMainThread<bool>([frame, index, &digest] {
        // Entry index must be this file's digest even when an earlier file of the
        // run stored none: pad the list up to it rather than lose the digest.
        while (static_cast<int>(frame->m_digests.size()) < index)
            frame->m_digests.Add(wxEmptyString);
        frame->m_digests.Insert(digest, index);
        return frame->CurrentMode() == DigestMain::Mode::Verify;
    });

    if (verify)
    {
        RunOnMainThread([frame, index, &algorithm] {
            if (!frame->CloseRequested())
                frame->VerifyDigest(index, algorithm);
        });
        return;
    }

    const wxString path = m_fileName;
    RunOnMainThread([frame, &algorithm, &digest, &path] {
        frame->m_lastDigest = digest;
        if (frame->CloseRequested())
            return;
        const wxString message =
            algorithm.Upper() + _(" digest of \"") + path + _("\" is:\n\n") + digest +
            _("\n\nWould you like to copy this Digest to the clipboard?\n(current clipboard contents will be "
              "overwritten.)\n");
        if (wxMessageBox(message, _("Result..."), wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION, frame) == wxYES)
            frame->m_copyRequested = true;
    });
}

void HashThread::ReportMissing()
{
    DigestMain* frame = m_frame;
    const wxString path = m_fileName;
    RunOnMainThread([frame, &path] {
        if (!frame->CloseRequested())
            wxMessageBox(_("File: \"") + path + _("\" doesn't exist!"), _("Error..."), wxOK | wxICON_ERROR);
        frame->m_statusText->AppendText(_("\nFile: \"") + path + _("\" doesn't exist.\n"));
    });
}

void HashThread::ReportUnreadable()
{
    DigestMain* frame = m_frame;
    const wxString path = m_fileName;
    RunOnMainThread([frame, &path] {
        if (!frame->CloseRequested())
            wxMessageBox(_("Can't read file: \"") + path +
                             _("\".Verify you have 'read' permissions for this file."),
                         _("File error..."), wxOK | wxICON_ERROR);
        frame->m_statusText->AppendText(_("\nError - couldn't hash file: \n\"") + path +
                                        _("\" because it couldn't be read.\n"));
    });
}
