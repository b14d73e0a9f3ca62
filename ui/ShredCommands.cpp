// The shredder in the window: after the user confirms, every chosen file gets
// the set number of overwrite passes, each on its own worker, then a random
// name and removal. The rules live in the engine's Shredder; here its result
// becomes boxes and lines.
#include "ui/DigestMain.h"

#include "digest/Shredder.h"
#include "ui/BoxText.h"
#include "worker/OffTheWindowThread.h"

#include <wx/filename.h>

namespace
{

wxString Confirmation(const wxArrayString& files, int passes)
{
    const bool one = files.size() == 1;
    wxString text = one ? _("Are  you sure you want to proceed with shredding this file:\n\n")
                        : _("Are  you sure you want to proceed with shredding these files:\n\n");
    // A long list is cut, long names wrapped: the box must fit the screen.
    text += PathListForBox(files);
    text += _("\nOnce shredded ( with ") + wxString::Format("%i", passes) +
            (one ? _(" Passes ) it will not be recoverable!") : _(" Passes )  they will not be recoverable!"));
    return text;
}

wxString Quoted(const wxString& path)
{
    return "\"" + path + "\"";
}

// The lines that tell what happened to one file after its passes.
void Report(DigestMain& frame, const wxString& path, const wxString& fullPath, const Shredder::Result& result)
{
    wxTextCtrl& status = *frame.m_statusText;
    const wxString notShredded = _("\nAn error occurred while attempting to Shred: \n") + Quoted(fullPath) + "\n";
    switch (result.outcome)
    {
    case Shredder::Outcome::Shredded:
        // Through a link it is the file the link pointed to that was shredded.
        status.AppendText(_("\nSuccessfully Shredded: ") + Quoted(result.viaLink ? result.target : path) + "\n");
        if (result.viaLink)
            status.AppendText((result.linkRemoved ? _("\nRemoved the link to it: ")
                                                  : _("\nError - couldn't remove the link to it: \n")) +
                              Quoted(fullPath) + "\n");
        if (result.otherNames > 0)
            status.AppendText(wxString::Format(_("\nOther names of this file remain (hard links: %llu); they hold "
                                                 "only its overwritten content.\n"),
                                               static_cast<unsigned long long>(result.otherNames)));
        if (result.removalMayNotBeOnDisk)
            status.AppendText(_("\nThe removal may not be on the disk yet: the folder could not be synced.\n"));
        break;
    case Shredder::Outcome::InUse:
        status.AppendText(_("\nError - another program has the file open: \n") + Quoted(fullPath) + "\n");
        status.AppendText(notShredded);
        if (result.overwritten)
            status.AppendText(_("\nThe other program opened it during the passes: it keeps its name, but is "
                                "already partly overwritten.\n"));
        break;
    case Shredder::Outcome::Stopped:
        status.AppendText(notShredded);
        status.AppendText(_("\nIt was stopped during a pass and may already be partly overwritten.\n"));
        break;
    case Shredder::Outcome::NotRemoved:
        status.AppendText(notShredded);
        status.AppendText(_("\nError - the overwritten file was renamed but not removed; it is left as: \n") +
                          Quoted(result.leftover) + "\n");
        break;
    case Shredder::Outcome::PassFailed:
        status.AppendText(notShredded);
        if (!result.passFailure.empty())
            status.AppendText(_("\nA pass failed: ") + result.passFailure +
                              (result.overwritten ? _(". The file keeps its name, but is already partly overwritten.\n")
                                                  : _(".\n")));
        break;
    default:
        status.AppendText(notShredded);
        break;
    }
}

// The box and line for a file refused before any pass, naming the real cause;
// missing files and the user's rights are the not-writable case itself.
void ReportRefusal(DigestMain& frame, const wxString& path, const wxString& fullPath, const Shredder::Result& result)
{
    wxString cause, line;
    switch (result.refusal)
    {
    case Shredder::Refusal::NotAFile:
        cause = _("\" is not a regular file (it is a folder, a pipe, a device or a socket): there is nothing to Shred.");
        line = _("\nError - not a regular file, not shredded: \n\"");
        break;
    case Shredder::Refusal::Protected:
        cause = _("\" is immutable or append-only: the system lets no one overwrite it, not even its owner. Remove "
                  "that attribute first (chattr -i or -a).");
        line = _("\nError - the file is immutable or append-only, not shredded: \n\"");
        break;
    case Shredder::Refusal::ReadOnlyStorage:
        cause = _("\" is on a file system mounted read-only: nothing on it can be overwritten.");
        line = _("\nError - the file is on a read-only file system, not shredded: \n\"");
        break;
    default:
        wxMessageBox(_("Don't have 'write' access to Shred \"") + path +
                         _("\". Verify the file is available and you have 'write' permissions."),
                     _("File error..."), wxOK | wxICON_ERROR);
        frame.m_statusText->AppendText(_("\nError - don't have write access to overwrite (Shred) file: \n\"") +
                                       fullPath + "\"\n");
        if (result.refusal == Shredder::Refusal::FolderRefuses)
            frame.m_statusText->AppendText(
                _("\nError - the folder does not allow the file to be renamed and removed: \n") +
                Quoted(result.refusingFolder) + "\n");
        return;
    }
    wxMessageBox(_("Can't Shred \"") + path + cause, _("File error..."), wxOK | wxICON_ERROR);
    frame.m_statusText->AppendText(line + fullPath + "\"\n");
}

// Shreds file number (from 1) of count; false when the user stopped the run.
bool ShredOne(DigestMain& frame, const wxString& path, int number, int count)
{
    frame.m_shredFailed = false;
    const wxString fullPath = wxFileName(path).GetFullPath();

    // Everything that can be foreseen is checked here, before any byte is
    // overwritten; the file then stays open, held against other programs,
    // until Finish.
    Shredder shredder(frame.m_drawShredName, frame.m_removeShredded);
    // Opening, checking and later renaming, removing and syncing run off the
    // window's thread: on a slow disk each may take seconds.
    bool accepted = false;
    RunOffTheWindowThread([&] { accepted = shredder.Begin(path); });
    if (accepted || shredder.GetResult().outcome == Shredder::Outcome::InUse)
    {
        // A file another program has open gets its passes too, and every one fails.
        frame.m_shredder = &shredder;
        // m_wipePasses is read before every pass: Set passes stays live during a run.
        for (int pass = 0; pass < frame.m_wipePasses && !frame.CloseRequested() && !frame.StopRequested(); ++pass)
        {
            frame.m_progress->BeginFile(number, pass + 1, frame.m_wipePasses);
            frame.RunWorker(path, 0);
        }
        frame.m_shredder = nullptr;
        // Stopped between passes or during one: never renamed or removed.
        if (frame.StopRequested())
            shredder.Stop();
    }
    else
    {
        ReportRefusal(frame, path, fullPath, shredder.GetResult());
    }

    // A close during the passes stops here: the file keeps its name.
    if (frame.CloseRequested())
        return false;

    const Shredder::Result* result = nullptr;
    RunOffTheWindowThread([&] { result = &shredder.Finish(); });
    Report(frame, path, fullPath, *result);
    if (!frame.StopRequested())
        return true;
    frame.AppendStoppedLine(path, number, count);
    return false;
}

} // namespace

void DigestMain::ShredFiles()
{
    if (m_files.empty())
    {
        wxMessageBox(_("No file(s) were selected"), _("Selection required..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }

    // Busy from here, the confirmation box included.
    BeginRun();

    if (!shredding::PassesInRange(m_wipePasses))
        m_wipePasses = shredding::kDefaultPasses;
    const int answer =
        wxMessageBox(Confirmation(m_files, m_wipePasses), _("Proceed?"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);

    if (answer == wxYES && !CloseRequested())
    {
        AppendProcessingLine();
        // A copy: the list must not change under the loop.
        const wxArrayString files = m_files;
        const int count = static_cast<int>(files.size());
        m_progress->Begin(count, m_wipePasses);
        for (int i = 0; i < count && !CloseRequested(); ++i)
            if (!ShredOne(*this, files[i], i + 1, count))
                break;
        // Every file leaves the list, shredded or not.
        m_files.Clear();
        m_files.Shrink();
    }

    EndRun();
}
