// Save shred record: what the last Shred run did to each file, appended to a
// file the user keeps, one line of JSON per file.
#include "ui/window/DigestMain.h"

#include "digest/PathText.h"
#include "digest/SafeSave.h"
#include "worker/OffTheWindowThread.h"

void DigestMain::OnSaveShredRecord(wxCommandEvent&)
{
    const std::string& shredRecord = m_state.ShredRecord();
    if (shredRecord.empty())
    {
        wxMessageBox(_("There is no shred record to save: it is made by a Shred run, and kept until the next one."),
                     _("Warning..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // No overwrite question: a record is a log, and lines are added at its end.
    wxFileDialog dialog(this, _("Save shred record"), wxEmptyString, "shred-record.jsonl",
                        wxFileSelectorDefaultWildcardStr, wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();

    // Old lines and new go to a new file that replaces the old one whole: a
    // full disk leaves the record as it was. The disk is waited for off the
    // window's thread, in the busy state, unless a run already holds it.
    const std::string added = shredRecord;
    SaveOutcome outcome;
    const bool ownRun = !m_state.RunInProgress();
    if (ownRun)
    {
        BeginRun();
        RunOffTheWindowThread([&] { outcome = SaveAppended(PathOfText(path), added); });
    }
    else
        outcome = SaveAppended(PathOfText(path), added);
    if (!outcome.saved)
        wxMessageBox(_("The shred record could not be written to \"") + path + "\"" +
                         (!outcome.reason.empty() ? ": " + outcome.reason : wxString()) + ".",
                     _("File error..."), wxOK | wxICON_ERROR, this);
    else
        m_statusText->AppendText(_("\nShred record saved to: \"") + path + "\"\n");
    // May close the window: the last step.
    if (ownRun)
        EndRun();
}
