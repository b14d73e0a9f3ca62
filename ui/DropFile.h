// The drop target on the status area: keeps the latest dropped files until the
// Process command takes them over.
#pragma once

#include <wx/dnd.h>
#include <wx/textctrl.h>

class DropFile : public wxFileDropTarget
{
public:
    explicit DropFile(wxTextCtrl* statusText);
    ~DropFile() override = default;

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

    bool m_hasDrop;
    wxArrayString m_droppedFiles;
    wxTextCtrl* m_statusText;
};
