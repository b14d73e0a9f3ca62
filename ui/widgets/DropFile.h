// The drop target on the status area: lists the files a drop accepts and keeps
// them in the window's state until the Process command takes them over.
#pragma once

#include <wx/dnd.h>
#include <wx/textctrl.h>

#include <functional>

class WindowState;

class DropFile : public wxFileDropTarget
{
public:
    DropFile(wxTextCtrl* statusText, WindowState& state);
    ~DropFile() override = default;

    // Accepts the existing readable files among filenames (newest first), skips
    // folders, warns about every other name; true when a file was accepted.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

    // While refused() is true (a run is in progress) drops are turned away at
    // the door: the pointer shows that nothing can be dropped, and nothing
    // changes. The run's commands that change the choice are greyed out then.
    void RefuseWhile(std::function<bool()> refused) { m_refused = std::move(refused); }
    // Called with the files a drop accepted, after they are listed.
    void WhenAccepted(std::function<void(const wxArrayString&)> accepted) { m_accepted = std::move(accepted); }
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDrop(wxCoord x, wxCoord y) override;

private:
    // Where the listing goes. Not owned.
    wxTextCtrl* m_statusText;
    WindowState& m_state;
    bool Refused() const { return m_refused && m_refused(); }
    std::function<bool()> m_refused;
    std::function<void(const wxArrayString&)> m_accepted;
};
