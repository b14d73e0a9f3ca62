// Files dropped on the status area: which are kept, which are warned about.
#include "ui/widgets/DropFile.h"

#include "ui/widgets/AcceptedFiles.h"
#include "ui/widgets/FileListing.h"
#include "ui/window/WindowState.h"

DropFile::DropFile(wxTextCtrl* statusText, WindowState& state) : m_statusText(statusText), m_state(state) {}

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
    m_state.StartDrop();

    if (filenames.empty())
        return false;

    for (const wxString& name : filenames)
    {
        if (AcceptOrWarn(name))
            m_state.AcceptDropped(name);
    }

    WriteFileListing(m_statusText, m_state.DroppedFiles());
    if (m_state.HasDrop() && m_accepted)
        m_accepted(m_state.DroppedFiles());
    return m_state.HasDrop();
}
