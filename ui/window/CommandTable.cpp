// The command rows and what is read from them: the bindings, the mode
// controls kept in step, the commands greyed during a run and the routed
// shortcuts.
#include "ui/window/DigestMain.h"

#include "ui/window/CommandRow.h"
#include "ui/results/ManyFiles.h"

#include <cstdlib>

const std::vector<CommandRow>& CommandRows()
{
    // clang-format off
    static const std::vector<CommandRow> rows = {
        {.menuId = ID_MENU_OPEN_FILE, .toolId = ID_TOOL_OPEN_FILE, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("&Open File\tAlt-O"), .menuHelp = wxTRANSLATE("Select a file to hash..."),
         .toolLabel = wxTRANSLATE(" Open File"), .toolHelp = wxTRANSLATE("Select a file to hash..."),
         .toolPicture = "images/add.png",
         .disabledDuringRun = true, .handler = &DigestMain::OnOpenFile},
        {.menuId = ID_MENU_ENTER_TEXT, .toolId = ID_TOOL_ENTER_TEXT, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("Enter &Text\tAlt-T"), .menuHelp = wxTRANSLATE("Enter some text to hash..."),
         .toolLabel = wxTRANSLATE("Enter Text"), .toolHelp = wxTRANSLATE("Enter some text to hash..."),
         .toolPicture = "images/entry.png",
         .disabledDuringRun = true, .handler = &DigestMain::OnEnterText},
        {.menuId = ID_MENU_CHECK_SUMS, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("&Check Sums File...\tCtrl-K"),
         .menuHelp = wxTRANSLATE("Check every file a sums file (SHA256SUMS, *.md5...) lists."),
         .disabledDuringRun = true, .handler = &DigestMain::OnCheckSumsFile},
        {.menuId = ID_MENU_AUDIT_FOLDER, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("A&udit Folder...\tCtrl-U"),
         .menuHelp = wxTRANSLATE("Check a folder against its manifest: what was edited, damaged, moved, added or removed."),
         .disabledDuringRun = true, .handler = &DigestMain::OnAuditFolder},
        {.menuId = ID_MENU_ADD_FOLDER, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("Add &Folder...\tCtrl-D"),
         .menuHelp = wxTRANSLATE("Hash, verify or shred every file in a folder, as the mode says."),
         .disabledDuringRun = true, .handler = &DigestMain::OnAddFolder},
        {.menuId = ID_MENU_COMPARE_FILES, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("Co&mpare Two Files...\tCtrl-M"),
         .menuHelp = wxTRANSLATE("Tell whether two files have the same content."),
         .disabledDuringRun = true, .handler = &DigestMain::OnCompareFiles},
        {.menuId = ID_MENU_SAVE_SHRED_RECORD, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("Save shred &record..."),
         .menuHelp = wxTRANSLATE("Save what the last Shred did to each file, one line of JSON per file, at the end of a file."),
         .disabledDuringRun = true, .handler = &DigestMain::OnSaveShredRecord},
        {.menuId = ID_MENU_QUIT, .menu = MenuOf::File,
         .menuLabel = wxTRANSLATE("&Quit\tAlt-F4"), .menuHelp = wxTRANSLATE("Quit the application"),
         .disabledDuringRun = false, .handler = &DigestMain::OnQuit},
        {.menuId = ID_MENU_COPY, .toolId = ID_TOOL_COPY, .menu = MenuOf::Edit,
         .menuLabel = wxTRANSLATE("&Copy\tCtrl-C"), .menuHelp = wxTRANSLATE("Copy the hash result to the clipboard..."),
         .toolLabel = wxTRANSLATE("Copy"),
         .toolHelp = wxTRANSLATE("Copy the hash result to the clipboard (overwrites current clipboard "
                                 "contents with the most recent hash)."),
         .toolPicture = "images/copy.png",
         .disabledDuringRun = false, .routedModifiers = wxMOD_CONTROL, .routedKey = 'C',
         .dividerBefore = ID_TOOL_SEPARATOR_1, .handler = &DigestMain::OnCopy},
        {.menuId = ID_MENU_PASTE, .toolId = ID_TOOL_PASTE, .menu = MenuOf::Edit,
         .menuLabel = wxTRANSLATE("&Paste\tCtrl-V"),
         .menuHelp = wxTRANSLATE("Get text from the clipboard to hash (alternative to manually "
                                 "typing text via 'Text Entry' button)."),
         .toolLabel = wxTRANSLATE("Paste"),
         .toolHelp = wxTRANSLATE("Get text from the clipboard to hash (alternative to manually typing "
                                 "text via 'Text Entry' button)."),
         .toolPicture = "images/paste.png",
         .disabledDuringRun = true, .routedModifiers = wxMOD_CONTROL, .routedKey = 'V',
         .handler = &DigestMain::OnPaste},
        {.menuId = ID_MENU_DELETE, .toolId = ID_TOOL_DELETE, .menu = MenuOf::Edit,
         .menuLabel = wxTRANSLATE("&Delete\tAlt-D"), .menuHelp = wxTRANSLATE("Delete the contents of the clipboard..."),
         .toolLabel = wxTRANSLATE("Delete"), .toolHelp = wxTRANSLATE("Delete the contents of the clipboard..."),
         .toolPicture = "images/delete.png",
         .disabledDuringRun = false, .handler = &DigestMain::OnDelete},
        {.menuId = ID_MENU_CLEAR, .menu = MenuOf::Edit,
         .menuLabel = wxTRANSLATE("C&lear\tAlt-L"), .menuHelp = wxTRANSLATE("Clears text area..."),
         .disabledDuringRun = false, .handler = &DigestMain::OnClear},
        {.menuId = ID_MENU_HASH_ONLY, .toolId = ID_TOOL_HASH_ONLY, .menu = MenuOf::Options,
         .menuLabel = wxTRANSLATE("&Hash Only\tAlt-H"), .menuHelp = wxTRANSLATE("Files will be hashed without verifying..."),
         .toolLabel = wxTRANSLATE("Hash Only"), .toolHelp = wxTRANSLATE("Files will be hashed without verifying..."),
         .toolPicture = "images/tHash.png", .mode = RunMode::HashOnly,
         .disabledDuringRun = true, .routedModifiers = wxMOD_ALT, .routedKey = 'H',
         .dividerBefore = ID_TOOL_SEPARATOR_2, .handler = &DigestMain::OnModeCommand},
        {.menuId = ID_MENU_VERIFY, .toolId = ID_TOOL_VERIFY, .menu = MenuOf::Options,
         .menuLabel = wxTRANSLATE("&Verify Hash\tAlt-V"),
         .menuHelp = wxTRANSLATE("File's hash will be verified with the user supplied hash after calculating..."),
         .toolLabel = wxTRANSLATE("Verify"),
         .toolHelp = wxTRANSLATE("File's hash will be verified with the user supplied hash after calculating..."),
         .toolPicture = "images/verify.png", .mode = RunMode::Verify,
         .disabledDuringRun = true, .routedModifiers = wxMOD_ALT, .routedKey = 'V',
         .handler = &DigestMain::OnModeCommand},
        {.menuId = ID_MENU_SHRED, .toolId = ID_TOOL_SHRED, .menu = MenuOf::Options,
         .menuLabel = wxTRANSLATE("&Shred\tAlt-S"), .menuHelp = wxTRANSLATE("Shred/Wipe file(s) (will not be recoverable)."),
         .toolLabel = wxTRANSLATE("Shred"), .toolHelp = wxTRANSLATE("Shred/Wipe file(s) (will not be recoverable)."),
         .toolPicture = "images/shred.png", .mode = RunMode::Shred,
         .disabledDuringRun = true, .routedModifiers = wxMOD_ALT, .routedKey = 'S',
         .handler = &DigestMain::OnModeCommand},
        {.menuId = ID_MENU_SET_PASSES, .menu = MenuOf::Options,
         .menuLabel = wxTRANSLATE("Set pass&es for Wipe\tAlt-E"),
         .menuHelp = wxTRANSLATE("Set the number of times random data is to be written over the file."),
         .disabledDuringRun = false, .routedModifiers = wxMOD_ALT, .routedKey = 'E',
         .separatorBefore = true, .handler = &DigestMain::OnSetPasses},
        {.menuId = ID_MENU_INSTRUCTIONS, .menu = MenuOf::Help,
         .menuLabel = wxTRANSLATE("&Instructions\tF1"), .menuHelp = wxTRANSLATE("Shows operational instructions (manual)."),
         .disabledDuringRun = false, .handler = &DigestMain::OnInstructions},
        {.menuId = ID_MENU_ABOUT, .menu = MenuOf::Help,
         .menuLabel = wxTRANSLATE("&About\tF2"), .menuHelp = wxTRANSLATE("Show info about this application..."),
         .disabledDuringRun = false, .handler = &DigestMain::OnAbout},
    };
    // clang-format on
    return rows;
}

const CommandRow& ModeRow(RunMode mode)
{
    for (const CommandRow& row : CommandRows())
        if (row.mode == mode)
            return row;
    // Every mode has its row; a missing one is a fault of the table above.
    std::abort();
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
void DigestMain::OnModeCommand(wxCommandEvent& event)
{
    // The menu's radio item and the toolbar's radio tool show the same mode:
    // whichever was used, the other follows.
    const CommandRow* row = CommandRowOf(event.GetId());
    if (row && row->mode)
        ShowMode(*row->mode);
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

wxString MenuLabelOf(const CommandRow& row)
{
    const wxString english(row.menuLabel);
    const int tab = english.Find('\t');
    const wxString text = wxGetTranslation(english).BeforeFirst('\t');
    return tab == wxNOT_FOUND ? text : text + english.Mid(tab);
}

int AltKeyOf(const CommandRow& row)
{
    const wxString shortcut = wxString(row.menuLabel).AfterFirst('\t');
    if (shortcut.length() != 5 || !shortcut.StartsWith("Alt-") || shortcut[4] < 'A' || shortcut[4] > 'Z')
        return 0;
    return static_cast<int>(shortcut[4].GetValue());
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
    // A translated menu title may take a command's Alt letter as its mnemonic
    // (German "&Datei" and Delete's Alt-D); the command wins there too, as with
    // Help and Edit above.
    if (!item && modifiers == wxMOD_ALT && m_titleMnemonics.Find(wxUniChar(key)) != wxNOT_FOUND)
        for (const CommandRow& row : CommandRows())
            if (AltKeyOf(row) == key)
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
    m_optionsMenu->Check(ModeRow(CurrentMode()).menuId, true);
}
