// Running a worker, what the worker asks of the window, and the texts of the
// reports that the worker and the Process command share: each written here only.
#include "ui/window/DigestMain.h"
#include "worker/PathKind.h"

#include "ui/widgets/BoxText.h"
#include "ui/window/CommandRow.h"
#include "ui/widgets/DigestResultBox.h"
#include "worker/HashThread.h"

#include <wx/filename.h>

RunMode DigestMain::CurrentMode() const
{
    // The toolbar's radio tools hold the mode; one of them is always on.
    for (const CommandRow& row : CommandRows())
        if (row.mode && m_toolBar->GetToolState(row.toolId))
            return *row.mode;
    return RunMode::HashOnly;
}

void DigestMain::StoreDigest(int index, const wxString& digest)
{
    m_state.StoreDigest(index, digest);
}

void DigestMain::ShowDigest(const wxString& algorithm, const wxString& path, const wxString& digest)
{
    m_state.SetLastDigest(digest);
    if (CloseRequested())
        return;
    // No status line for a digest shown in Hash Only mode; the caller copies
    // after the worker has ended.
    if (AskToCopyDigest(this, algorithm, PathForBox(path), digest))
        m_state.RequestCopy();
}

void DigestMain::ReportMissingFile(const wxString& path)
{
    if (!CloseRequested())
        wxMessageBox(_("File: \"") + path + _("\" doesn't exist!"), _("Error..."), wxOK | wxICON_ERROR);
    m_statusText->AppendText(_("\nFile: \"") + path + _("\" doesn't exist.\n"));
}

void DigestMain::ReportUnreadableFile(const wxString& path)
{
    if (!CloseRequested())
        wxMessageBox(_("Can't read file: \"") + path + _("\".Verify you have 'read' permissions for this file."),
                     _("File error..."), wxOK | wxICON_ERROR);
    m_statusText->AppendText(_("\nError - couldn't hash file: \n\"") + path + _("\" because it couldn't be read.\n"));
}

void DigestMain::ReportNotAFile(const wxString& path)
{
    if (!CloseRequested())
        wxMessageBox(_("\"") + path +
                         _("\" is not a regular file (it is a folder, a pipe or a device), so it can't be "
                           "hashed."),
                     _("Error..."), wxOK | wxICON_ERROR);
    m_statusText->AppendText(_("\nError - couldn't hash \"") + path + _("\" because it is not a regular file.\n"));
}

void DigestMain::ReportChangedFile(const wxString& path)
{
    if (!CloseRequested())
        wxMessageBox(_("File: \"") + path +
                         _("\" changed size while it was read, so no digest was made of it. Hash it "
                           "again once nothing writes to it."),
                     _("File error..."), wxOK | wxICON_ERROR);
    m_statusText->AppendText(_("\nError - couldn't hash file: \n\"") + path +
                             _("\" because it changed while it was read.\n"));
}

void DigestMain::ReportNoFile(const wxString& path)
{
    if (NamesSomethingElseThanAFile(path))
        ReportNotAFile(path);
    else
        ReportMissingFile(path);
}

bool DigestMain::RunWorker(const wxString& path, int index, Shredder* shredder)
{
    m_thread = new HashThread(this, path, index, shredder);
    if (m_thread->Create() != wxTHREAD_NO_ERROR)
    {
        wxMessageBox(_("Error: could not create thread.\n"), _("Error..."), wxOK | wxICON_ERROR);
        delete m_thread;
        m_thread = nullptr;
        return false;
    }
    m_thread->RunAndWait();
    // The detached worker has deleted itself by now.
    m_thread = nullptr;
    return true;
}
