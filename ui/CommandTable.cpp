// The command table, the mode controls kept in step, the busy state, and the
// smallest handlers: close, Quit, Clear and the algorithm chooser.
#include "ui/DigestMain.h"

// clang-format off
wxBEGIN_EVENT_TABLE(DigestMain, wxFrame)
    EVT_CLOSE(DigestMain::OnClose)
    EVT_MENU(ID_MENU_QUIT, DigestMain::OnQuit)
    EVT_MENU(ID_MENU_ABOUT, DigestMain::OnAbout)
    EVT_MENU(ID_MENU_CLEAR, DigestMain::OnClear)
    EVT_MENU(ID_MENU_OPEN_FILE, DigestMain::OnOpenFile)
    EVT_MENU(ID_MENU_ENTER_TEXT, DigestMain::OnEnterText)
    EVT_MENU(ID_MENU_COPY, DigestMain::OnCopy)
    EVT_MENU(ID_MENU_PASTE, DigestMain::OnPaste)
    EVT_MENU(ID_MENU_DELETE, DigestMain::OnDelete)
    EVT_MENU(ID_MENU_HASH_ONLY, DigestMain::OnMenuHashOnly)
    EVT_MENU(ID_MENU_VERIFY, DigestMain::OnMenuVerify)
    EVT_MENU(ID_MENU_SHRED, DigestMain::OnMenuShred)
    EVT_MENU(ID_MENU_INSTRUCTIONS, DigestMain::OnInstructions)
    EVT_MENU(ID_MENU_SET_PASSES, DigestMain::OnSetPasses)
    EVT_BUTTON(ID_PROCESS_BUTTON, DigestMain::OnProcess)
    EVT_TOOL(ID_TOOL_OPEN_FILE, DigestMain::OnOpenFile)
    EVT_TOOL(ID_TOOL_ENTER_TEXT, DigestMain::OnEnterText)
    EVT_TOOL(ID_TOOL_COPY, DigestMain::OnCopy)
    EVT_TOOL(ID_TOOL_PASTE, DigestMain::OnPaste)
    EVT_TOOL(ID_TOOL_DELETE, DigestMain::OnDelete)
    EVT_TOOL(ID_TOOL_HASH_ONLY, DigestMain::OnToolHashOnly)
    EVT_TOOL(ID_TOOL_VERIFY, DigestMain::OnToolVerify)
    EVT_TOOL(ID_TOOL_SHRED, DigestMain::OnToolShred)
    EVT_COMBOBOX(wxID_ANY, DigestMain::OnAlgorithmSelected)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The menu items and tools that a run disables, in the order they are switched.
const int kBusyMenuItems[] = {ID_MENU_OPEN_FILE, ID_MENU_ENTER_TEXT, ID_MENU_PASTE,
                              ID_MENU_HASH_ONLY, ID_MENU_VERIFY, ID_MENU_SHRED};
const int kBusyTools[] = {ID_TOOL_OPEN_FILE, ID_TOOL_ENTER_TEXT, ID_TOOL_PASTE,
                          ID_TOOL_HASH_ONLY, ID_TOOL_VERIFY, ID_TOOL_SHRED};

} // namespace

wxMenu* DigestMain::MenuHolding(int id) const
{
    if (id == ID_MENU_OPEN_FILE || id == ID_MENU_ENTER_TEXT)
        return m_fileMenu;
    if (id == ID_MENU_PASTE)
        return m_editMenu;
    return m_optionsMenu;
}

void DigestMain::OnClose(wxCloseEvent& event)
{
    // Destroying the frame under a running command would free it beneath that
    // command's stack frame, so a close during a run waits for the run's end.
    if (m_runInProgress && event.CanVeto())
    {
        event.Veto();
        m_closeRequested = true;
        RequestStop();
        return;
    }
    Destroy();
}

void DigestMain::OnQuit(wxCommandEvent&)
{
    if (m_runInProgress)
    {
        m_closeRequested = true;
        RequestStop();
        return;
    }
    Destroy();
}

void DigestMain::OnClear(wxCommandEvent&)
{
    m_statusText->Clear();
}

void DigestMain::OnMenuHashOnly(wxCommandEvent&)
{
    m_toolBar->ToggleTool(ID_TOOL_HASH_ONLY, true);
}

void DigestMain::OnMenuVerify(wxCommandEvent&)
{
    m_toolBar->ToggleTool(ID_TOOL_VERIFY, true);
}

void DigestMain::OnMenuShred(wxCommandEvent&)
{
    m_toolBar->ToggleTool(ID_TOOL_SHRED, true);
}

void DigestMain::OnToolHashOnly(wxCommandEvent&)
{
    m_optionsMenu->Check(ID_MENU_HASH_ONLY, true);
}

void DigestMain::OnToolVerify(wxCommandEvent&)
{
    m_optionsMenu->Check(ID_MENU_VERIFY, true);
}

void DigestMain::OnToolShred(wxCommandEvent&)
{
    m_optionsMenu->Check(ID_MENU_SHRED, true);
}

void DigestMain::OnAlgorithmSelected(wxCommandEvent&)
{
    m_algorithm = m_algorithmChooser->GetValue();
}

void DigestMain::DisableControls()
{
    SetCursor(wxCursor(wxCURSOR_ARROWWAIT));
    m_processButton->Enable(false);
    for (int id : kBusyMenuItems)
        MenuHolding(id)->Enable(id, false);
    for (int id : kBusyTools)
        m_toolBar->EnableTool(id, false);
}

void DigestMain::EnableControls()
{
    for (int id : kBusyMenuItems)
        MenuHolding(id)->Enable(id, true);
    for (int id : kBusyTools)
        m_toolBar->EnableTool(id, true);
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

void DigestMain::BeginRun()
{
    m_runInProgress = true;
    m_stopRequested = false;
    m_focusBeforeRun = wxWindow::FindFocus();
    DisableControls();
}

void DigestMain::EndRun()
{
    m_progress->End();
    EnableControls();
    m_processButton->Enable(true);
    m_runInProgress = false;
    if (m_closeRequested)
    {
        Destroy();
        return;
    }
    // The mode cannot change during a run: the menu shows the mode that ran.
    ShowModeInMenu();
    // Files handed over during the run are chosen now, after the run's own
    // boxes, and never in the middle of the command that ended it.
    if (!m_handedOver.empty())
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
    struct Shortcut
    {
        int modifiers;
        int key;
        int command;
    };
    static const Shortcut kShortcuts[] = {
        {wxMOD_ALT, 'H', ID_MENU_HASH_ONLY},   {wxMOD_ALT, 'V', ID_MENU_VERIFY}, {wxMOD_ALT, 'S', ID_MENU_SHRED},
        {wxMOD_ALT, 'E', ID_MENU_SET_PASSES}, {wxMOD_CONTROL, 'C', ID_MENU_COPY}, {wxMOD_CONTROL, 'V', ID_MENU_PASTE},
    };
    // Escape presses Stop while a run shows it.
    if (key == WXK_ESCAPE && modifiers == 0)
    {
        if (!m_runInProgress || !m_progress->Shown() || !m_progress->StopButton()->IsEnabled())
            return false;
        RequestStop();
        return true;
    }
    wxMenuItem* item = nullptr;
    for (const Shortcut& shortcut : kShortcuts)
        if (modifiers == shortcut.modifiers && key == shortcut.key)
            item = GetMenuBar()->FindItem(shortcut.command);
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
    if (!m_runInProgress)
        return;
    m_stopRequested = true;
    m_progress->Stopping();
}

void DigestMain::ShowProgress(std::uint64_t done, std::uint64_t total)
{
    m_progress->Update(done, total);
}
