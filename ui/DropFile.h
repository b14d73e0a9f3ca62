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

    // Accepts the existing readable files among filenames (newest first), skips
    // folders, warns about every other name; true when a file was accepted.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

    // True while accepted files wait for the Process command; never with an empty list.
    bool m_hasDrop;
    // The files the latest drop accepted, in reverse order of delivery.
    wxArrayString m_droppedFiles;
    // Where the listing goes. Not owned.
    wxTextCtrl* m_statusText;
};
