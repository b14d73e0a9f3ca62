// Files dropped on the status area: which are kept, which are warned about.
#include "ui/DropFile.h"
#include "worker/PathKind.h"

#include "ui/FileListing.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace {

// The name without trailing separators, but a root ("/", "C:\") keeps its own.
wxString WithoutTrailingSeparators(wxString name)
{
    while (name.length() > 1 && wxFileName::IsPathSeparator(name.Last()))
    {
        if (name.length() == 3 && name[1] == wxT(':'))
            break;
        name.RemoveLast();
    }
    return name;
}

// True for a regular file (or a link to one) that may be read. Nothing is opened
// before the file is known to be regular: opening a FIFO or a device could block
// the window indefinitely.
bool IsReadableFile(const wxString& name)
{
    if (!wxFileName::FileExists(name) || !wxFileName::IsFileReadable(name))
        return false;
#ifdef __WINDOWS__
    // Windows refuses to open a file that another program holds open exclusively,
    // and that is the "in use" case the warning is about.
    wxLogNull quiet;
    wxFile file;
    return file.Open(name, wxFile::read);
#else
    return true;
#endif
}

} // namespace

DropFile::DropFile(wxTextCtrl* statusText) : m_hasDrop(false), m_statusText(statusText) {}

wxDragResult DropFile::OnEnter(wxCoord x, wxCoord y, wxDragResult def)
{
    return Refused() ? wxDragNone : wxFileDropTarget::OnEnter(x, y, def);
}

wxDragResult DropFile::OnDragOver(wxCoord x, wxCoord y, wxDragResult def)
{
    return Refused() ? wxDragNone : wxFileDropTarget::OnDragOver(x, y, def);
}

bool DropFile::OnDrop(wxCoord x, wxCoord y)
{
    return !Refused() && wxFileDropTarget::OnDrop(x, y);
}

bool DropFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames)
{
    if (Refused())
        return false;

    // Every drop starts afresh, also one that accepts nothing.
    m_hasDrop = false;
    m_droppedFiles.Clear();

    if (filenames.empty())
        return false;

    for (const wxString& name : filenames)
    {
        if (wxDirExists(WithoutTrailingSeparators(name)))
            continue;

        if (IsReadableFile(name))
        {
            m_droppedFiles.Insert(name, 0);
            m_hasDrop = true;
            continue;
        }

        // No parent: the toolkit picks the application's top window itself.
        // A pipe, a device or a socket is not "in use": it is no file at all.
        if (NamesSomethingElseThanAFile(name))
            wxMessageBox(name + _("\nis not a regular file (it is a pipe, a device or a socket), so it can't be "
                                  "hashed.\n"),
                         _("Warning..."), wxOK | wxICON_EXCLAMATION);
        else
            wxMessageBox(name + _("\nis currently in use, you'll need to close the file before it will be hashed.\n"),
                         _("Warning..."), wxOK | wxICON_EXCLAMATION);
    }

    WriteFileListing(m_statusText, m_droppedFiles);
    if (m_hasDrop && m_accepted)
        m_accepted(m_droppedFiles);
    return m_hasDrop;
}
