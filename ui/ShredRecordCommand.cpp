// Save shred record: what the last Shred run did to each file, appended to a
// file the user keeps, one line of JSON per file.
#include "ui/DigestMain.h"

#include "ui/PathText.h"

#include <cerrno>
#include <fstream>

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

    errno = 0;
    std::ofstream record(PathOfText(path), std::ios::binary | std::ios::app);
    if (record)
        record.write(shredRecord.data(), static_cast<std::streamsize>(shredRecord.size()));
    if (record)
        record.flush();
    if (!record)
    {
        const int cause = errno;
        wxMessageBox(_("The shred record could not be written to \"") + path + "\"" +
                         (cause != 0 ? ": " + wxSysErrorMsgStr(cause) : wxString()) + ".",
                     _("File error..."), wxOK | wxICON_ERROR, this);
        return;
    }
    m_statusText->AppendText(_("\nShred record saved to: \"") + path + "\"\n");
}
