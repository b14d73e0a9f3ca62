// Status lines about the chosen files: the listing that Open File and a drop
// both write, and the line that opens a run over them.
#include "ui/DigestMain.h"

#include "ui/FileListing.h"

void WriteFileListing(wxTextCtrl* statusText, const wxArrayString& paths)
{
    if (paths.empty())
        return;
    wxString text = wxString(wxT('_'), 80) + "\n\n";
    text += wxString::Format(_("%d file(s) selected...\n"), static_cast<int>(paths.size()));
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
    m_statusText->AppendText(_("\nThe file(s) are being processed...\nIf there are large filesizes please be patient.\n"));
}
