// The shredder in the window: after the user confirms, every chosen file gets
// the set number of overwrite passes, each on its own worker, then a random
// name and removal. The rules live in the engine's Shredder; here its result
// becomes boxes and lines.
#include "ui/DigestMain.h"

#include "digest/Shredder.h"
#include "digest/ShredRecord.h"
#include "digest/Storage.h"
#include "ui/BoxText.h"
#include "worker/OffTheWindowThread.h"

#include <wx/filename.h>

#include <set>

namespace
{

// What about the files' storage keeps an overwrite from reaching the old data,
// each storage named once however many files are on it, and the files whose
// blocks another file shares. Empty when nothing applies.
wxString StorageNotes(const wxArrayString& files)
{
    wxString notes;
    std::set<std::uint64_t> seen;
    for (const wxString& path : files)
    {
        const StorageFacts facts = DescribeStorage(path);
        if (!facts.known || !seen.insert(facts.device).second)
            continue;
        const std::vector<StorageRisk> risks = RisksOf(facts);
        if (risks.empty())
            continue;
        notes += _("\nOn ") + WrapLongRuns(StorageName(facts)) + ":\n";
        for (const StorageRisk risk : risks)
            notes += "- " + wxGetTranslation(RiskWords(risk)) + "\n";
    }
    for (const wxString& path : files)
    {
        const SharedBlocks blocks = FindSharedBlocks(path);
        if (!blocks.shared)
            continue;
        notes += "\n" + PathForBox(path) + _(" shares its blocks with another file, which keeps the old data");
        for (size_t i = 0; i < blocks.with.size(); ++i)
            notes += (i == 0 ? " (" : ", ") + PathForBox(blocks.with[i]) + (i + 1 == blocks.with.size() ? ")" : "");
        notes += ".\n";
    }
    return notes;
}

wxString Confirmation(const wxArrayString& files, int passes)
{
    const bool one = files.size() == 1;
    wxString text = one ? _("Are  you sure you want to proceed with shredding this file:\n\n")
                        : _("Are  you sure you want to proceed with shredding these files:\n\n");
    // A long list is cut, long names wrapped: the box must fit the screen.
    text += PathListForBox(files);
    text += _("\nOnce shredded ( with ") + wxString::Format("%i", passes) +
            (one ? _(" Passes ) it will not be recoverable!") : _(" Passes )  they will not be recoverable!"));
    // Told before anything is written, after the question as it always was.
    // Looking (mount table, devices, the files' extents) may wait on a slow disk.
    wxString notes;
    RunOffTheWindowThread([&] { notes = StorageNotes(files); });
    if (!notes.empty())
        text += _("\n\nBut the storage may keep the old data:\n") + notes;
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
    case Shredder::Outcome::NotInPlace:
        status.AppendText(_("\nRemoved, not overwritten in place: its old data may remain on the disk until reused: \n") +
                          Quoted(path) + "\n");
        if (result.moved)
            status.AppendText(_("\nThe passes were written to other blocks than the old data.\n"));
        if (result.shared)
        {
            wxString others;
            for (const wxString& other : result.sharedWith)
                others += (others.empty() ? "" : ", ") + Quoted(other);
            status.AppendText(_("\nIts blocks are shared with another file, which keeps the old data") +
                              (others.empty() ? wxString() : " (" + others + ")") + ".\n");
        }
        break;
    case Shredder::Outcome::NotReadBack:
        status.AppendText(_("\nRemoved, but the disk did not give back what the last pass wrote: its old data may "
                            "remain on the disk: \n") +
                          Quoted(path) + "\n");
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

// One box at the end of a run for the files removed but not shown to be
// destroyed: one per file would stop a long run again and again.
void ReportNotDestroyed(const wxArrayString& paths)
{
    if (paths.empty())
        return;
    wxMessageBox((paths.size() == 1 ? _("This file was removed, not overwritten in place: its old data may remain on the "
                                        "disk until reused:\n\n")
                                    : _("These files were removed, not overwritten in place: their old data may remain "
                                        "on the disk until reused:\n\n")) +
                     PathListForBox(paths),
                 _("Warning..."), wxOK | wxICON_EXCLAMATION);
}

// Shreds file number (from 1) of count; false when the user stopped the run.
// A file removed but not overwritten in place is added to notDestroyed.
bool ShredOne(DigestMain& frame, const wxString& path, int number, int count, wxArrayString& notDestroyed)
{
    frame.m_shredFailed = false;
    const wxString fullPath = wxFileName(path).GetFullPath();

    // Everything that can be foreseen is checked here, before any byte is
    // overwritten; the file then stays open, held against other programs,
    // until Finish.
    Shredder shredder(frame.m_drawShredName, frame.m_removeShredded);
    // The record offered after the run holds what the file held: its digest
    // is taken while the first pass reads it anyway.
    shredder.DigestContentBefore();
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
    frame.m_shredRecord += ShredRecordLine(path, *result, frame.m_wipePasses);
    if (result->outcome == Shredder::Outcome::NotInPlace || result->outcome == Shredder::Outcome::NotReadBack)
        notDestroyed.Add(path);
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
        m_shredRecord.clear();
        // A copy: the list must not change under the loop.
        const wxArrayString files = m_files;
        const int count = static_cast<int>(files.size());
        m_progress->Begin(count, m_wipePasses);
        wxArrayString notDestroyed;
        for (int i = 0; i < count && !CloseRequested(); ++i)
            if (!ShredOne(*this, files[i], i + 1, count, notDestroyed))
                break;
        if (!CloseRequested())
            ReportNotDestroyed(notDestroyed);
        // Every file leaves the list, shredded or not.
        m_files.Clear();
        m_files.Shrink();
    }

    EndRun();
}
