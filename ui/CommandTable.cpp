// The command rows, the mode controls kept in step, the busy state, the
// routed shortcuts, and the smallest handlers: close, Quit, Clear and the
// algorithm chooser.
#include "ui/DigestMain.h"

#include "ui/CommandRow.h"
#include "ui/ManyFiles.h"
#include "ui/ManyFilesIds.h"

// The window's own events; every menu and tool command is bound from its row.
// clang-format off
wxBEGIN_EVENT_TABLE(DigestMain, wxFrame)
    EVT_CLOSE(DigestMain::OnClose)
    EVT_BUTTON(ID_PROCESS_BUTTON, DigestMain::OnProcess)
    EVT_COMBOBOX(wxID_ANY, DigestMain::OnAlgorithmSelected)
wxEND_EVENT_TABLE()
// clang-format on

const std::vector<CommandRow>& CommandRows()
{
    // clang-format off
    static const std::vector<CommandRow> rows = {
        {ID_MENU_OPEN_FILE, ID_TOOL_OPEN_FILE, MenuOf::File,
         wxTRANSLATE("&Open File\tAlt-O"), wxTRANSLATE("Select a file to hash..."),
         wxTRANSLATE(" Open File"), wxTRANSLATE("Select a file to hash..."), "images/add.png",
         std::nullopt, true, 0, 0, false, 0, &DigestMain::OnOpenFile},
        {ID_MENU_ENTER_TEXT, ID_TOOL_ENTER_TEXT, MenuOf::File,
         wxTRANSLATE("Enter &Text\tAlt-T"), wxTRANSLATE("Enter some text to hash..."),
         wxTRANSLATE("Enter Text"), wxTRANSLATE("Enter some text to hash..."), "images/entry.png",
         std::nullopt, true, 0, 0, false, 0, &DigestMain::OnEnterText},
        {ID_MENU_CHECK_SUMS, 0, MenuOf::File,
         wxTRANSLATE("&Check Sums File...\tCtrl-K"),
         wxTRANSLATE("Check every file a sums file (SHA256SUMS, *.md5...) lists."), nullptr, nullptr, nullptr,
         std::nullopt, true, 0, 0, false, 0, &DigestMain::OnCheckSumsFile},
        {ID_MENU_AUDIT_FOLDER, 0, MenuOf::File,
         wxTRANSLATE("A&udit Folder...\tCtrl-U"),
         wxTRANSLATE("Check a folder against its manifest: what was edited, damaged, moved, added or removed."),
         nullptr, nullptr, nullptr, std::nullopt, true, 0, 0, false, 0, &DigestMain::OnAuditFolder},
        {ID_MENU_ADD_FOLDER, 0, MenuOf::File,
         wxTRANSLATE("Add &Folder...\tCtrl-D"),
         wxTRANSLATE("Hash, verify or shred every file in a folder, as the mode says."), nullptr, nullptr, nullptr,
         std::nullopt, true, 0, 0, false, 0, &DigestMain::OnAddFolder},
        {ID_MENU_COMPARE_FILES, 0, MenuOf::File,
         wxTRANSLATE("Co&mpare Two Files...\tCtrl-M"), wxTRANSLATE("Tell whether two files have the same content."),
         nullptr, nullptr, nullptr, std::nullopt, true, 0, 0, false, 0, &DigestMain::OnCompareFiles},
        {ID_MENU_SAVE_SHRED_RECORD, 0, MenuOf::File,
         wxTRANSLATE("Save shred &record..."),
         wxTRANSLATE("Save what the last Shred did to each file, one line of JSON per file, at the end of a file."),
         nullptr, nullptr, nullptr, std::nullopt, true, 0, 0, false, 0, &DigestMain::OnSaveShredRecord},
        {ID_MENU_QUIT, 0, MenuOf::File,
         wxTRANSLATE("&Quit\tAlt-F4"), wxTRANSLATE("Quit the application"), nullptr, nullptr, nullptr,
         std::nullopt, false, 0, 0, false, 0, &DigestMain::OnQuit},
        {ID_MENU_COPY, ID_TOOL_COPY, MenuOf::Edit,
         wxTRANSLATE("&Copy\tCtrl-C"), wxTRANSLATE("Copy the hash result to the clipboard..."),
         wxTRANSLATE("Copy"), wxTRANSLATE("Copy the hash result to the clipboard (overwrites current clipboard "
                                          "contents with the most recent hash)."), "images/copy.png",
         std::nullopt, false, wxMOD_CONTROL, 'C', false, ID_TOOL_SEPARATOR_1, &DigestMain::OnCopy},
        {ID_MENU_PASTE, ID_TOOL_PASTE, MenuOf::Edit,
         wxTRANSLATE("&Paste\tCtrl-V"), wxTRANSLATE("Get text from the clipboard to hash (alternative to manually "
                                                    "typing text via 'Text Entry' button)."),
         wxTRANSLATE("Paste"), wxTRANSLATE("Get text from the clipboard to hash (alternative to manually typing "
                                           "text via 'Text Entry' button)."), "images/paste.png",
         std::nullopt, true, wxMOD_CONTROL, 'V', false, 0, &DigestMain::OnPaste},
        {ID_MENU_DELETE, ID_TOOL_DELETE, MenuOf::Edit,
         wxTRANSLATE("&Delete\tAlt-D"), wxTRANSLATE("Delete the contents of the clipboard..."),
         wxTRANSLATE("Delete"), wxTRANSLATE("Delete the contents of the clipboard..."), "images/delete.png",
         std::nullopt, false, 0, 0, false, 0, &DigestMain::OnDelete},
        {ID_MENU_CLEAR, 0, MenuOf::Edit,
         wxTRANSLATE("C&lear\tAlt-L"), wxTRANSLATE("Clears text area..."), nullptr, nullptr, nullptr,
         std::nullopt, false, 0, 0, false, 0, &DigestMain::OnClear},
        {ID_MENU_HASH_ONLY, ID_TOOL_HASH_ONLY, MenuOf::Options,
         wxTRANSLATE("&Hash Only\tAlt-H"), wxTRANSLATE("Files will be hashed without verifying..."),
         wxTRANSLATE("Hash Only"), wxTRANSLATE("Files will be hashed without verifying..."), "images/tHash.png",
         RunMode::HashOnly, true, wxMOD_ALT, 'H', false, ID_TOOL_SEPARATOR_2, &DigestMain::OnModeCommand},
        {ID_MENU_VERIFY, ID_TOOL_VERIFY, MenuOf::Options,
         wxTRANSLATE("&Verify Hash\tAlt-V"),
         wxTRANSLATE("File's hash will be verified with the user supplied hash after calculating..."),
         wxTRANSLATE("Verify"),
         wxTRANSLATE("File's hash will be verified with the user supplied hash after calculating..."),
         "images/verify.png", RunMode::Verify, true, wxMOD_ALT, 'V', false, 0, &DigestMain::OnModeCommand},
        {ID_MENU_SHRED, ID_TOOL_SHRED, MenuOf::Options,
         wxTRANSLATE("&Shred\tAlt-S"), wxTRANSLATE("Shred/Wipe file(s) (will not be recoverable)."),
         wxTRANSLATE("Shred"), wxTRANSLATE("Shred/Wipe file(s) (will not be recoverable)."), "images/shred.png",
         RunMode::Shred, true, wxMOD_ALT, 'S', false, 0, &DigestMain::OnModeCommand},
        {ID_MENU_SET_PASSES, 0, MenuOf::Options,
         wxTRANSLATE("Set pass&es for Wipe\tAlt-E"),
         wxTRANSLATE("Set the number of times random data is to be written over the file."), nullptr, nullptr,
         nullptr, std::nullopt, false, wxMOD_ALT, 'E', true, 0, &DigestMain::OnSetPasses},
        {ID_MENU_INSTRUCTIONS, 0, MenuOf::Help,
         wxTRANSLATE("&Instructions\tF1"), wxTRANSLATE("Shows operational instructions (manual)."), nullptr,
         nullptr, nullptr, std::nullopt, false, 0, 0, false, 0, &DigestMain::OnInstructions},
        {ID_MENU_ABOUT, 0, MenuOf::Help,
         wxTRANSLATE("&About\tF2"), wxTRANSLATE("Show info about this application..."), nullptr, nullptr, nullptr,
         std::nullopt, false, 0, 0, false, 0, &DigestMain::OnAbout},
    };
    // clang-format on
    return rows;
}

const CommandRow* CommandRowOf(int id)
{
    for (const CommandRow& row : CommandRows())
        if (row.menuId == id || (row.toolId != 0 && row.toolId == id))
            return &row;
    return nullptr;
}

void DigestMain::BindCommands()
{
    // The tool sends the same event type as the menu item: one handler for both.
    for (const CommandRow& row : CommandRows())
    {
        Bind(wxEVT_MENU, row.handler, this, row.menuId);
        if (row.toolId != 0)
            Bind(wxEVT_TOOL, row.handler, this, row.toolId);
    }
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

void DigestMain::OnCheckSumsFile(wxCommandEvent&)
{
    m_manyFiles->ChooseAndCheckSumsFile();
}

void DigestMain::OnAuditFolder(wxCommandEvent&)
{
    m_manyFiles->ChooseAndAuditFolder();
}

void DigestMain::OnAddFolder(wxCommandEvent&)
{
    m_manyFiles->ChooseAndHashFolder();
}

void DigestMain::OnCompareFiles(wxCommandEvent&)
{
    m_manyFiles->ChooseAndCompareFiles();
}

void DigestMain::OnClear(wxCommandEvent&)
{
    m_statusText->Clear();
}

void DigestMain::OnModeCommand(wxCommandEvent& event)
{
    // The menu's radio item and the toolbar's radio tool show the same mode:
    // whichever was used, the other follows.
    const CommandRow* row = CommandRowOf(event.GetId());
    if (row && row->mode)
        ShowMode(*row->mode);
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

void DigestMain::EnableRunCommands(bool enable)
{
    for (const CommandRow& row : CommandRows())
    {
        if (!row.disabledDuringRun)
            continue;
        GetMenuBar()->Enable(row.menuId, enable);
        if (row.toolId != 0)
            m_toolBar->EnableTool(row.toolId, enable);
    }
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

bool DigestMain::RouteShortcut(int modifiers, int key)
{
    // The mode, Set passes, Copy and Paste shortcuts go to their commands
    // whatever has the focus: Alt-H and Alt-E are also the mnemonics of the Help
    // and Edit menus, a focused text control takes Ctrl-C and Ctrl-V for itself,
    // and GTK would move a disabled radio item's mark during a run while its
    // command is refused. A disabled command's key does nothing at all.
    // Escape presses Stop while a run shows it.
    if (key == WXK_ESCAPE && modifiers == 0)
    {
        if (!m_state.RunInProgress() || !m_progress->Shown() || !m_progress->StopButton()->IsEnabled())
            return false;
        RequestStop();
        return true;
    }
    wxMenuItem* item = nullptr;
    for (const CommandRow& row : CommandRows())
        if (row.routedKey != 0 && modifiers == row.routedModifiers && key == row.routedKey)
            item = GetMenuBar()->FindItem(row.menuId);
    if (!item)
        return false;
    if (item->IsEnabled())
    {
        if (item->IsCheckable())
            item->Check(true);
        wxCommandEvent menuEvent(wxEVT_MENU, item->GetId());
        menuEvent.SetEventObject(this);
        ProcessWindowEvent(menuEvent);
    }
    return true;
}

void DigestMain::ShowModeInMenu()
{
    const Mode mode = CurrentMode();
    m_optionsMenu->Check(mode == Mode::Shred    ? ID_MENU_SHRED
                         : mode == Mode::Verify ? ID_MENU_VERIFY
                                                : ID_MENU_HASH_ONLY,
                         true);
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
