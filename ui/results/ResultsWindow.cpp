#include "ui/results/ResultsWindow.h"

#include "digest/FolderListing.h"
#include "digest/Manifest.h"
#include "digest/Memory.h"
#include "digest/PathText.h"
#include "digest/SafeSave.h"
#include "digest/SignedList.h"
#include "digest/SumsFile.h"
#include "ui/widgets/AccessibleName.h"
#include "ui/widgets/AppClipboard.h"
#include "ui/results/SignatureWords.h"
#include "worker/OffTheWindowThread.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/dataview.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <numeric>
#include <set>

// A virtual list: the native list asks for the cells it draws, so 100,000
// rows cost no more than the screenful shown, and a screen reader reads each
// row and cell through it. Row i of the model is place i of the window's order.
class ResultsModel : public wxDataViewVirtualListModel
{
public:
    explicit ResultsModel(const ResultsWindow* owner) : m_owner(owner)
    {
        for (const StatusTone tone : {StatusTone::Quiet, StatusTone::Notice, StatusTone::Error})
            m_icons[static_cast<int>(tone)] = ToneIcon(tone);
    }
    // The tones' colours on the list's background, readable there.
    void SetBackground(const wxColour& background)
    {
        for (const StatusTone tone : {StatusTone::Quiet, StatusTone::Notice, StatusTone::Error})
            m_colours[static_cast<int>(tone)] = ToneColour(tone, background);
    }
    wxColour Colour(StatusTone tone) const { return m_colours[static_cast<int>(tone)]; }

    unsigned GetColumnCount() const override { return 4; }
    wxString GetColumnType(unsigned column) const override
    {
        return column == ResultsWindow::kResult ? "wxDataViewIconText" : "string";
    }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override
    {
        const wxString text = m_owner->CellText(row, column);
        if (column != ResultsWindow::kResult)
        {
            value = text;
            return;
        }
        const int tone = static_cast<int>(m_owner->ShownTone(row));
        value << wxDataViewIconText(text, m_icons[tone]);
    }
    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override
    {
        // A selected row's text takes the selection's colour, which the
        // tones are not made to read on.
        if (column != ResultsWindow::kResult || static_cast<long>(row) >= m_owner->ShownCount() ||
            m_owner->List()->IsSelected(GetItem(row)))
            return false;
        attr.SetColour(Colour(m_owner->ShownTone(row)));
        return true;
    }
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    const ResultsWindow* m_owner;
    wxBitmapBundle m_icons[3];
    wxColour m_colours[3];
};

ResultsWindow::ResultsWindow(wxWindow* parent, const wxString& title, const std::filesystem::path& folder,
                             AppClipboard& clipboard)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(760, 420)), m_folder(folder), m_clipboard(clipboard)
{
    wxPanel* panel = new wxPanel(this);
    m_summary = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    m_signature = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    m_signature->Hide();
    m_note = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    m_note->SetName(_("Note"));
    m_note->Hide();
    m_list = new wxDataViewCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE | wxDV_ROW_LINES);
    m_model = new ResultsModel(this);
    m_model->SetBackground(m_list->GetBackgroundColour());
    m_list->AssociateModel(m_model);
    m_model->DecRef(); // the list holds it
    // Widths in the font's units, so that they hold at every scale.
    const int unit = m_list->GetCharWidth();
    const struct
    {
        wxString title;
        int width;
    } columns[] = {{_("Name"), 32}, {_("Algorithm"), 14}, {_("Digest"), 31}, {_("Result"), 14}};
    for (unsigned column = 0; column < std::size(columns); ++column)
    {
        wxDataViewRenderer* renderer = column == kResult
                                           ? static_cast<wxDataViewRenderer*>(new wxDataViewIconTextRenderer())
                                           : new wxDataViewTextRenderer();
        // Sortable for the header's look and its click; the window keeps the
        // order itself (see SortBy), the list never reorders.
        m_list->AppendColumn(new wxDataViewColumn(columns[column].title, renderer, column, columns[column].width * unit,
                                                  wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE));
    }
    SetAccessibleName(m_list, _("Results"));
    m_problemsOnly = new wxCheckBox(panel, wxID_ANY, _("&Problems only"));
    wxButton* copyRow = new wxButton(panel, wxID_ANY, _("&Copy Row"));
    wxButton* copyAll = new wxButton(panel, wxID_ANY, _("Copy &All"));
    m_save = new wxButton(panel, wxID_ANY, _("&Save Digests..."));
    m_update = new wxButton(panel, wxID_ANY, _("&Update Manifest"));
    m_update->Hide();
    m_saveManifest = new wxButton(panel, wxID_ANY, _("Save &Manifest..."));
    m_saveManifest->Hide();
    m_saveReport = new wxButton(panel, wxID_ANY, _("Save &Report..."));

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_problemsOnly, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    buttons->AddStretchSpacer();
    buttons->Add(copyRow, 0, wxLEFT, 5);
    buttons->Add(copyAll, 0, wxLEFT, 5);
    buttons->Add(m_save, 0, wxLEFT, 5);
    buttons->Add(m_saveReport, 0, wxLEFT, 5);
    buttons->Add(m_update, 0, wxLEFT, 5);
    buttons->Add(m_saveManifest, 0, wxLEFT, 5);
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_summary, 0, wxEXPAND | wxALL, 6);
    top->Add(m_signature, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    top->Add(m_note, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    panel->SetSizer(top);

    // A column's title clicked or pressed from the keyboard comes as the
    // list's own sort (after the click itself, which is not taken too): the
    // window sorts instead, the list never reorders.
    m_list->Bind(wxEVT_DATAVIEW_COLUMN_SORTED, [this](wxDataViewEvent& event) {
        const int column = event.GetColumn();
        if (!m_showingSort && column >= 0)
            SortBy(static_cast<Column>(column));
    });
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'C')
            CopySelected();
        else if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A')
            m_list->SelectAll(); // every row at once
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
    m_saveReport->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::filesystem::path path = m_chooseReportFile();
        if (!path.empty())
            SaveReport(path);
    });
    m_update->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UpdateManifest(); });
    m_saveManifest->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveManifest(); });
    Bind(wxEVT_CLOSE_WINDOW, &ResultsWindow::OnClose, this);
    // Escape closes this window as its close box does (its own run stops
    // first); the main window's run is no business of it.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            Close();
        else
            event.Skip();
    });

    m_chooseSaveFile = [this] {
        wxFileDialog dialog(this, _("Save Digests"), PathText(m_folder), "SHA256SUMS", wxFileSelectorDefaultWildcardStr,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return std::filesystem::path();
        return PathOfText(dialog.GetPath());
    };
    m_chooseReportFile = [this] { return AskReportFile(); };
    m_chooseManifestFile = [this] {
        wxFileDialog dialog(this, _("Save Manifest"), PathText(m_folder), m_manifestName,
                            wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return std::filesystem::path();
        return PathOfText(dialog.GetPath());
    };
    BuildMenuBar();
    RowsAdded();
    // The rows are what the window is for: the keys move through them at once.
    m_list->SetFocus();
}

ResultsWindow::~ResultsWindow()
{
    // The list asks for rows while it lives: it goes first.
    DestroyChildren();
    m_rows.reset();
    m_view = std::vector<std::uint32_t>();
    ReturnFreedMemory();
}

void ResultsWindow::OnClose(wxCloseEvent& event)
{
    // A save or copy under way ends first; then the window closes.
    if (m_busy && event.CanVeto())
    {
        event.Veto();
        m_closeWhenDone = true;
        return;
    }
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
    EnableButtons();
    RowsAdded();
}

void ResultsWindow::EnableButtons()
{
    const bool idle = !m_running && !m_busy;
    m_save->Enable(idle);
    m_saveReport->Enable(idle);
    m_update->Enable(idle && m_auditFinished);
    m_saveManifest->Enable(idle);
}

bool ResultsWindow::Shows(std::size_t row) const
{
    return !m_problemsOnly->IsChecked() || IsProblem(m_rows->Result(row));
}

void ResultsWindow::RowsAdded()
{
    if (m_sortColumn >= 0 && m_seen < m_rows->Size())
    {
        // New rows land in their sorted places.
        Rebuild();
    }
    else
    {
        if (m_inOrder)
            m_seen = m_rows->Size();
        for (; m_seen < m_rows->Size(); ++m_seen)
            if (Shows(m_seen))
                m_view.push_back(static_cast<std::uint32_t>(m_seen));
        TellListOfNewRows();
    }
    m_summary->SetLabel(Summary());
}

void ResultsWindow::TellListOfNewRows()
{
    m_tellingLater = false;
    const std::size_t shown = ShownCount();
    std::size_t told = m_model->GetCount();
    if (told >= shown)
        return;
    // The list is told of each row appended, which keeps its selection,
    // but costs it a few times what reading the whole count anew does: a
    // batch large beside what is shown is handed over whole, where no
    // selection is lost by it. During a run only while the rows told before
    // are few beside the new ones (each count anew tells them again), and
    // while it takes no longer than a slice: appends can wait, a new count
    // cannot be cut.
    const bool fewTold = told * 4 < shown - told;
    if ((shown - told) * 4 > shown && (!m_running || (fewTold && shown <= kCountAnewWhileRunning)) &&
        m_list->GetSelectedItemsCount() == 0)
    {
        ShowCountAnew();
        return;
    }
    // Each row told costs the native list (and what a screen reader hears of
    // it) a microsecond or so: during a run a large batch is told in slices,
    // the window answering between them; at the end, the rest at once.
    const auto deadline = std::chrono::steady_clock::now() + kTellingSlice;
    for (; told < shown; ++told)
    {
        m_model->RowAppended();
        if (m_running && told % 256 == 255 && std::chrono::steady_clock::now() > deadline)
        {
            m_tellingLater = true;
            CallAfter([this] {
                if (m_tellingLater)
                    TellListOfNewRows();
            });
            return;
        }
    }
}

void ResultsWindow::ShowCountAnew()
{
    // The row at the top stays at the top.
    const wxDataViewItem top = m_list->GetTopItem();
    const unsigned topRow = top.IsOk() ? m_model->GetRow(top) : 0;
    const unsigned shown = static_cast<unsigned>(ShownCount());
    m_model->Reset(shown);
    if (topRow > 0 && topRow < shown)
    {
        // Brought into view from below, it would end at the bottom: the page under it first.
        const unsigned page = static_cast<unsigned>(std::max(1, m_list->GetCountPerPage()));
        m_list->EnsureVisible(m_model->GetItem(std::min<unsigned>(topRow + page - 1, shown - 1)));
        m_list->EnsureVisible(m_model->GetItem(topRow));
    }
}

namespace
{

// Rows equal in the column keep their listing order, in either direction.
// Keys are compared in place: nothing is allocated but the sort's buffer.
template <class Less> void SortStable(std::vector<std::uint32_t>& view, bool down, Less less)
{
    if (down)
        std::stable_sort(view.begin(), view.end(), [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
    else
        std::stable_sort(view.begin(), view.end(), less);
}

// The same order for a column of a few values (the result, the algorithm):
// each row put in its value's place in one pass, no comparison.
template <class RankOf> void SortByRank(std::vector<std::uint32_t>& view, bool down, std::size_t ranks, RankOf rankOf)
{
    const auto place = [&](std::uint32_t row) { return down ? ranks - 1 - rankOf(row) : rankOf(row); };
    std::vector<std::size_t> start(ranks + 1, 0);
    for (const std::uint32_t row : view)
        ++start[place(row) + 1];
    for (std::size_t r = 1; r <= ranks; ++r)
        start[r] += start[r - 1];
    std::vector<std::uint32_t> sorted(view.size());
    for (const std::uint32_t row : view)
        sorted[start[place(row)]++] = row;
    view.swap(sorted);
}

} // namespace

void ResultsWindow::Rebuild()
{
    m_view.clear();
    m_inOrder = m_sortColumn < 0 && !m_problemsOnly->IsChecked();
    if (m_inOrder)
        m_view.shrink_to_fit();
    else
        for (std::size_t i = 0; i < m_rows->Size(); ++i)
            if (Shows(i))
                m_view.push_back(static_cast<std::uint32_t>(i));
    m_seen = m_rows->Size();
    if (m_sortColumn >= 0)
    {
        const ResultRows& rows = *m_rows;
        switch (m_sortColumn)
        {
        case kName:
            SortStable(m_view, m_sortDown,
                       [&](std::uint32_t a, std::uint32_t b) { return rows.Name(a) < rows.Name(b); });
            break;
        case kAlgorithm:
        {
            // By name, rows without one first.
            const auto catalogue = DigestCatalogue();
            std::vector<std::size_t> byName(catalogue.size());
            std::iota(byName.begin(), byName.end(), 0);
            std::sort(byName.begin(), byName.end(), [&](std::size_t x, std::size_t y) {
                return std::strcmp(catalogue[x].name, catalogue[y].name) < 0;
            });
            std::vector<std::size_t> rank(catalogue.size());
            for (std::size_t i = 0; i < byName.size(); ++i)
                rank[byName[i]] = i + 1;
            SortByRank(m_view, m_sortDown, catalogue.size() + 1, [&](std::uint32_t row) {
                const DigestAlgorithm* algorithm = rows.Algorithm(row);
                return algorithm ? rank[static_cast<std::size_t>(algorithm - catalogue.data())] : 0;
            });
            break;
        }
        case kDigest:
        {
            // A MOVED row's digest column reads "from" and a name: sorted as read.
            const std::string movedPrefix = _("from ").utf8_string();
            SortStable(m_view, m_sortDown,
                       [&](std::uint32_t a, std::uint32_t b) { return rows.TextLess(a, b, movedPrefix); });
            break;
        }
        default:
            SortByRank(m_view, m_sortDown, kRowResults,
                       [&](std::uint32_t row) { return static_cast<std::size_t>(rows.Result(row)); });
        }
    }
    const unsigned shown = static_cast<unsigned>(ShownCount());
    if (m_model->GetCount() == shown)
    {
        // The same count in another order: nothing of the list's structure
        // changes, so it is not rebuilt (that costs a large list several
        // times the sort). It draws the new order; the rows on screen, those
        // a screen reader holds, are told their cells changed.
        const wxDataViewItem top = m_list->GetTopItem();
        const unsigned first = top.IsOk() ? m_model->GetRow(top) : 0;
        const unsigned page = static_cast<unsigned>(std::max(1, m_list->GetCountPerPage()));
        for (unsigned row = first; row < shown && row <= first + page; ++row)
            m_model->RowChanged(row);
        m_list->Refresh();
    }
    else
        m_model->Reset(shown);
    ShowSortOrder();
}

void ResultsWindow::ShowSortOrder()
{
    // Setting a column's order lets the list announce a sort of its own: not
    // taken for a request.
    m_showingSort = true;
    for (unsigned i = 0; i < m_list->GetColumnCount(); ++i)
    {
        wxDataViewColumn* column = m_list->GetColumn(i);
        if (static_cast<int>(i) == m_sortColumn)
            column->SetSortOrder(!m_sortDown);
        else if (column->IsSortKey())
            column->UnsetAsSortKey();
    }
    m_showingSort = false;
}

void ResultsWindow::SortBy(Column column)
{
    m_sortDown = m_sortColumn == column && !m_sortDown;
    m_sortColumn = column;
    Rebuild();
}

void ResultsWindow::ShowProblemsOnly(bool only)
{
    m_problemsOnly->SetValue(only);
    Rebuild();
}

void ResultsWindow::SetSignature(const SignedList& list)
{
    if (!list.signatureFound)
        return;
    const wxString text = SignedListVerdicts(list);
    m_signatureHeadline = SignedListHeadline(list);
    m_signature->SetLabel(VisibleControls(text));
    m_signature->SetName(_("Signature"));
    if (list.Distrusted())
        m_signature->SetForegroundColour(ToneColour(StatusTone::Error,
                                                    m_signature->GetParent()->GetBackgroundColour()));
    m_signature->Show();
    m_signature->GetParent()->Layout();
    m_summary->SetLabel(Summary());
}

void ResultsWindow::ShowNote(const wxString& text)
{
    m_note->SetLabel(text);
    m_note->Show(!text.empty());
    m_note->GetParent()->Layout();
}

wxString ResultsWindow::NoteText() const
{
    return m_note->IsShown() ? m_note->GetLabel() : wxString();
}

void ResultsWindow::SetAudit(std::shared_ptr<const ManifestAudit> audit, const std::filesystem::path& manifest)
{
    m_audit = std::move(audit);
    m_manifest = manifest;
    m_update->Show();
    m_update->GetParent()->Layout();
    EnableButtons();
    RowsAdded();
}

void ResultsWindow::AuditEnded(const wxString& summary, bool finished)
{
    m_auditSummary = summary;
    m_auditFinished = finished;
    EnableButtons();
    m_summary->SetLabel(Summary());
}

void ResultsWindow::OfferManifest(std::function<void(ResultsWindow&, const std::filesystem::path&)> save,
                                  const wxString& defaultName)
{
    m_saveFolderManifest = std::move(save);
    m_manifestName = defaultName;
    m_saveManifest->Show();
    m_saveManifest->GetParent()->Layout();
    EnableButtons();
}

void ResultsWindow::SaveManifest()
{
    if (m_running || m_busy || !m_saveFolderManifest)
        return;
    // A manifest says the folder is as listed: one with a file not read OK
    // (or not reached) would vouch for what nobody read.
    if (m_rows->Size() == 0 || m_rows->Count(RowResult::Ok) != m_rows->Size())
    {
        wxMessageBox(m_rows->Size() == 0 ? _("The folder holds no file to list in a manifest.")
                                         : _("A manifest is saved only for a folder whose every file was read OK."),
                     _("Save Manifest..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    const std::filesystem::path path = m_chooseManifestFile();
    if (!path.empty())
        m_saveFolderManifest(*this, std::filesystem::absolute(path).lexically_normal());
}

bool ResultsWindow::UpdateManifest()
{
    if (m_busy || m_running || !m_audit || !m_auditFinished)
        return false;
    m_busy = true;
    EnableButtons();
    const std::shared_ptr<const ManifestAudit> audit = m_audit;
    const std::filesystem::path path = m_manifest;
    SaveOutcome outcome;
    // As for Save Digests: nothing of the window is touched off its thread.
    wxWeakRef<ResultsWindow> alive(this);
    RunOffTheWindowThread([&] { outcome = SaveWhole(path, audit->UpdatedText({})); });
    if (!alive)
        return outcome.saved;
    FinishBusy([&] {
        if (!outcome.saved)
        {
            wxMessageBox(_("The manifest could not be updated:\n") + PathText(path) +
                             (outcome.reason.empty() ? wxString() : "\n\n" + outcome.reason),
                         _("Error..."), wxOK | wxICON_ERROR, this);
            return;
        }
        wxString text = _("The manifest was updated.");
        // Damage is never taken in unasked: the user looks first.
        if (const std::size_t kept = audit->Count(AuditStatus::Corrupt))
            text += "\n\n" + wxString::Format(wxPLURAL("%zu CORRUPT file kept its old entry. Once you know its "
                                                       "content is right, the command line's --accept NAME "
                                                       "takes it in.",
                                                       "%zu CORRUPT files kept their old entries. Once you know "
                                                       "their content is right, the command line's --accept NAME "
                                                       "takes each in.",
                                                       kept),
                                              kept);
        wxMessageBox(text, _("Update Manifest..."), wxOK | wxICON_INFORMATION, this);
    });
    return outcome.saved;
}

wxString ResultsWindow::SignatureText() const
{
    return m_signature->IsShown() ? m_signature->GetLabel() : wxString();
}

wxString ResultsWindow::Summary() const
{
    if (m_audit)
    {
        // The engine's own line, as the command line prints it.
        if (!m_auditSummary.empty())
            return m_auditSummary;
        const wxString counts = AuditSummaryText(*m_audit);
        if (counts.empty())
            return m_running ? _("Working...") : _("No files.");
        return m_running ? counts + _(" so far...") : counts;
    }
    wxString text;
    for (const RowResult result : kWorstFirst)
        if (const std::size_t count = m_rows->Count(result))
            text += (text.empty() ? "" : ", ") + CountText(result, count);
    if (text.empty())
        text = m_running ? _("Working...") : _("No files.");
    else if (m_running)
        text += _(" so far...");
    return m_signatureHeadline.empty() ? text : m_signatureHeadline + " " + text;
}

wxString ResultsWindow::CellText(long place, long column) const
{
    if (place < 0 || place >= ShownCount())
        return wxString();
    const std::size_t row = ShownRow(place);
    switch (column)
    {
    case kName:
        return VisibleControls(ListedNameText(m_rows->Name(row)));
    case kAlgorithm:
        if (!m_rows->Algorithm(row))
            return wxString();
        // Only the digest's length named it: say that it is a guess.
        return wxGetTranslation(m_rows->Algorithm(row)->name) + (m_rows->ByLength(row) ? _(" (by length)") : "");
    case kDigest:
        return DigestColumnText(*m_rows, row);
    case kResult:
        return m_audit ? AuditResultText(m_rows->Result(row)) : ResultText(m_rows->Result(row));
    }
    return wxString();
}

wxString ResultsWindow::DigestColumnText(const ResultRows& rows, std::size_t row)
{
    const RowResult result = rows.Result(row);
    // A MOVED row keeps the name it came from; the list says where from.
    const std::string text = result == RowResult::Moved ? _("from ").utf8_string() + rows.Text(row) : rows.Text(row);
    const wxString shown = wxString::FromUTF8(text.data(), text.size());
    // Why a file was not read: the engine's words are kept in English, as
    // reports write them, and shown in the user's language.
    if (result == RowResult::Unreadable || result == RowResult::Malformed)
        return wxGetTranslation(shown);
    return shown;
}

wxString ResultsWindow::RowLine(const ResultRows& rows, std::size_t row, bool auditWords)
{
    const DigestAlgorithm* algorithm = rows.Algorithm(row);
    return ListedNameText(rows.Name(row)) + "\t" + (algorithm ? wxGetTranslation(algorithm->name) : wxString()) + "\t" +
           DigestColumnText(rows, row) + "\t" +
           (auditWords ? AuditResultText(rows.Result(row)) : ResultText(rows.Result(row))) + "\n";
}

void ResultsWindow::PutOnClipboard(const wxString& text)
{
    if (text.empty() || !m_clipboard.Open())
        return;
    m_clipboard.SetData(new wxTextDataObject(text));
    m_clipboard.Close();
}

void ResultsWindow::CopySelected()
{
    std::vector<std::uint32_t> places;
    if (m_list->GetSelectedItemsCount() == ShownCount())
    {
        // All of them (Ctrl+A): no walk over a million selections.
        places.resize(static_cast<std::size_t>(ShownCount()));
        std::iota(places.begin(), places.end(), 0u);
    }
    else
    {
        wxDataViewItemArray selected;
        m_list->GetSelections(selected);
        for (const wxDataViewItem& item : selected)
            places.push_back(m_model->GetRow(item));
        // In the order shown, whatever order the selection was made in.
        std::sort(places.begin(), places.end());
    }
    CopyPlaces(std::move(places));
}

void ResultsWindow::CopyAll()
{
    std::vector<std::uint32_t> places(static_cast<std::size_t>(ShownCount()));
    std::iota(places.begin(), places.end(), 0u);
    CopyPlaces(std::move(places));
}

void ResultsWindow::CopyPlaces(std::vector<std::uint32_t> places)
{
    if (m_busy || places.empty())
        return;
    wxString text;
    if (m_running)
    {
        // The run is adding rows: they are read here, between its batches.
        for (const std::uint32_t place : places)
            text += RowLine(ShownRow(place));
        PutOnClipboard(text);
        return;
    }
    m_busy = true;
    EnableButtons();
    // The text of a million rows takes seconds to make: made off the window's
    // thread, from rows and an order kept alive for it.
    const std::shared_ptr<const ResultRows> rows = m_rows;
    const std::vector<std::uint32_t> view = m_view;
    const bool inOrder = m_inOrder;
    const bool auditWords = m_audit != nullptr;
    wxWeakRef<ResultsWindow> alive(this);
    RunOffTheWindowThread([&] {
        for (const std::uint32_t place : places)
            text += RowLine(*rows, inOrder ? place : view[place], auditWords);
    });
    if (alive)
        FinishBusy([&] { PutOnClipboard(text); });
}

void ResultsWindow::FinishBusy(const std::function<void()>& then)
{
    m_busy = false;
    EnableButtons();
    then();
    if (m_closeWhenDone)
        Close();
}

namespace
{

// The sums file's text: rows in listing order, each named from the saved
// file's folder, tags only where one file would hold several algorithms. A
// FAILED row's digest is the changed file's, not the one it should have:
// left out, and counted.
std::string SumsText(const ResultRows& rows, const std::filesystem::path& rowsFolder, const std::filesystem::path& path,
                     std::size_t& leftOut)
{
    std::set<const DigestAlgorithm*> algorithms;
    for (std::size_t i = 0; i < rows.Size(); ++i)
        if (rows.Result(i) == RowResult::Ok && rows.Algorithm(i))
            algorithms.insert(rows.Algorithm(i));
    const bool tagged = algorithms.size() > 1;
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    std::string text;
    leftOut = 0;
    for (std::size_t i = 0; i < rows.Size(); ++i)
    {
        if (rows.Result(i) == RowResult::Failed)
            ++leftOut;
        if (rows.Result(i) != RowResult::Ok || !rows.HasDigest(i) || !rows.Algorithm(i))
            continue;
        const std::filesystem::path file = rowsFolder / PathOfListedName(std::string(rows.Name(i)));
        std::filesystem::path name = file.lexically_relative(folder);
        if (name.empty())
            name = file;
        text += SumsLineText(*rows.Algorithm(i), rows.Text(i), ListedNameOfPath(name), tagged);
    }
    return text;
}

} // namespace

bool ResultsWindow::SaveDigests(const std::filesystem::path& path)
{
    if (m_busy)
        return false;
    m_busy = true;
    EnableButtons();
    const std::shared_ptr<const ResultRows> rows = m_rows;
    const std::filesystem::path folder = m_folder;
    std::size_t leftOut = 0;
    SaveOutcome outcome;
    // The window may go while the disk works (its main window closed): the
    // rows live on in the shared pointer, and nothing of it is touched after.
    wxWeakRef<ResultsWindow> alive(this);
    RunOffTheWindowThread([&] { outcome = SaveWhole(path, SumsText(*rows, folder, path, leftOut)); });
    if (!alive)
        return outcome.saved;
    FinishBusy([&] {
        if (!outcome.saved)
            wxMessageBox(_("The digests could not be saved in:\n") + PathText(path) +
                             (outcome.reason.empty() ? wxString() : "\n\n" + outcome.reason),
                         _("Error..."), wxOK | wxICON_ERROR, this);
        else if (leftOut > 0)
            wxMessageBox(wxString::Format(wxPLURAL("%zu file FAILED its check: its digest was left out of the "
                                                   "saved file, which lists the files found OK.",
                                                   "%zu files FAILED their check: their digests were left out of "
                                                   "the saved file, which lists the files found OK.",
                                                   leftOut),
                                          leftOut),
                         _("Warning..."), wxOK | wxICON_EXCLAMATION, this);
    });
    return outcome.saved;
}

wxDataViewCtrl* ResultsWindow::List() const
{
    return m_list;
}
