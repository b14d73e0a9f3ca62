// The main window: its construction (controls, layout, dialogs), its own
// events, the busy state of a run, Stop and progress, and closing, which
// waits for a run to end.
#include "ui/window/DigestMain.h"

#include "digest/Algorithms.h"
#include "digest/ShredName.h"
#include "digest/Shredder.h"
#include "ui/widgets/AccessibleName.h"
#include "ui/window/AlgorithmChooser.h"
#include "ui/window/CommandRow.h"
#include "ui/widgets/DropFile.h"
#include "ui/widgets/FileDialogPaths.h"
#include "ui/results/ManyFiles.h"
#include "ui/window/ToolbarLayout.h"

#include <wx/imagpng.h>

#include <vector>

// The window's own events; every menu and tool command is bound from its row.
// clang-format off
wxBEGIN_EVENT_TABLE(DigestMain, wxFrame)
    EVT_CLOSE(DigestMain::OnClose)
    EVT_BUTTON(ID_PROCESS_BUTTON, DigestMain::OnProcess)
    EVT_COMBOBOX(wxID_ANY, DigestMain::OnAlgorithmSelected)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{

const wxString kSeparatorPicture = "images/separator.png";

wxBitmap LoadPicture(const wxString& path)
{
    // A missing or broken picture leaves the bitmap invalid and the tool keeps its
    // label. The loader's complaint would pop up as a log window, so it is muted.
    wxLogNull quiet;
    return wxBitmap(path, wxBITMAP_TYPE_PNG);
}

} // namespace

DigestMain::DigestMain(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(600, 350), wxDEFAULT_FRAME_STYLE, "frame"),
      m_toolBar(nullptr),
      m_statusText(nullptr),
      m_fileMenu(nullptr),
      m_editMenu(nullptr),
      m_optionsMenu(nullptr),
      m_processButton(nullptr),
      m_dropTarget(nullptr),
      m_algorithmChooser(nullptr),
      m_aboutDialog(nullptr),
      m_fileDialog(nullptr)
{
    SetMinSize(wxSize(600, 350));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    wxArrayString algorithms;
    algorithms.Add(NoAlgorithm());
    for (const DigestAlgorithm& row : DigestCatalogue())
        algorithms.Add(wxGetTranslation(row.name));

    wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);

    m_algorithmChooser = new AlgorithmChooser(panel, wxID_ANY, NoAlgorithm(), wxDefaultPosition, wxDefaultSize,
                                              algorithms, wxCB_READONLY, wxDefaultValidator, "bitmapComboBox");
    m_algorithmChooser->SetSelection(0);
    SetAccessibleName(m_algorithmChooser, _("Hashing algorithm"));

    BuildToolBar();

    wxBoxSizer* topSizer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* statusBox = new wxStaticBoxSizer(wxHORIZONTAL, panel, _("File Status Information"));

    m_chooseFiles = [this](wxArrayString& paths) {
        m_fileDialog = MakeFileDialog(this, m_fileDialogFolder);
        const bool confirmed = m_fileDialog->ShowModal() == wxID_OK;
        if (confirmed)
            paths = ChosenPaths(m_fileDialog);
        m_fileDialogFolder = ShownFolder(m_fileDialog);
        // Deleted now rather than at the next idle time: its watch on the
        // folder must be gone before a shred that may start at once.
        delete m_fileDialog;
        m_fileDialog = nullptr;
        return confirmed;
    };
    m_drawShredName = [] { return DrawShredName(); };
    m_handOverTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { ApplyHandedOverFiles(); }, m_handOverTimer.GetId());

    m_statusText = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, 150),
                                  wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "list box");
    SetAccessibleName(m_statusText, _("File status"));
    m_dropTarget = new DropFile(m_statusText, m_state);
    m_dropTarget->RefuseWhile([this] { return m_state.RunInProgress(); });
    m_statusText->SetDropTarget(m_dropTarget);

    BuildMenuBar();
    m_manyFiles = std::make_unique<ManyFiles>(*this);

    m_processButton = new wxButton(panel, ID_PROCESS_BUTTON, _("Process file..."), wxDefaultPosition, wxDefaultSize,
                                   wxBU_EXACTFIT, wxDefaultValidator, "button");

    // Only as wide as its label needs, but the theme's exact fit leaves the
    // label touching the edges: half a character of room on either side, in
    // the font's own units, so that it holds at every scale.
    const wxSize fitted = m_processButton->GetBestSize();
    m_processButton->SetMinSize(wxSize(fitted.x + m_processButton->GetCharWidth(), fitted.y));
    // The chooser is the taller: the button sits level with it, not at its top.
    bottomRow->Add(m_algorithmChooser, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 7);
    bottomRow->Add(m_processButton, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    m_progress = std::make_unique<RunProgress>(panel, bottomRow, ID_STOP_BUTTON);
    // Bound here rather than in the command table: the button is ours, not the table's.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RequestStop(); }, ID_STOP_BUTTON);
    statusBox->Add(m_statusText, 1, wxEXPAND, 0);
    topSizer->Add(statusBox, 1, wxEXPAND | wxALL, 5);
    // Stretched only so that the progress label can take the room to its right.
    topSizer->Add(bottomRow, 0, wxEXPAND, 0);
    panel->SetSizer(topSizer);

    CreateStatusBar();
    SetStatusText(wxEmptyString, 0);

    BuildAboutDialog();

    // Shortcuts that GTK would hand to a menu title or a focused control first.
    m_shortcuts = std::make_unique<ShortcutRouter>(this, [this](int modifiers, int key) {
        return RouteShortcut(modifiers, key);
    });

    // Where the theme's toolbar is wider than the window, widen the window first
    // so that it is centred at the size it will really have.
    KeepToolBarWhole();
    Centre(wxBOTH);
    // A window manager's frame takes its share of the width only once the
    // window is on the screen: look again then.
    CallAfter([this] { KeepToolBarWhole(); });
}

void DigestMain::KeepToolBarWhole()
{
    // Every tool stays on the bar, at the starting size and at the smallest:
    // a mode tool in an overflow menu would hide which mode is on.
    const int frameSides = GetSize().x - GetClientSize().x;
    const int width = std::max(600, ToolBarNeededWidth(m_toolBar) + frameSides);
    SetMinSize(wxSize(width, 350));
    if (GetSize().x < width)
        SetSize(wxSize(width, GetSize().y));
}

DigestMain::~DigestMain() = default;

bool DigestMain::Show(bool show)
{
    if (show && !IsShown())
        AllocateBeforeFirstShow(this);
    return wxFrame::Show(show);
}

void DigestMain::BuildToolBar()
{
    const wxBitmap separatorPicture = LoadPicture(wxGetTranslation(kSeparatorPicture));

    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_TEXT,
                              wxEmptyString);

    // GTK turns a separator-kind tool with an id into a live button, so a divider is
    // a normal tool whose disabled picture is its own picture, disabled at once.
    std::vector<int> dividers;
    auto addDivider = [this, &separatorPicture, &dividers](int id) {
        m_toolBar->AddTool(id, wxEmptyString, separatorPicture, separatorPicture, wxITEM_NORMAL, wxEmptyString,
                           wxEmptyString);
        m_toolBar->EnableTool(id, false);
        dividers.push_back(id);
    };

    for (const CommandRow& row : CommandRows())
    {
        if (row.toolId == 0)
            continue;
        if (row.dividerBefore != 0)
            addDivider(row.dividerBefore);
        m_toolBar->AddTool(row.toolId, wxGetTranslation(row.toolLabel), LoadPicture(wxGetTranslation(row.toolPicture)),
                           wxNullBitmap, row.mode ? wxITEM_RADIO : wxITEM_NORMAL, wxEmptyString,
                           wxGetTranslation(row.toolHelp));
    }
    m_toolBar->Realize();
    for (const int id : dividers)
        ShowToolAsSeparator(m_toolBar, id);
    FitToolsToTheirLabels(m_toolBar);
    SetToolBar(m_toolBar);
}

void DigestMain::BuildMenuBar()
{
    wxMenuBar* menuBar = new wxMenuBar;
    m_fileMenu = new wxMenu(wxEmptyString);
    m_editMenu = new wxMenu(wxEmptyString);
    m_optionsMenu = new wxMenu(wxEmptyString);
    wxMenu* helpMenu = new wxMenu(wxEmptyString);
    auto menuOf = [&](MenuOf menu) {
        switch (menu)
        {
        case MenuOf::File:
            return m_fileMenu;
        case MenuOf::Edit:
            return m_editMenu;
        case MenuOf::Options:
            return m_optionsMenu;
        default:
            return helpMenu;
        }
    };
    for (const CommandRow& row : CommandRows())
    {
        wxMenu* menu = menuOf(row.menu);
        if (row.separatorBefore)
            menu->AppendSeparator();
        menu->Append(row.menuId, MenuLabelOf(row), wxGetTranslation(row.menuHelp),
                     row.mode ? wxITEM_RADIO : wxITEM_NORMAL);
    }
    const wxString titles[] = {_("&File"), _("&Edit"), _("O&ptions"), _("&Help")};
    menuBar->Append(m_fileMenu, titles[0]);
    menuBar->Append(m_editMenu, titles[1]);
    menuBar->Append(m_optionsMenu, titles[2]);
    menuBar->Append(helpMenu, titles[3]);
    m_titleMnemonics.clear();
    for (const wxString& title : titles)
    {
        const int at = title.Find('&');
        if (at != wxNOT_FOUND && static_cast<size_t>(at) + 1 < title.length())
            m_titleMnemonics += wxString(title[at + 1]).Upper();
    }
    SetMenuBar(menuBar);
    BindCommands();
}

void DigestMain::AppendStatus(const wxString& text)
{
    m_statusText->AppendText(text);
}

void DigestMain::BeginProgress(int files, int passes)
{
    m_progress->Begin(files, passes);
}

void DigestMain::BeginFileProgress(int file, int pass, int passes)
{
    m_progress->BeginFile(file, pass, passes);
}

void DigestMain::ShowProgressCount(std::size_t done, std::size_t files)
{
    m_progress->ShowCount(done, files);
}

void DigestMain::WhenDropAccepted(std::function<void(const wxArrayString&)> accepted)
{
    m_dropTarget->WhenAccepted(std::move(accepted));
}

void DigestMain::OnClose(wxCloseEvent& event)
{
    // Destroying the frame under a running command would free it beneath that
    // command's stack frame, so a close during a run waits for the run's end.
    if (m_state.RunInProgress() && event.CanVeto())
    {
        event.Veto();
        m_state.RequestClose();
        RequestStop();
        return;
    }
    Destroy();
}

void DigestMain::OnQuit(wxCommandEvent&)
{
    if (m_state.RunInProgress())
    {
        m_state.RequestClose();
        RequestStop();
        return;
    }
    Destroy();
}

void DigestMain::OnClear(wxCommandEvent&)
{
    m_statusText->Clear();
}

void DigestMain::OnAlgorithmSelected(wxCommandEvent&)
{
    m_state.ChooseAlgorithm(m_algorithmChooser->GetValue());
}

void DigestMain::DisableControls()
{
    SetCursor(wxCursor(wxCURSOR_ARROWWAIT));
    m_processButton->Enable(false);
    EnableRunCommands(false);
}

void DigestMain::EnableControls()
{
    EnableRunCommands(true);
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

void DigestMain::BeginRun()
{
    m_state.BeginRun();
    m_focusBeforeRun = wxWindow::FindFocus();
    DisableControls();
}

void DigestMain::EndRun()
{
    m_progress->End();
    EnableControls();
    m_processButton->Enable(true);
    m_state.EndRun();
    if (m_state.CloseRequested())
    {
        Destroy();
        return;
    }
    // The mode cannot change during a run: the menu shows the mode that ran.
    ShowModeInMenu();
    // Files handed over during the run are chosen now, after the run's own
    // boxes, and never in the middle of the command that ended it.
    if (m_state.HandOversWaiting())
        CallAfter([this] { ApplyHandedOverFiles(); });
    // Disabling the focused control left no control with the focus, and the
    // keyboard then reached nothing but the menu bar's mnemonics.
    wxWindow* focus = m_focusBeforeRun.get();
    if (!focus || wxGetTopLevelParent(focus) != this || !focus->IsEnabled() || !focus->IsShownOnScreen())
        focus = m_processButton;
    focus->SetFocus();
}

void DigestMain::RequestStop()
{
    if (m_state.RequestStop())
        m_progress->Stopping();
}

void DigestMain::ShowProgress(std::uint64_t done, std::uint64_t total)
{
    m_progress->Update(done, total);
}
