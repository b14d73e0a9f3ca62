// The shredder in the window: after the user confirms, every chosen file gets
// the set number of overwrite passes, each on its own worker, then a random
// name and removal. The rules live in the engine's Shredder; here its result
// becomes boxes and lines.
#include "ui/window/DigestMain.h"

#include "digest/Shredder.h"
#include "digest/ShredRecord.h"
#include "digest/Storage.h"
#include "ui/widgets/BoxText.h"
#include "worker/OffTheWindowThread.h"

#include <wx/filename.h>

#include <vector>

namespace
{

// What about the files' storage keeps an overwrite from reaching the old data,
// each storage named once however many files are on it, and the files whose
// blocks another file shares. Empty when nothing applies.
wxString StorageNotes(const wxArrayString& files)
{
    wxString notes;
    for (const StorageRisks& found : RisksOfStorages(std::vector<wxString>(files.begin(), files.end())))
    {
        notes += _("\nOn ") + WrapLongRuns(StorageName(found.storage)) + ":\n";
        for (const StorageRisk risk : found.risks)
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
    wxString text = wxPLURAL("Are  you sure you want to proceed with shredding this file:\n\n",
                             "Are  you sure you want to proceed with shredding these files:\n\n", files.size());
    // A long list is cut, long names wrapped: the box must fit the screen.
    text += PathListForBox(files);
    text += wxString::Format(wxPLURAL("\nOnce shredded ( with %i Passes ) it will not be recoverable!",
                                      "\nOnce shredded ( with %i Passes )  they will not be recoverable!",
                                      files.size()),
                             passes);
    // Told before anything is written, after the question as it always was.
    // Looking (mount table, devices, the files' extents) may wait on a slow disk.
    wxString notes;
    RunOffTheWindowThread([&] { notes = StorageNotes(files); });
    if (!notes.empty())
        text += _("\n\nBut the storage may keep the old data:\n") + notes;
    return text;
}

// The name drawer and the removal the shredder is made with (tests replace them).
struct ShredderSeams
{
    const Shredder::NameDrawer& drawName;
    const Shredder::Remover& remove;
};

wxString Quoted(const wxString& path)
{
    return "\"" + path + "\"";
}

// The lines that tell what happened to one file after its passes.
void Report(DigestMain& frame, const wxString& path, const wxString& fullPath, const Shredder::Result& result)
{
    const wxString notShredded = _("\nAn error occurred while attempting to Shred: \n") + Quoted(fullPath) + "\n";
    switch (result.outcome)
    {
    case Shredder::Outcome::Shredded:
        // Through a link it is the file the link pointed to that was shredded.
        frame.AppendStatus(_("\nSuccessfully Shredded: ") + Quoted(result.viaLink ? result.target : path) + "\n");
        if (result.viaLink)
            frame.AppendStatus((result.linkRemoved ? _("\nRemoved the link to it: ")
                                                   : _("\nError - couldn't remove the link to it: \n")) +
                               Quoted(fullPath) + "\n");
        if (result.otherNames > 0)
            frame.AppendStatus(
                wxString::Format(wxPLURAL("\nOther names of this file remain (hard links: %llu); they hold only its "
                                          "overwritten content.\n",
                                          "\nOther names of this file remain (hard links: %llu); they hold only its "
                                          "overwritten content.\n",
                                          result.otherNames),
                                 static_cast<unsigned long long>(result.otherNames)));
        if (result.removalMayNotBeOnDisk)
            frame.AppendStatus(_("\nThe removal may not be on the disk yet: the folder could not be synced.\n"));
        break;
    case Shredder::Outcome::NotInPlace:
        frame.AppendStatus(
            _("\nRemoved, not overwritten in place: its old data may remain on the disk until reused: \n") +
            Quoted(path) + "\n");
        if (result.moved)
            frame.AppendStatus(_("\nThe passes were written to other blocks than the old data.\n"));
        if (result.shared)
        {
            wxString others;
            for (const wxString& other : result.sharedWith)
                others += (others.empty() ? "" : ", ") + Quoted(other);
            frame.AppendStatus(_("\nIts blocks are shared with another file, which keeps the old data") +
                               (others.empty() ? wxString() : " (" + others + ")") + ".\n");
        }
        break;
    case Shredder::Outcome::NotReadBack:
        frame.AppendStatus(_("\nRemoved, but the disk did not give back what the last pass wrote: its old data may "
                             "remain on the disk: \n") +
                           Quoted(path) + "\n");
        break;
    case Shredder::Outcome::Journaled:
        frame.AppendStatus(_("\nRemoved, but not destroyed: the journal keeps copies of the old data, which may remain "
                             "on the disk until reused: \n") +
                           Quoted(path) + "\n");
        break;
    case Shredder::Outcome::InUse:
        frame.AppendStatus(_("\nError - another program has the file open: \n") + Quoted(fullPath) + "\n");
        frame.AppendStatus(notShredded);
        if (result.overwritten)
            frame.AppendStatus(_("\nThe other program opened it during the passes: it keeps its name, but is "
                                 "already partly overwritten.\n"));
        break;
    case Shredder::Outcome::Stopped:
        frame.AppendStatus(notShredded);
        frame.AppendStatus(_("\nIt was stopped during a pass and may already be partly overwritten.\n"));
        break;
    case Shredder::Outcome::NotRemoved:
        frame.AppendStatus(notShredded);
        frame.AppendStatus(_("\nError - the overwritten file was renamed but not removed; it is left as: \n") +
                           Quoted(result.leftover) + "\n");
        break;
    case Shredder::Outcome::PassFailed:
        frame.AppendStatus(notShredded);
        if (!result.passFailure.empty())
            frame.AppendStatus(_("\nA pass failed: ") + result.passFailure +
                               (result.overwritten
                                    ? _(". The file keeps its name, but is already partly overwritten.\n")
                                    : _(".\n")));
        break;
    default:
        frame.AppendStatus(notShredded);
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
        cause = _(
            "\" is not a regular file (it is a folder, a pipe, a device or a socket): there is nothing to Shred.");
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
    case Shredder::Refusal::Replaced:
        cause = _("\" is no longer the file that was chosen: a link or another file was put in its place since. It "
                  "was left alone.");
        line = _("\nError - replaced since it was chosen (a link or another file is in its place), not shredded: "
                 "\n\"");
        break;
    default:
        wxMessageBox(_("Don't have 'write' access to Shred \"") + path +
                         _("\". Verify the file is available and you have 'write' permissions."),
                     _("File error..."), wxOK | wxICON_ERROR);
        frame.AppendStatus(_("\nError - don't have write access to overwrite (Shred) file: \n\"") + fullPath + "\"\n");
        if (result.refusal == Shredder::Refusal::FolderRefuses)
            frame.AppendStatus(_("\nError - the folder does not allow the file to be renamed and removed: \n") +
                               Quoted(result.refusingFolder) + "\n");
        return;
    }
    wxMessageBox(_("Can't Shred \"") + path + cause, _("File error..."), wxOK | wxICON_ERROR);
    frame.AppendStatus(line + fullPath + "\"\n");
}

// One box at the end of a run for the files removed but not shown to be
// destroyed: one per file would stop a long run again and again.
void ReportNotDestroyed(const wxArrayString& paths, const wxArrayString& journaled)
{
    if (paths.empty() && journaled.empty())
        return;
    wxString text;
    if (!paths.empty())
        text = (paths.size() == 1 ? _("This file was removed, not overwritten in place: its old data may remain on the "
                                      "disk until reused:\n\n")
                                  : _("These files were removed, not overwritten in place: their old data may remain "
                                      "on the disk until reused:\n\n")) +
               PathListForBox(paths);
    if (!journaled.empty())
        text += (text.empty() ? wxString() : wxString("\n\n")) +
                (journaled.size() == 1 ? _("This file was removed, but the journal keeps copies of its old data, which "
                                           "may remain on the disk until reused:\n\n")
                                       : _("These files were removed, but the journal keeps copies of their old data, "
                                           "which may remain on the disk until reused:\n\n")) +
                PathListForBox(journaled);
    wxMessageBox(text, _("Warning..."), wxOK | wxICON_EXCLAMATION);
}

// Shreds file number (from 1) of count; false when the user stopped the run.
// A file removed but not overwritten in place is added to notDestroyed.
bool ShredOne(DigestMain& frame, const ShredderSeams& seams, const wxString& path, int number, int count,
              wxArrayString& notDestroyed, wxArrayString& journaled)
{
    WindowState& state = frame.State();
    const wxString fullPath = wxFileName(path).GetFullPath();

    // Everything that can be foreseen is checked here, before any byte is
    // overwritten; the file then stays open, held against other programs,
    // until Finish.
    Shredder shredder(seams.drawName, seams.remove);
    // The record offered after the run holds what the file held: its digest
    // is taken while the first pass reads it anyway.
    shredder.DigestContentBefore();
    // Opening, checking and later renaming, removing and syncing run off the
    // window's thread: on a slow disk each may take seconds.
    bool accepted = false;
    // Only the very file the user chose: never one put in its place since.
    const FileIdentity chosen = state.IdentityWhenChosen(path);
    RunOffTheWindowThread([&] { accepted = shredder.Begin(path, chosen); });
    if (accepted || shredder.GetResult().outcome == Shredder::Outcome::InUse)
    {
        // A file another program has open gets its passes too, and every one fails.
        // The passes are read before every pass: Set passes stays live during a run.
        for (int pass = 0; pass < state.WipePasses() && !frame.CloseRequested() && !frame.StopRequested(); ++pass)
        {
            frame.BeginFileProgress(number, pass + 1, state.WipePasses());
            frame.RunWorker(path, 0, &shredder);
        }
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
    state.AddToShredRecord(ShredRecordLine(path, *result, state.WipePasses()));
    if (result->outcome == Shredder::Outcome::NotInPlace || result->outcome == Shredder::Outcome::NotReadBack)
        notDestroyed.Add(path);
    if (result->outcome == Shredder::Outcome::Journaled)
        journaled.Add(path);
    if (!frame.StopRequested())
        return true;
    frame.AppendStoppedLine(path, number, count);
    return false;
}

} // namespace

void DigestMain::ShredFiles()
{
    if (m_state.Files().empty())
    {
        wxMessageBox(_("No file(s) were selected"), _("Selection required..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }

    // Busy from here, the confirmation box included.
    BeginRun();

    m_state.KeepPassesInRange();
    const int answer = wxMessageBox(Confirmation(m_state.Files(), m_state.WipePasses()), _("Proceed?"),
                                    wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);

    if (answer == wxYES && !CloseRequested())
    {
        AppendProcessingLine();
        m_state.StartShredRecord();
        // A copy: the list must not change under the loop.
        const wxArrayString files = m_state.Files();
        const int count = static_cast<int>(files.size());
        m_progress->Begin(count, m_state.WipePasses());
        wxArrayString notDestroyed, journaled;
        const ShredderSeams seams{m_drawShredName, m_removeShredded};
        for (int i = 0; i < count && !CloseRequested(); ++i)
            if (!ShredOne(*this, seams, files[i], i + 1, count, notDestroyed, journaled))
                break;
        if (!CloseRequested())
            ReportNotDestroyed(notDestroyed, journaled);
        // Every file leaves the list, shredded or not.
        m_state.ClearChoice();
    }

    EndRun();
}
