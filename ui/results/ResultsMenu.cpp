// The results window's menus: every command of its buttons, the sort by each
// column and closing, where a keyboard user finds them (F10 or Alt and the
// title's letter) with their shortcut keys beside them.
#include "ui/results/ResultsWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/menu.h>

namespace
{

// What a click on the button does, wherever the command comes from.
void Press(wxButton* button)
{
    if (!button->IsShown() || !button->IsEnabled())
        return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

} // namespace

void ResultsWindow::BuildMenuBar()
{
    wxMenu* file = new wxMenu;
    wxMenu* edit = new wxMenu;
    wxMenu* view = new wxMenu;

    // A menu item that stands for a button: usable when the button is.
    const auto buttonItem = [this](wxMenu* menu, const wxString& label, wxButton* button) {
        wxMenuItem* item = menu->Append(wxID_ANY, label);
        Bind(
            wxEVT_MENU, [button](wxCommandEvent&) { Press(button); }, item->GetId());
        Bind(
            wxEVT_UPDATE_UI,
            [button](wxUpdateUIEvent& event) { event.Enable(button->IsShown() && button->IsEnabled()); },
            item->GetId());
    };
    buttonItem(file, _("&Save Digests...") + "\tCtrl+S", m_save);
    buttonItem(file, _("Save &Manifest..."), m_saveManifest);
    buttonItem(file, _("&Update Manifest"), m_update);
    file->AppendSeparator();
    file->Append(wxID_CLOSE, _("&Close") + "\tCtrl+W");
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);

    const auto command = [this](wxMenu* menu, const wxString& label, std::function<void()> run) {
        wxMenuItem* item = menu->Append(wxID_ANY, label);
        Bind(
            wxEVT_MENU, [run](wxCommandEvent&) { run(); }, item->GetId());
    };
    command(edit, _("&Copy Row") + "\tCtrl+C", [this] { CopySelected(); });
    command(edit, _("Copy &All") + "\tCtrl+Shift+C", [this] { CopyAll(); });
    command(edit, _("&Select All") + "\tCtrl+A", [this] { m_list->SelectAll(); });

    wxMenuItem* problems = view->AppendCheckItem(wxID_ANY, _("&Problems only"));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { ShowProblemsOnly(event.IsChecked()); }, problems->GetId());
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(m_problemsOnly->IsChecked()); },
        problems->GetId());
    view->AppendSeparator();
    // Sorting by the column sorted reverses the order, as a click on its header does.
    command(view, _("Sort by &Name") + "\tCtrl+1", [this] { SortBy(kName); });
    command(view, _("Sort by A&lgorithm") + "\tCtrl+2", [this] { SortBy(kAlgorithm); });
    command(view, _("Sort by &Digest") + "\tCtrl+3", [this] { SortBy(kDigest); });
    command(view, _("Sort by &Result") + "\tCtrl+4", [this] { SortBy(kResult); });

    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    SetMenuBar(bar);
}
