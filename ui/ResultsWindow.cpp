#include "ui/ResultsWindow.h"

#include "digest/FolderListing.h"
#include "digest/SumsFile.h"
#include "ui/AppClipboard.h"
#include "ui/PathText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>


// A virtual list: it asks for the text of the rows it draws, so 100,000 rows
// cost no more than the screenful shown.
class ResultsList : public wxListCtrl
{
public:
    explicit ResultsList(ResultsWindow* owner)
        : wxListCtrl(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
          m_owner(owner)
    {
    }

protected:
    wxString OnGetItemText(long item, long column) const override { return m_owner->CellText(item, column); }

private:
    // Not owned. The owner's destructor destroys this list before it lets go of the rows.
    ResultsWindow* m_owner;
};

ResultsWindow::ResultsWindow(wxWindow* parent, const wxString& title, const std::filesystem::path& folder,
                             AppClipboard& clipboard)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(760, 420)), m_folder(folder), m_clipboard(clipboard)
{
    wxPanel* panel = new wxPanel(this);
    m_summary = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    m_list = new ResultsList(this);
    m_list->Reparent(panel);
    m_list->AppendColumn(_("Name"), wxLIST_FORMAT_LEFT, 260);
    m_list->AppendColumn(_("Algorithm"), wxLIST_FORMAT_LEFT, 110);
    m_list->AppendColumn(_("Digest"), wxLIST_FORMAT_LEFT, 250);
    m_list->AppendColumn(_("Result"), wxLIST_FORMAT_LEFT, 90);
    m_problemsOnly = new wxCheckBox(panel, wxID_ANY, _("&Problems only"));
    wxButton* copyRow = new wxButton(panel, wxID_ANY, _("&Copy Row"));
    wxButton* copyAll = new wxButton(panel, wxID_ANY, _("Copy &All"));
    m_save = new wxButton(panel, wxID_ANY, _("&Save Digests..."));

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_problemsOnly, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    buttons->AddStretchSpacer();
    buttons->Add(copyRow, 0, wxLEFT, 5);
    buttons->Add(copyAll, 0, wxLEFT, 5);
    buttons->Add(m_save, 0, wxLEFT, 5);
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_summary, 0, wxEXPAND | wxALL, 6);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    panel->SetSizer(top);

    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortBy(static_cast<Column>(event.GetColumn())); });
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'C')
            CopySelected();
        else if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A')
            for (long i = 0; i < m_list->GetItemCount(); ++i)
                m_list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        else
            event.Skip();
    });
    m_problemsOnly->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { ShowProblemsOnly(event.IsChecked()); });
    copyRow->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopySelected(); });
    copyAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyAll(); });
    m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::filesystem::path path = m_chooseSaveFile();
        if (!path.empty())
            SaveDigests(path);
    });
    Bind(wxEVT_CLOSE_WINDOW, &ResultsWindow::OnClose, this);

    m_chooseSaveFile = [this] {
        wxFileDialog dialog(this, _("Save Digests"), PathText(m_folder), "SHA256SUMS",
                            wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return std::filesystem::path();
        return PathOfText(dialog.GetPath());
    };
    RowsAdded();
}

void ResultsWindow::OnClose(wxCloseEvent& event)
{
    // The run writes into these rows: it stops first, and the window stays
    // until it has.
    if (m_running && event.CanVeto())
    {
        event.Veto();
        if (m_stop)
            m_stop();
        return;
    }
    Destroy();
}

void ResultsWindow::SetRunning(bool running, std::function<void()> stop)
{
    m_running = running;
    m_stop = std::move(stop);
    m_save->Enable(!running);
    RowsAdded();
}

bool ResultsWindow::Shows(std::size_t row) const
{
    return !m_problemsOnly->IsChecked() || IsProblem(m_rows.Result(row));
}

void ResultsWindow::RowsAdded()
{
    if (m_sortColumn >= 0 && m_seen < m_rows.Size())
    {
        // New rows land in their sorted places.
        Rebuild();
    }
    else
    {
        for (; m_seen < m_rows.Size(); ++m_seen)
            if (Shows(m_seen))
                m_view.push_back(static_cast<std::uint32_t>(m_seen));
        m_list->SetItemCount(static_cast<long>(m_view.size()));
        m_list->Refresh();
    }
    m_summary->SetLabel(Summary());
}

void ResultsWindow::Rebuild()
{
    m_view.clear();
    for (std::size_t i = 0; i < m_rows.Size(); ++i)
        if (Shows(i))
            m_view.push_back(static_cast<std::uint32_t>(i));
    m_seen = m_rows.Size();
    if (m_sortColumn >= 0)
    {
        // Keys compared in place: a sort of 100,000 rows allocates nothing.
        const auto less = [this](std::uint32_t a, std::uint32_t b) {
            switch (m_sortColumn)
            {
            case kName:
                return m_rows.Name(a) < m_rows.Name(b);
            case kAlgorithm:
            {
                const DigestAlgorithm* x = m_rows.Algorithm(a);
                const DigestAlgorithm* y = m_rows.Algorithm(b);
                return y && (!x || std::strcmp(x->name, y->name) < 0);
            }
            case kDigest:
                return m_rows.Text(a) < m_rows.Text(b);
            default:
                return m_rows.Result(a) < m_rows.Result(b);
            }
        };
        // Stable: rows equal in the column keep their listing order.
        std::stable_sort(m_view.begin(), m_view.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return m_sortDown ? less(b, a) : less(a, b); });
    }
    m_list->SetItemCount(static_cast<long>(m_view.size()));
    m_list->Refresh();
}

void ResultsWindow::SortBy(Column column)
{
    // A repeated click on one column turns the order round, and another column starts ascending:
    // three clicks on Name give up, down, up. This has to be worked out before m_sortColumn is
    // overwritten.
    m_sortDown = m_sortColumn == column && !m_sortDown;
    m_sortColumn = column;
    Rebuild();
}

void ResultsWindow::ShowProblemsOnly(bool only)
{
    // SetValue raises no checkbox event, so the view is rebuilt explicitly, and a call from the
    // box's own handler does not come round again.
    m_problemsOnly->SetValue(only);
    Rebuild();
}

wxString ResultsWindow::Summary() const
{
    const RowResult order[] = {RowResult::Ok,      RowResult::Failed,    RowResult::Missing,  RowResult::Unreadable,
                               RowResult::Stopped, RowResult::Malformed, RowResult::NotListed};
    wxString text;
    for (const RowResult result : order)
        if (const std::size_t count = m_rows.Count(result))
            text += (text.empty() ? "" : ", ") + wxString::Format("%zu ", count) + ResultText(result);
    if (text.empty())
        text = m_running ? _("Working...") : _("No files.");
    else if (m_running)
        text += _(" so far...");
    return text;
}

wxString ResultsWindow::CellText(long place, long column) const
{
    if (place < 0 || place >= ShownCount())
        return wxString();
    const std::size_t row = ShownRow(place);
    switch (column)
    {
    case kName:
        return ListedNameText(m_rows.Name(row));
    case kAlgorithm:
        if (!m_rows.Algorithm(row))
            return wxString();
        // Only the digest's length named it: say that it is a guess.
        return wxGetTranslation(m_rows.Algorithm(row)->name) + (m_rows.ByLength(row) ? _(" (by length)") : "");
    case kDigest:
        return wxString::FromUTF8(m_rows.Text(row).data(), m_rows.Text(row).size());
    case kResult:
        return ResultText(m_rows.Result(row));
    }
    return wxString();
}

wxString ResultsWindow::RowLine(std::size_t row) const
{
    const DigestAlgorithm* algorithm = m_rows.Algorithm(row);
    return ListedNameText(m_rows.Name(row)) + "\t" + (algorithm ? wxGetTranslation(algorithm->name) : wxString()) + "\t" +
           wxString::FromUTF8(m_rows.Text(row).data(), m_rows.Text(row).size()) + "\t" +
           ResultText(m_rows.Result(row)) + "\n";
}

void ResultsWindow::PutOnClipboard(const wxString& text)
{
    // With no text, or a clipboard that does not open, nothing is put there.
    if (text.empty() || !m_clipboard.Open())
        return;
    m_clipboard.SetData(new wxTextDataObject(text));
    m_clipboard.Close();
}

void ResultsWindow::CopySelected()
{
    wxString text;
    for (long place = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); place != -1;
         place = m_list->GetNextItem(place, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        text += RowLine(ShownRow(place));
    PutOnClipboard(text);
}

void ResultsWindow::CopyAll()
{
    wxString text;
    for (long place = 0; place < ShownCount(); ++place)
        text += RowLine(ShownRow(place));
    PutOnClipboard(text);
}

bool ResultsWindow::SaveDigests(const std::filesystem::path& path)
{
    // Rows in listing order, each named from the saved file's folder; tags
    // only where one file would hold several algorithms.
    std::set<const DigestAlgorithm*> algorithms;
    for (std::size_t i = 0; i < m_rows.Size(); ++i)
        if (m_rows.HasDigest(i))
            algorithms.insert(m_rows.Algorithm(i));
    const bool tagged = algorithms.size() > 1;
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    std::string text;
    for (std::size_t i = 0; i < m_rows.Size(); ++i)
    {
        if (!m_rows.HasDigest(i) || !m_rows.Algorithm(i))
            continue;
        const std::filesystem::path file = m_folder / PathOfListedName(std::string(m_rows.Name(i)));
        std::filesystem::path name = file.lexically_relative(folder);
        if (name.empty())
            name = file;
        text += SumsLineText(*m_rows.Algorithm(i), std::string(m_rows.Text(i)), ListedNameOfPath(name), tagged);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
    {
        wxMessageBox(_("The digests could not be saved in:\n") + PathText(path), _("Error..."),
                     wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

wxListCtrl* ResultsWindow::List() const
{
    return m_list;
}
