// Status lines about the chosen files: the listing that Open File and a drop
// both write, and the lines that open and stop a run over them.
#include "ui/window/DigestMain.h"

#include "ui/widgets/FileListing.h"

void WriteFileListing(wxTextCtrl* statusText, const wxArrayString& paths)
{
    if (paths.empty())
        return;
    wxString text = wxString(wxT('_'), 80) + "\n\n";
    text += wxString::Format(wxPLURAL("%d file(s) selected...\n", "%d file(s) selected...\n", paths.size()),
                             static_cast<int>(paths.size()));
    for (const wxString& path : paths)
        text += _("File: '") + path + "'\n";
    statusText->AppendText(text);
}

void DigestMain::ListFiles(const wxArrayString& paths)
{
    WriteFileListing(m_statusText, paths);
}

void DigestMain::AppendProcessingLine()
{
    m_statusText->AppendText(
        _("\nThe file(s) are being processed...\nIf there are large filesizes please be patient.\n"));
}

void DigestMain::AppendStoppedLine(const wxString& path, int number, int count)
{
    m_statusText->AppendText(wxString::Format(_("\nStopped by the user during file %d of %d: \""), number, count) +
                             path + _("\". It and the files after it were not processed.\n"));
}
