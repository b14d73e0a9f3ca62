// Files dropped on the status area: which are kept, which are warned about.
#include "ui/DropFile.h"

#include "ui/AcceptedFiles.h"
#include "ui/FileListing.h"

// Screens files dragged onto the status area, then lists and announces the accepted ones. Each
// stage from entry to delivery asks Refused() again, so a refusal that begins mid-drag still takes
// effect.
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
    // Leaving before the reset keeps an earlier drop's list and flag intact.
    if (Refused())
        return false;

    // Every drop starts afresh, also one that accepts nothing.
    m_hasDrop = false;
    m_droppedFiles.Clear();

    if (filenames.empty())
        return false;

    for (const wxString& name : filenames)
    {
        if (AcceptOrWarn(name))
        {
            // Inserting at the front reverses delivery: a, b, c is stored as c, b, a.
            m_droppedFiles.Insert(name, 0);
            m_hasDrop = true;
        }
    }

    // Writes nothing when every name was turned down.
    WriteFileListing(m_statusText, m_droppedFiles);
    if (m_hasDrop && m_accepted)
        m_accepted(m_droppedFiles);
    return m_hasDrop;
}
