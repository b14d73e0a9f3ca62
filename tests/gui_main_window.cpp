// The main window as built, its command routing, the busy state and Help.
#include "support/CatalogueRows.h"
#include "support/GuiTest.h"
#include "ui/window/CommandRow.h"
#include "ui/window/Ids.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using MainWindow = FrameTest;

// The two arrays keep one order, hash only, verify, shred. ToolStates and MenuStates walk them, so
// a position in either string means the same mode and a test can hold both against one literal
// such as "010". A change of order in one array must be made in the other.
const int kModeTools[] = {ID_TOOL_HASH_ONLY, ID_TOOL_VERIFY, ID_TOOL_SHRED};
const int kModeItems[] = {ID_MENU_HASH_ONLY, ID_MENU_VERIFY, ID_MENU_SHRED};

// Which of the three is on, as "100", "010" or "001"; "000" or "110" show a fault.
std::string ToolStates(DigestMain* frame)
{
    std::string states;
    for (int id : kModeTools)
        states += frame->GetToolBar()->GetToolState(id) ? '1' : '0';
    return states;
}

// Gives the same kind of string as ToolStates, but read from the radio items of the Options menu.
// Each side is asked for its own state, so a menu that fell out of step with the toolbar shows up
// as two different strings.
std::string MenuStates(DigestMain* frame)
{
    std::string states;
    for (int id : kModeItems)
        states += Probe(frame).OptionsMenu()->IsChecked(id) ? '1' : '0';
    return states;
}

// The name of the cursor the frame shows, as GTK knows it.
std::string CursorName(DigestMain* frame)
{
    // Either step can come back empty: the frame may have no GDK window yet, and a window on which
    // no cursor was set gives null. Both read as "default". Otherwise the result is the cursor
    // type's number as text, so GDK_WATCH becomes "150".
    GdkWindow* window = frame->GTKGetDrawingWindow();
    GdkCursor* cursor = window ? gdk_window_get_cursor(window) : nullptr;
    return cursor ? std::to_string(gdk_cursor_get_cursor_type(cursor)) : "default";
}

} // namespace

TEST_F(MainWindow, StartsCentredInHashOnlyWithNothingChosen)
{
    EXPECT_EQ(frame->GetTitle(), "Tallyhash Hashing Utility");
    // 600 by 350, or wider where the theme's toolbar needs more to show every tool.
    EXPECT_EQ(frame->GetSize().y, 350);
    EXPECT_GE(frame->GetSize().x, 600);
    EXPECT_LE(frame->GetSize().x, 700);
    // At least 600 by 350: as wide as the window itself where the toolbar needs it.
    EXPECT_EQ(frame->GetMinSize(), wxSize(std::max(600, frame->GetSize().x), 350));
    // The client display area is the screen less what the desktop keeps for panels. Centres are
    // compared, position plus half the size, with 2 pixels allowed across for the rounding of the
    // halves.
    const wxRect screen = wxGetClientDisplayRect();
    const wxRect rect = frame->GetRect();
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 40); // decorations shift it

    EXPECT_EQ(ToolStates(frame), "100");
    EXPECT_EQ(MenuStates(frame), "100");
    EXPECT_EQ(Probe(frame).Algorithm(), "Select Hashing Algorithm");
    EXPECT_EQ(Chooser(frame)->GetValue(), "Select Hashing Algorithm");
    EXPECT_TRUE(StatusArea(frame)->IsEmpty());
    EXPECT_TRUE(StatusArea(frame)->IsMultiLine());
    EXPECT_FALSE(StatusArea(frame)->IsEditable());
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "");
    EXPECT_TRUE(Probe(frame).Files().empty());
    EXPECT_TRUE(Probe(frame).Digests().empty());
    EXPECT_TRUE(Probe(frame).SuppliedDigests().empty());
    EXPECT_TRUE(Probe(frame).LastDigest().empty());
    // Three passes is the starting value; the shortcut tests further down type 7 and 4, so a
    // changed value can't be mistaken for this one.
    EXPECT_EQ(Probe(frame).WipePasses(), 3);
    EXPECT_FALSE(Probe(frame).AboutDialog()->IsShown());
    // The button is enabled although no file and no algorithm is chosen yet.
    EXPECT_TRUE(ProcessButton(frame)->IsEnabled());
    EXPECT_EQ(ProcessButton(frame)->GetLabel(), "Process file...");
    EXPECT_EQ(ProcessButton(frame)->GetId(), ID_PROCESS_BUTTON);
}

TEST_F(MainWindow, ToolbarHasTenToolsWithLabelsHelpsAndKinds)
{
    // What one place on the bar must hold. The rows stand in bar order, because the loop looks
    // tools up by position and not by id.
    struct Tool
    {
        int id;
        const char* label;
        const char* longHelp;
        wxItemKind kind;
        bool enabled;
    };
    // The two dividers are ordinary tools, disabled and without label or help, rather than toolkit
    // separators. That is why they have ids of their own, are of kind wxITEM_NORMAL and count
    // among the ten.
    const Tool expected[] = {
        {ID_TOOL_OPEN_FILE, " Open File", "Select a file to hash...", wxITEM_NORMAL, true},
        {ID_TOOL_ENTER_TEXT, "Enter Text", "Enter some text to hash...", wxITEM_NORMAL, true},
        {ID_TOOL_SEPARATOR_1, "", "", wxITEM_NORMAL, false},
        {ID_TOOL_COPY, "Copy",
         "Copy the hash result to the clipboard (overwrites current clipboard contents with the most recent hash).",
         wxITEM_NORMAL, true},
        {ID_TOOL_PASTE, "Paste",
         "Get text from the clipboard to hash (alternative to manually typing text via 'Text Entry' button).",
         wxITEM_NORMAL, true},
        {ID_TOOL_DELETE, "Delete", "Delete the contents of the clipboard...", wxITEM_NORMAL, true},
        {ID_TOOL_SEPARATOR_2, "", "", wxITEM_NORMAL, false},
        {ID_TOOL_HASH_ONLY, "Hash Only", "Files will be hashed without verifying...", wxITEM_RADIO, true},
        {ID_TOOL_VERIFY, "Verify", "File's hash will be verified with the user supplied hash after calculating...",
         wxITEM_RADIO, true},
        {ID_TOOL_SHRED, "Shred", "Shred/Wipe file(s) (will not be recoverable).", wxITEM_RADIO, true},
    };
    // An ASSERT, since the loop goes on to ask for each of these positions; with a shorter bar it
    // would reach past the end.
    ASSERT_EQ(frame->GetToolBar()->GetToolsCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].label);
        const wxToolBarToolBase* tool = frame->GetToolBar()->GetToolByPos(static_cast<int>(i));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetId(), expected[i].id);
        EXPECT_EQ(tool->GetLabel(), expected[i].label);
        EXPECT_EQ(tool->GetLongHelp(), expected[i].longHelp);
        // The hint is kept in the long help alone, so the short help, which the toolkit shows as a
        // tooltip, must stay empty.
        EXPECT_EQ(tool->GetShortHelp(), "");
        EXPECT_EQ(tool->GetKind(), expected[i].kind);
        EXPECT_EQ(tool->IsEnabled(), expected[i].enabled);
    }
    EXPECT_TRUE(frame->GetToolBar()->HasFlag(wxTB_TEXT));
    EXPECT_TRUE(frame->GetToolBar()->HasFlag(wxTB_HORIZONTAL));
}

TEST_F(MainWindow, MenusHaveLabelsAcceleratorsAndHelp)
{
    // One menu entry: the index of its menu in the bar, then what the item must show. Its place
    // inside the menu isn't written down but follows from the order of the rows.
    struct Item
    {
        int menu;
        int id;
        const char* label;
        const char* help;
        wxItemKind kind;
    };
    const Item expected[] = {
        {0, ID_MENU_OPEN_FILE, "&Open File\tAlt-O", "Select a file to hash...", wxITEM_NORMAL},
        {0, ID_MENU_ENTER_TEXT, "Enter &Text\tAlt-T", "Enter some text to hash...", wxITEM_NORMAL},
        // The many-files commands and the shred record, added above Quit.
        {0, ID_MENU_CHECK_SUMS, "&Check Sums File...\tCtrl-K",
         "Check every file a sums file (SHA256SUMS, *.md5...) lists.", wxITEM_NORMAL},
        {0, ID_MENU_AUDIT_FOLDER, "A&udit Folder...\tCtrl-U",
         "Check a folder against its manifest: what was edited, damaged, moved, added or removed.", wxITEM_NORMAL},
        {0, ID_MENU_ADD_FOLDER, "Add &Folder...\tCtrl-D",
         "Hash, verify or shred every file in a folder, as the mode says.", wxITEM_NORMAL},
        {0, ID_MENU_COMPARE_FILES, "Co&mpare Two Files...\tCtrl-M", "Tell whether two files have the same content.",
         wxITEM_NORMAL},
        {0, ID_MENU_SAVE_SHRED_RECORD, "Save shred &record...",
         "Save what the last Shred did to each file, one line of JSON per file, at the end of a file.", wxITEM_NORMAL},
        {0, ID_MENU_QUIT, "&Quit\tAlt-F4", "Quit the application", wxITEM_NORMAL},
        {1, ID_MENU_COPY, "&Copy\tCtrl-C", "Copy the hash result to the clipboard...", wxITEM_NORMAL},
        {1, ID_MENU_PASTE, "&Paste\tCtrl-V",
         "Get text from the clipboard to hash (alternative to manually typing text via 'Text Entry' button).",
         wxITEM_NORMAL},
        {1, ID_MENU_DELETE, "&Delete\tAlt-D", "Delete the contents of the clipboard...", wxITEM_NORMAL},
        {1, ID_MENU_CLEAR, "C&lear\tAlt-L", "Clears text area...", wxITEM_NORMAL},
        {2, ID_MENU_HASH_ONLY, "&Hash Only\tAlt-H", "Files will be hashed without verifying...", wxITEM_RADIO},
        {2, ID_MENU_VERIFY, "&Verify Hash\tAlt-V",
         "File's hash will be verified with the user supplied hash after calculating...", wxITEM_RADIO},
        {2, ID_MENU_SHRED, "&Shred\tAlt-S", "Shred/Wipe file(s) (will not be recoverable).", wxITEM_RADIO},
        {2, wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
        {2, ID_MENU_SET_PASSES, "Set pass&es for Wipe\tAlt-E",
         "Set the number of times random data is to be written over the file.", wxITEM_NORMAL},
        {3, ID_MENU_INSTRUCTIONS, "&Instructions\tF1", "Shows operational instructions (manual).", wxITEM_NORMAL},
        {3, ID_MENU_ABOUT, "&About\tF2", "Show info about this application...", wxITEM_NORMAL},
    };
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"&File", "&Edit", "O&ptions", "&Help"};
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ(bar->GetMenuLabel(m), titles[m]);
    // The frame's own menu pointers must be the very menus on the bar, because MenuStates and the
    // mode tests reach the Options menu through the pointer.
    EXPECT_EQ(bar->GetMenu(0), Probe(frame).FileMenu());
    EXPECT_EQ(bar->GetMenu(1), Probe(frame).EditMenu());
    EXPECT_EQ(bar->GetMenu(2), Probe(frame).OptionsMenu());

    // Holds, per menu, how many of its rows have been seen, which is also the position of its next
    // item. Rows of one menu must therefore stand in menu order. At the end the counts are 8, 4, 5
    // and 2, the sizes the menus must have.
    size_t position[4] = {};
    for (const Item& item : expected)
    {
        SCOPED_TRACE(item.label);
        wxMenuItem* actual = bar->GetMenu(item.menu)->FindItemByPosition(position[item.menu]++);
        ASSERT_NE(actual, nullptr);
        EXPECT_EQ(actual->GetKind(), item.kind);
        // A separator has no text or help to compare. Its position was already counted above, so
        // the items after it are still found in the right place.
        if (item.kind == wxITEM_SEPARATOR)
            continue;
        EXPECT_EQ(actual->GetId(), item.id);
        EXPECT_EQ(actual->GetItemLabel(), item.label);
        EXPECT_EQ(actual->GetHelp(), item.help);
        EXPECT_TRUE(actual->IsEnabled());
    }
    // Finds an extra item at the end of a menu, which the loop over the expected rows would not
    // look at.
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ(bar->GetMenu(m)->GetMenuItemCount(), position[m]);
}

// The original ten first, in their order and with their names, then the
// algorithms added later.
TEST_F(MainWindow, ChooserListsTheTenThenTheLaterAlgorithmsReadOnlyAndStoresThePick)
{
    // Every row is offered, in the catalogue's order after the prompt; the
    // catalogue's own test holds the original ten first.
    std::vector<wxString> entries = {"Select Hashing Algorithm"};
    // The prompt takes index 0, so the catalogue's row n is found at chooser index n + 1.
    for (const DigestAlgorithm& row : DigestCatalogue())
        entries.push_back(row.name);
    wxBitmapComboBox* chooser = Chooser(frame);
    ASSERT_EQ(chooser->GetCount(), entries.size());
    for (unsigned i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(chooser->GetString(i), entries[i]);
        // The control could show a picture beside each entry, but none is set.
        EXPECT_FALSE(chooser->GetItemBitmap(i).IsOk());
    }
    // The 1 steps over the prompt: kOriginalTen[0] is compared with entry 1, and so on.
    for (std::size_t i = 0; i < kOriginalTen.size(); ++i)
        EXPECT_EQ(chooser->GetString(1 + i), kOriginalTen[i]) << "the original ten first, in their order";
    EXPECT_TRUE(chooser->HasFlag(wxCB_READONLY));

    // The prompt is picked in the middle as well: going back to it must store its text in place of
    // WHIRLPOOL, rather than leave the earlier algorithm in force.
    for (const char* name : {"SHA-256", "WHIRLPOOL", "Select Hashing Algorithm", "XXH128", "BLAKE3", "ADLER32"})
    {
        ChooseAlgorithm(name);
        EXPECT_EQ(Probe(frame).Algorithm(), name);
    }
}

TEST_F(MainWindow, ChooserSelectionByKeyStoresTheAlgorithm)
{
    // A real key on the focused chooser sends the selection event the table routes.
    frame->Raise();
    // The key goes to the control with the focus, and the pump lets GTK carry out the focus change
    // before the key is sent.
    Chooser(frame)->SetFocus();
    PumpEvents(100);
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    // One step down from the prompt lands on the first algorithm, ADLER32. The key travels through
    // the display server and comes back as an event, so the value is waited for, up to 3 seconds,
    // rather than read at once.
    ASSERT_TRUE(PumpUntil([&] { return Probe(frame).Algorithm() == "ADLER32"; }, 3000))
        << "m_algorithm is " << Probe(frame).Algorithm().utf8_string();
}

TEST_F(MainWindow, ModeMenuAndToolsStayInStepBothWays)
{
    // One mode change and the state it must leave. The list also repeats a mode that is already
    // on, Verify by menu and Shred by tool: choosing it again must keep it on, not switch it off.
    struct Step
    {
        int id;
        const char* states; // the same for the tools and the menu items
    };
    // A tool click: the toolkit toggles the tool, then sends the command.
    // A menu choice: the toolkit checks the item, then sends the command.
    const Step steps[] = {
        {ID_TOOL_VERIFY, "010"}, {ID_MENU_SHRED, "001"}, {ID_TOOL_HASH_ONLY, "100"}, {ID_MENU_VERIFY, "010"},
        {ID_MENU_VERIFY, "010"}, {ID_TOOL_SHRED, "001"}, {ID_TOOL_SHRED, "001"},     {ID_MENU_HASH_ONLY, "100"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.id);
        // The id alone tells which control to set. This relies on the tool ids used in the steps
        // being at or above ID_TOOL_ENTER_TEXT and the menu ids being below it; renumbering the
        // ids can break the choice.
        if (step.id >= ID_TOOL_ENTER_TEXT)
            frame->GetToolBar()->ToggleTool(step.id, true);
        else
            Probe(frame).OptionsMenu()->Check(step.id, true);
        // Sends just the command, so the control set above is the side the user touched, and the
        // handler has to bring the other side into step.
        Send(step.id);
        EXPECT_EQ(ToolStates(frame), step.states);
        EXPECT_EQ(MenuStates(frame), step.states);
    }
    EXPECT_EQ(frame->CurrentMode(), DigestMain::Mode::HashOnly);
    // No command is sent from here on. The toggled tool by itself must change the answer, so
    // CurrentMode has to follow the toolbar and not a copy that a handler updates.
    frame->GetToolBar()->ToggleTool(ID_TOOL_VERIFY, true);
    EXPECT_EQ(frame->CurrentMode(), DigestMain::Mode::Verify);
    frame->GetToolBar()->ToggleTool(ID_TOOL_SHRED, true);
    EXPECT_EQ(frame->CurrentMode(), DigestMain::Mode::Shred);
}

TEST_F(MainWindow, BusyStateDisablesExactlyTheListedControls)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // What would change the input or the mode of a run is disabled, while copying, clearing, the
    // help items and Quit stay usable. The toolbar lists below follow the same split.
    const int disabledItems[] = {ID_MENU_OPEN_FILE, ID_MENU_ENTER_TEXT, ID_MENU_PASTE,
                                 ID_MENU_HASH_ONLY, ID_MENU_VERIFY,     ID_MENU_SHRED};
    const int enabledItems[] = {ID_MENU_QUIT,       ID_MENU_COPY,         ID_MENU_DELETE, ID_MENU_CLEAR,
                                ID_MENU_SET_PASSES, ID_MENU_INSTRUCTIONS, ID_MENU_ABOUT};
    const int disabledTools[] = {ID_TOOL_OPEN_FILE, ID_TOOL_ENTER_TEXT, ID_TOOL_PASTE,
                                 ID_TOOL_HASH_ONLY, ID_TOOL_VERIFY,     ID_TOOL_SHRED};
    const int enabledTools[] = {ID_TOOL_COPY, ID_TOOL_DELETE};
    // Taken before the controls are disabled, to show that the busy cursor is a change and not
    // what the frame had anyway.
    const std::string idleCursor = CursorName(frame);

    frame->DisableControls();
    PumpEvents(50);
    for (int id : disabledItems)
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
    for (int id : enabledItems)
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : disabledTools)
        EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(id)) << id;
    for (int id : enabledTools)
        EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(id)) << id;
    EXPECT_FALSE(ProcessButton(frame)->IsEnabled());
    // The chooser is not part of the busy state: it stays enabled while the process button beside
    // it doesn't.
    EXPECT_TRUE(Chooser(frame)->IsEnabled());
    // Dividers are disabled from the start. They are looked at in both states because
    // EnableControls must not switch them on along with the real tools.
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_TOOL_SEPARATOR_1));
    const std::string busyCursor = CursorName(frame);
    EXPECT_NE(busyCursor, idleCursor);
    EXPECT_EQ(busyCursor, "150"); // GDK_WATCH: GTK's arrow-with-hourglass

    frame->EnableControls();
    PumpEvents(50);
    for (int id : disabledItems)
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : disabledTools)
        EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(id)) << id;
    // The caller enables the process button itself.
    EXPECT_FALSE(ProcessButton(frame)->IsEnabled());
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_TOOL_SEPARATOR_2));
    // Compared with the arrow's number and not with idleCursor: a frame on which no cursor was
    // ever set reads as "default", while after a run the arrow is set by name.
    EXPECT_EQ(CursorName(frame), "68"); // GDK_LEFT_PTR: the arrow
}

// The centre of the toolbar's item at position index, on the screen.
wxPoint ToolCentreOnScreen(wxToolBar* toolBar, int index)
{
    // The toolbar's handle may be a container around the GTK toolbar. In that case its child is
    // the widget the gtk_toolbar calls need.
    GtkWidget* widget = toolBar->GetHandle();
    if (GTK_IS_BIN(widget) && !GTK_IS_TOOLBAR(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(GTK_TOOLBAR(widget), index));
    GtkWidget* top = gtk_widget_get_toplevel(item);
    GtkAllocation size;
    gtk_widget_get_allocation(item, &size);
    int x = 0, y = 0, originX = 0, originY = 0;
    // The centre is first worked out inside the top-level window, then moved by that window's
    // place on the screen. An item of 40 by 50 whose corner is at 100,60, in a window at 300,200,
    // has its centre at 120,85 in the window and at 420,285 on the screen.
    gtk_widget_translate_coordinates(item, top, size.width / 2, size.height / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    return wxPoint(originX + x, originY + y);
}

TEST_F(MainWindow, DividerToolsSendNothingWhenClicked)
{
    frame->Raise();
    PumpEvents(200);
    std::vector<int> clicked;
    // A handler bound at run time is asked before the frame's event table. Skip passes the event
    // on, so the frame still handles the command; without it the Verify click at the end would not
    // reach the menu and MenuStates would stay "100".
    frame->Bind(wxEVT_TOOL, [&](wxCommandEvent& event) {
        clicked.push_back(event.GetId());
        event.Skip();
    });
    wxUIActionSimulator sim;
    auto click = [&](int index) {
        // Events are pumped between the move and the click, so the toolbar has seen the pointer
        // arrive before the button goes down.
        sim.MouseMove(ToolCentreOnScreen(frame->GetToolBar(), index));
        PumpEvents(100);
        sim.MouseClick();
        PumpEvents(200);
    };
    // Real clicks on the two dividers (positions 2 and 6 of the bar), then on
    // the Verify tool beside them, which shows that the clicks land.
    ASSERT_EQ(frame->GetToolBar()->GetToolPos(ID_TOOL_SEPARATOR_1), 2);
    ASSERT_EQ(frame->GetToolBar()->GetToolPos(ID_TOOL_SEPARATOR_2), 6);
    click(2);
    click(6);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(ToolStates(frame), "100");
    // The same kind of click on a live tool must be recorded; without that, an empty list for the
    // dividers could just mean that the clicks missed.
    click(frame->GetToolBar()->GetToolPos(ID_TOOL_VERIFY));
    EXPECT_EQ(clicked, std::vector<int>{ID_TOOL_VERIFY});
    EXPECT_EQ(ToolStates(frame), "010");
    EXPECT_EQ(MenuStates(frame), "010");
}

TEST_F(MainWindow, ClearEmptiesOnlyTheStatusArea)
{
    StatusArea(frame)->AppendText("line one\nline two\n");
    // These stand for what a run leaves behind. Clear is about the text on show, so the file list,
    // the digests and the digest that Copy would use must survive it.
    Probe(frame).AddFile("/tmp/a");
    Probe(frame).AddDigest("abc");
    Probe(frame).SetLastDigest("abc");
    Send(ID_MENU_CLEAR);
    EXPECT_TRUE(StatusArea(frame)->IsEmpty());
    EXPECT_EQ(Probe(frame).Files().size(), 1u);
    EXPECT_EQ(Probe(frame).Digests().size(), 1u);
    EXPECT_EQ(Probe(frame).LastDigest(), "abc");
    Send(ID_MENU_CLEAR); // on an empty area: nothing happens
    EXPECT_TRUE(StatusArea(frame)->IsEmpty());
}

TEST_F(MainWindow, AboutShowsTheSameDialogCentredEachTime)
{
    const wxString aboutText = "       Tallyhash is a free and easy to use hashing utility which produces the user\n"
                               "       selected digest (checksum) of any file or text, which can then be used to\n"
                               "       confirm the file's authenticity, hash passwords, or many other security\n"
                               "       related applications.";
    // The dialog's address in each round, compared with the frame's own dialog after the loop: it
    // is shown and hidden again, not built anew.
    wxDialog* seen[2] = {};
    for (int round = 0; round < 2; ++round)
    {
        // The first round moves the frame by nothing, the second by 40 across and 20 down. A
        // dialog that kept its first place would then be 40 off against the 2 pixels allowed
        // across. The 20 down would pass within the 30 allowed, so it is the x check that tells.
        frame->Move(frame->GetPosition() + wxPoint(40 * round, 20 * round));
        // The checks run inside the callback, while the dialog is up and placed; after Send
        // returns it is closed again.
        wxTEST_DIALOG(Send(ID_MENU_ABOUT), ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
                          seen[round] = dlg;
                          EXPECT_EQ(dlg->GetTitle(), "About Tallyhash...");
                          EXPECT_FALSE(dlg->HasFlag(wxRESIZE_BORDER));
                          EXPECT_FALSE(dlg->HasFlag(wxMAXIMIZE_BOX));
                          EXPECT_FALSE(dlg->HasFlag(wxMINIMIZE_BOX));
                          EXPECT_TRUE(dlg->HasFlag(wxCLOSE_BOX));
                          EXPECT_EQ(dlg->GetParent(), frame);
                          const wxPoint dialogCentre = dlg->GetRect().GetPosition() + dlg->GetSize() / 2;
                          const wxPoint frameCentre = frame->GetRect().GetPosition() + frame->GetSize() / 2;
                          EXPECT_NEAR(dialogCentre.x, frameCentre.x, 2);
                          EXPECT_NEAR(dialogCentre.y, frameCentre.y, 30);
                          bool textFound = false, okFound = false;
                          // The children are searched by type, text and id rather than by
                          // position, so the layout may change without touching this test.
                          for (wxWindow* child : dlg->GetChildren())
                          {
                              if (auto* text = dynamic_cast<wxStaticText*>(child))
                                  textFound = textFound || text->GetLabel() == aboutText;
                              okFound = okFound || child->GetId() == wxID_OK;
                          }
                          EXPECT_TRUE(textFound);
                          EXPECT_TRUE(okFound);
                      }));
    }
    EXPECT_EQ(seen[0], Probe(frame).AboutDialog());
    EXPECT_EQ(seen[1], Probe(frame).AboutDialog());
}

TEST_F(MainWindow, InstructionsPointToTheDocsFolder)
{
    BoxInfo box;
    // The box is gone when the macro ends, so its details are recorded in box and the parent is
    // checked afterwards.
    wxTEST_DIALOG(Send(ID_MENU_INSTRUCTIONS),
                  ExpectBox(wxID_OK)
                      .Text("Instructions on how to operate Tallyhash can be found within\nthe \"docs\" folder "
                            "where you've installed this software.")
                      .Caption("Instructions...")
                      .Style(wxOK | wxICON_QUESTION)
                      .Record(&box));
    EXPECT_EQ(box.parent, frame);
}

TEST_F(MainWindow, EveryToolStaysOnTheBar)
{
    // No tool may end up hidden in an overflow menu at the initial width.
    const wxRect bar = frame->GetToolBar()->GetClientRect();
    // The best size is the width at which every tool fits. If it were more than the bar has, GTK
    // would move the last tools into the overflow menu.
    wxSize needed = frame->GetToolBar()->GetBestSize();
    EXPECT_LE(needed.x, bar.width);
}

TEST_F(MainWindow, PicturesLoadFromTheImagesFolder)
{
    // The dividers are in the list too: they are tools with a picture of their own.
    for (int id : {ID_TOOL_OPEN_FILE, ID_TOOL_ENTER_TEXT, ID_TOOL_SEPARATOR_1, ID_TOOL_COPY, ID_TOOL_PASTE,
                   ID_TOOL_DELETE, ID_TOOL_SEPARATOR_2, ID_TOOL_HASH_ONLY, ID_TOOL_VERIFY, ID_TOOL_SHRED})
        EXPECT_TRUE(frame->GetToolBar()->FindById(id)->GetNormalBitmap().IsOk()) << id;
}

// A plain TEST without the fixture, because the window has to be built while the working directory
// is a folder without pictures.
TEST(MainWindowStartUp, WithoutImagesFolderToolsKeepTheirLabels)
{
    TempDir empty;
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(empty.Path().string())));
    DigestMain* frame = new DigestMain("Tallyhash Hashing Utility");
    // Put back as soon as the constructor is done, which is when the pictures are looked for. The
    // tests that follow need their images folder again, whatever the checks below find.
    wxSetWorkingDirectory(before);
    frame->Show(true);
    PumpEvents(20);
    EXPECT_EQ(frame->GetToolBar()->GetToolsCount(), 10u);
    for (int id : {ID_TOOL_OPEN_FILE, ID_TOOL_SHRED})
    {
        const wxToolBarToolBase* tool = frame->GetToolBar()->FindById(id);
        EXPECT_FALSE(tool->GetNormalBitmap().IsOk());
        EXPECT_FALSE(tool->GetLabel().empty());
    }
    EXPECT_TRUE(ProcessButton(frame)->IsShown());
    // Destroy on a frame only schedules the deletion; the pump gives the application the idle time
    // in which it happens.
    frame->Destroy();
    PumpEvents(20);
}

TEST_F(MainWindow, GrowingGivesTheSpaceToTheStatusArea)
{
    const wxSize before = StatusArea(frame)->GetSize();
    const wxSize frameBefore = frame->GetSize();
    // The button may move down as the window grows, so its x alone is compared later.
    const wxPoint buttonBefore = ProcessButton(frame)->GetPosition();
    frame->SetSize(900, 600);
    PumpEvents(100);
    frame->Layout();
    const wxSize after = StatusArea(frame)->GetSize();
    // The status area must take the whole gain. From a 600 by 350 frame to 900 by 600 that is 300
    // across and 250 down, which leaves nothing for the other controls.
    EXPECT_EQ(after.x - before.x, 900 - frameBefore.x);
    EXPECT_EQ(after.y - before.y, 600 - frameBefore.y);
    EXPECT_EQ(ProcessButton(frame)->GetPosition().x, buttonBefore.x);
    // Smaller than the minimum in both directions: the frame has to stop at its minimum size
    // instead of following.
    frame->SetSize(300, 200);
    PumpEvents(100);
    EXPECT_GE(frame->GetSize().x, 600);
    EXPECT_GE(frame->GetSize().y, 350);
}

TEST_F(MainWindow, QuitAndCloseDestroyTheWindowWithoutAsking)
{
    // Kept because the frame is deleted during the pump below; afterwards the id can still be
    // looked up, the pointer can't be used.
    wxWindowID id = frame->GetId();
    Send(ID_MENU_QUIT);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    PumpEvents(50);
    EXPECT_EQ(wxWindow::FindWindowById(id), nullptr);
    // The first window is gone, so the second way to close needs a new one. It goes into the
    // fixture's own pointer.
    frame = new DigestMain("Tallyhash Hashing Utility");
    frame->Show(true);
    frame->Close(); // the close box or Alt-F4
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    PumpEvents(50);
    // The window was deleted in the pump. Clearing the pointer keeps later code from using it.
    frame = nullptr;
}

TEST_F(MainWindow, CloseDuringARunWaitsForItsEnd)
{
    // Between BeginRun and EndRun a Close is noted but not carried out, since the run still uses
    // the window. EndRun then finds the request and destroys the frame, without a second Close.
    frame->BeginRun();
    frame->Close();
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_TRUE(frame->CloseRequested());
    frame->EndRun();
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    PumpEvents(50);
    frame = nullptr;
}

// Real keys: every shortcut reaches its command, also Alt-H and Alt-E, whose
// letters are the mnemonics of the Help and Edit menus.
TEST_F(MainWindow, ShortcutsTriggerTheirCommands)
{
    frame->Raise();
    // The keys need a focused control inside the window, and a button has no use for the letters
    // itself, so they are free to act as shortcuts.
    ProcessButton(frame)->SetFocus();
    PumpEvents(200);
    wxUIActionSimulator sim;
    auto press = [&](int key, int modifiers) {
        sim.Char(key, modifiers);
        PumpEvents(150);
    };

    press('v', wxMOD_ALT);
    EXPECT_EQ(ToolStates(frame), "010");
    EXPECT_EQ(MenuStates(frame), "010");
    press('s', wxMOD_ALT);
    EXPECT_EQ(ToolStates(frame), "001");
    // The mode is Shred at this point, so Alt-H has a visible change to make. Had the Help menu
    // opened instead, the string would still be "001".
    press('h', wxMOD_ALT);
    EXPECT_EQ(ToolStates(frame), "100");
    EXPECT_EQ(MenuStates(frame), "100");

    StatusArea(frame)->AppendText("x");
    press('l', wxMOD_ALT);
    EXPECT_TRUE(StatusArea(frame)->IsEmpty());

    wxTEST_DIALOG(press(WXK_F1, wxMOD_NONE), ExpectBox(wxID_OK).Caption("Instructions..."));
    wxTEST_DIALOG(press(WXK_F2, wxMOD_NONE),
                  ExpectDialog(wxID_OK, [](wxDialog* dlg) { EXPECT_EQ(dlg->GetTitle(), "About Tallyhash..."); }));
    // The dialog is answered with 7, different from the starting 3, so the check below shows that
    // the typed value was stored.
    wxTEST_DIALOG(press('e', wxMOD_ALT), ExpectNumber(7).Then([](wxNumberEntryDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle(), "Select number of passes...");
    }));
    EXPECT_EQ(Probe(frame).WipePasses(), 7);
}

// ---- Shortcuts and the mode around a run ----

namespace
{

// Has a small file ready and can make a Verify run that ends in a failure, so that the tests can
// look at the focus and the shortcuts that a run leaves behind.
class KeysAroundARun : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        file = dir.Wx("a.txt");
        dir.Write("a.txt", "abc");
        frame->Raise();
        PumpEvents(200);
    }
    void Press(int key, int modifiers)
    {
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        PumpEvents(150);
    }
    // A Verify run over one file whose supplied digest does not match.
    void RunFailedVerify()
    {
        // Setting the selection from code sends no event, so the frame would not hear of the
        // algorithm. It is stored through the probe on the next line.
        Chooser(frame)->SetSelection(Chooser(frame)->FindString("MD5"));
        Probe(frame).SetAlgorithm("MD5");
        // The order of a real click: the tool is toggled first, then its command is sent, which
        // brings the menu into step.
        frame->GetToolBar()->ToggleTool(ID_TOOL_VERIFY, true);
        Send(ID_TOOL_VERIFY);
        // The list is emptied first because a test may call this more than once. Otherwise the
        // second run would have two files and ask for more answers than are given below.
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).AddFile(file);
        // The run starts with the focus in a known place, which TheRunGivesTheFocusBack compares
        // with afterwards.
        ProcessButton(frame)->SetFocus();
        PumpEvents(100);
        // The answers are used in the order the dialogs come: first the supplied digest, then the
        // box with the outcome. An MD5 digest has 32 hex digits, so "0000" cannot match.
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectText("0000"), ExpectBox(wxID_OK).Caption("Failed..."));
        PumpEvents(100);
    }

    TempDir dir;
    wxString file;
};

} // namespace

TEST_F(KeysAroundARun, ModeShortcutsReachTheirCommandsAfterARun)
{
    // One state of the focus after a run. The same keys are pressed in each, because a shortcut
    // that depends on the focused control works in one state and fails in another.
    struct Case
    {
        const char* name;
        std::function<void(DigestMain*)> afterRun;
    };
    const Case cases[] = {
        {"focus as the run left it", [](DigestMain*) {}},
        // Disabling the focused control leaves no control with the focus, as a
        // run used to.
        {"no control has the focus",
         [](DigestMain* f) {
             ProcessButton(f)->SetFocus();
             PumpEvents(100);
             ProcessButton(f)->Enable(false);
             PumpEvents(100);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with a new run, which also puts the mode back to Verify. Without it the
        // second case would begin in Shred, where the first one ended.
        RunFailedVerify();
        c.afterRun(frame);
        Press('h', wxMOD_ALT);
        EXPECT_EQ(ToolStates(frame), "100");
        EXPECT_EQ(MenuStates(frame), "100");
        Press('s', wxMOD_ALT);
        EXPECT_EQ(ToolStates(frame), "001");
        EXPECT_EQ(MenuStates(frame), "001");
        wxTEST_DIALOG(Press('e', wxMOD_ALT), ExpectNumber(4));
        EXPECT_EQ(Probe(frame).WipePasses(), 4);
        // The second case left the button disabled; this puts it back.
        ProcessButton(frame)->Enable(true);
    }
}

TEST_F(KeysAroundARun, TheRunGivesTheFocusBack)
{
    RunFailedVerify();
    EXPECT_EQ(wxWindow::FindFocus(), ProcessButton(frame));
    // The second round starts from another control: a run that simply put the focus on its button
    // would pass the first check and fail this one.
    StatusArea(frame)->SetFocus();
    PumpEvents(100);
    // Sent directly, since RunFailedVerify would move the focus to the button. The file, algorithm
    // and mode are still those of the first run.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectText("0000"), ExpectBox(wxID_OK).Caption("Failed..."));
    PumpEvents(100);
    EXPECT_EQ(wxWindow::FindFocus(), StatusArea(frame));
}

TEST_F(KeysAroundARun, ModeShortcutsDuringARunChangeNothing)
{
    const wxString big = dir.Wx("big.bin");
    // 1536 << 20 is 1,610,612,736 bytes. The file is grown by its size and not written, so it is
    // made at once but takes long to hash. The run has to outlast the 150 ms of the timer and the
    // four key presses of 150 ms each.
    std::filesystem::resize_file(dir.Write("big.bin", ""), 1536ull << 20);
    Probe(frame).SetAlgorithm("SHA-256");
    Probe(frame).AddFile(big);
    std::string toolsDuring, menusDuring;
    wxTimer timer;
    // The timer fires inside the run, as the run handles events while it works. Press pumps events
    // as well, so the keys are dealt with before the run goes on.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The last key is Alt-V, not the starting mode, so a shortcut that got through would leave
        // the state at "010" when it is read.
        for (int key : {'v', 's', 'h', 'v'})
            Press(key, wxMOD_ALT);
        // Read here, while the run is still on. If the timer never fired in time, both strings
        // stay empty and fail against "100".
        toolsDuring = ToolStates(frame);
        menusDuring = MenuStates(frame);
    });
    timer.StartOnce(150);
    bool ranHashOnly = false;
    // The caption is that of a plain hashing result, which shows that the mode at the start of the
    // run was kept to its end.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ExpectBox(wxID_NO).Then([&](const BoxInfo& box) { ranHashOnly = box.caption == "Result..."; }));
    EXPECT_EQ(toolsDuring, "100");
    EXPECT_EQ(menusDuring, "100");
    EXPECT_TRUE(ranHashOnly);
    // Read again after the run: the keys must be dropped, not kept waiting and carried out once
    // the controls are enabled.
    EXPECT_EQ(ToolStates(frame), "100");
    EXPECT_EQ(MenuStates(frame), "100");
}

TEST_F(MainWindow, AboutBannerIsCentredAndTheTextKeepsAMargin)
{
    wxDialog* about = Probe(frame).AboutDialog();
    // Shown without being modal, so that the test keeps control and can measure the laid-out
    // children.
    about->Show();
    PumpEvents(150);
    wxStaticBitmap* banner = nullptr;
    wxStaticText* text = nullptr;
    for (wxWindow* child : about->GetChildren())
    {
        // Takes the first picture and the first text among the children; later ones of the same
        // type are passed over.
        if (!banner)
            banner = dynamic_cast<wxStaticBitmap*>(child);
        if (!text)
            text = dynamic_cast<wxStaticText*>(child);
    }
    ASSERT_TRUE(banner && text);
    const int width = about->GetClientSize().x;
    const wxRect picture = banner->GetRect();
    // GetRight is the last pixel inside the rectangle, hence the extra 1. A banner 400 wide at 50
    // in a width of 500 has its right edge at 449, which leaves 500 - 449 - 1 = 50 on the right.
    // An odd remainder can't be halved, so a difference of 1 is allowed.
    EXPECT_LE(std::abs(picture.GetLeft() - (width - picture.GetRight() - 1)), 1)
        << "banner " << picture.GetLeft() << ".." << picture.GetRight() << " in " << width;
    EXPECT_GE(width - text->GetRect().GetRight() - 1, 10) << "the text runs to the dialog's edge";
    // The dialog belongs to the frame and is hidden, not destroyed.
    about->Hide();
}

namespace
{

// The main window under a real window manager, started before the window so
// that it is managed from the start, as on a desktop; ended (by its id) after.
class UnderAWindowManager : public FrameTest
{
protected:
    void SetUp() override
    {
        // The child process turns into the window manager. If that program can't be run, the child
        // leaves through _exit with 127, so it never goes on as a second copy of the test program.
        m_manager = ::fork();
        if (m_manager == 0)
        {
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int code = -1;
        // The new process needs time to take over the display, so the question is asked again for
        // up to 10 seconds until the command ends with code 0. On a machine without the window
        // manager the test is skipped, not failed.
        const bool managed = PumpUntil(
            [&] {
                RunWhilePumping("xprop -root _NET_SUPPORTING_WM_CHECK", &code);
                return code == 0;
            },
            10000);
        if (!managed)
            GTEST_SKIP() << "no window manager could be started (openbox)";
        FrameTest::SetUp();
        // A managed window appears when the manager has placed it, not when Show returns. The
        // further half second lets its final size and decorations settle.
        PumpUntil([&] { return frame->IsShownOnScreen(); }, 5000);
        PumpEvents(500);
    }
    void TearDown() override
    {
        // The window goes first, while its manager is still running.
        FrameTest::TearDown();
        // The id is -1 when fork failed, and kill with -1 would signal every process this user may
        // signal. Waiting for the child afterwards clears it from the process table and makes sure
        // it has let go of the display before the next test starts its own.
        if (m_manager > 0)
        {
            ::kill(m_manager, SIGTERM);
            ::waitpid(m_manager, nullptr, 0);
        }
    }

private:
    // The process id of the window manager, or -1 before the fork and after one that failed.
    pid_t m_manager = -1;
};

} // namespace

TEST_F(UnderAWindowManager, EveryToolIsOnTheBarAtTheStartingAndTheSmallestSize)
{
    // A tool pushed into the overflow menu would hide which mode is on.
    const auto everyToolShown = [this] {
        // Gives the positions of the hidden tools as text, for example "8 9 " for the last two of
        // ten, and an empty string when none is hidden. The failure message then names the tools.
        // GTK marks an item it moved to the overflow menu as not child-visible, and that mark is
        // what is read.
        GtkWidget* widget = frame->GetToolBar()->GetHandle();
        if (GTK_IS_BIN(widget) && !GTK_IS_TOOLBAR(widget))
            widget = gtk_bin_get_child(GTK_BIN(widget));
        GtkToolbar* bar = GTK_TOOLBAR(widget);
        std::string hidden;
        for (int i = 0; i < gtk_toolbar_get_n_items(bar); ++i)
            if (!gtk_widget_get_child_visible(GTK_WIDGET(gtk_toolbar_get_nth_item(bar, i))))
                hidden += std::to_string(i) + " ";
        return hidden;
    };
    EXPECT_EQ(everyToolShown(), "") << "tools in the overflow menu at the starting size";
    // The smallest size is tried as well because the bar is tightest there. Events are pumped,
    // since the manager has to agree to the new size before GTK lays out the bar again.
    frame->SetSize(frame->GetMinSize());
    PumpEvents(500);
    EXPECT_EQ(everyToolShown(), "") << "tools in the overflow menu at the smallest size";
}

namespace
{

// Counts the GTK and GObject criticals logged while it lives.
class CriticalCounter
{
public:
    // Each handler replaces GLib's default one for its domain and level and gets this object's
    // address, so the object must stay where it is until the destructor has run.
    CriticalCounter()
    {
        for (const char* domain : {"Gtk", "GLib-GObject"})
            m_handlers.emplace_back(domain, g_log_set_handler(domain, G_LOG_LEVEL_CRITICAL, Count, this));
    }
    // Must run before the object goes: a handler left in place would be called with the address of
    // a dead object.
    ~CriticalCounter()
    {
        for (const auto& [domain, id] : m_handlers)
            g_log_remove_handler(domain, id);
    }
    int Count() const { return m_count; }
    const std::string& Last() const { return m_last; }

private:
    // Static because GLib calls a plain function; the last argument brings the object back. It
    // shares its name with the getter above, and the handler type that g_log_set_handler takes
    // picks this one.
    static void Count(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        auto* counter = static_cast<CriticalCounter*>(self);
        ++counter->m_count;
        // The latest message is kept so that a failed check can show what was logged and not just
        // how often.
        counter->m_last = message ? message : "";
    }
    // A handler id is valid within its own domain, so the two are kept together for the removal.
    std::vector<std::pair<const char*, guint>> m_handlers;
    int m_count = 0;
    std::string m_last;
};

} // namespace

TEST_F(UnderAWindowManager, KeysOnTheFocusedChooserLogNoCriticals)
{
    // The chooser has the focus at the start; Alt-T and plain keys reach it.
    ChooseAlgorithm("MD5");
    frame->Raise();
    Chooser(frame)->SetFocus();
    PumpEvents(200);
    // Made after the window is set up and focused, so it counts what the keys cause and not what
    // start-up may log.
    CriticalCounter criticals;
    // Alt-T must open the text entry although the chooser has the focus. Cancelling it leads to
    // the box about missing text, so two answers are needed, in this order.
    wxTEST_DIALOG(
        {
            wxUIActionSimulator().Char('T', wxMOD_ALT);
            PumpEvents(500);
        },
        ExpectText("", wxID_CANCEL), ExpectBox(wxID_OK).Text("No text was entered."));
    // A plain letter goes to the chooser itself, which is the second way a key can reach it.
    wxUIActionSimulator().Char('x');
    PumpEvents(300);
    EXPECT_EQ(criticals.Count(), 0) << criticals.Last();
}

TEST_F(UnderAWindowManager, ProgressLabelIsWholeAtTheSmallestWidth)
{
    // A long run at the window's smallest width: every label shown fits the
    // room the label has.
    TempDir dir;
    const auto big = dir.Write("big.bin", "");
    // 3 << 30 is 3,221,225,472 bytes, again grown and not written, so the run lasts long enough
    // for several samples.
    std::filesystem::resize_file(big, 3ull << 30);
    frame->SetSize(frame->GetMinSize());
    PumpEvents(300);
    ChooseAlgorithm("SHA-256");
    Probe(frame).AddFile(WxPath(big));
    // Each label that did not fit, with the room it had. The samples are gathered during the run
    // and judged after it.
    std::vector<std::string> cut;
    int samples = 0;
    wxTimer sample;
    sample.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxStaticText* label = Probe(frame).Progress().Label();
        // Early in a run the progress may be hidden or have no speed yet. Only labels with a speed
        // are measured and counted.
        if (!Probe(frame).Progress().Shown() || !label->GetLabel().Contains("MB/s"))
            return;
        ++samples;
        wxClientDC dc(label);
        dc.SetFont(label->GetFont());
        // Measured with the label's own font and over several lines, as the label may be broken
        // into lines. The height gets 2 pixels of leeway, the width none.
        const wxSize text = dc.GetMultiLineTextExtent(label->GetLabel());
        if (text.x > label->GetSize().x || text.y > label->GetSize().y + 2)
            cut.push_back(label->GetLabel().utf8_string() + " in " + std::to_string(label->GetSize().x) + "x" +
                          std::to_string(label->GetSize().y));
    });
    sample.Start(100);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Result..."));
    // Stopped before the results are read, so no sample is added after the run.
    sample.Stop();
    // Without this, a run too short for a single sample would pass with nothing measured.
    EXPECT_GT(samples, 0) << "no label with a speed was seen";
    // The text after << is worked out only when the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(cut.empty()) << cut.front();
}

TEST_F(FrameTest, ProcessButtonSitsLevelWithTheChooserWithRoomAroundItsLabel)
{
    // Also run at GDK_SCALE=2 (ctest's gui_main_window_scale2).
    wxWindow* chooser = wxWindow::FindWindowByName("bitmapComboBox", frame);
    wxButton* button = ProcessButton(frame);
    ASSERT_NE(chooser, nullptr);
    PumpEvents(100);
    const wxRect c = chooser->GetRect();
    const wxRect b = button->GetRect();
    const wxSize text = button->GetTextExtent(button->GetLabel());
    // The room is measured in characters, so it grows with the font. At a character width of 8 the
    // button must be at least 8 pixels wider and 4 higher than its label, both sides taken
    // together.
    const int em = button->GetCharWidth();
    // Level: the centres on one line, give or take a pixel of rounding.
    EXPECT_NEAR(b.y + b.height / 2.0, c.y + c.height / 2.0, 1.0);
    // Room on both sides of the label, and above and below it.
    EXPECT_GE(b.width - text.x, em);
    EXPECT_GE(b.height - text.y, em / 2);
}

// What the rows must hold among themselves for the window built from them to
// work; the texts themselves are checked against fixed lists above.
TEST(CommandRows, IdsRoutedKeysAndModesAreEachUsedOnce)
{
    // Starts with the two buttons that have no row, so that no row can take their ids. Menu, tool
    // and divider ids go into the same set, because the id is what tells the commands apart.
    std::set<int> ids = {ID_PROCESS_BUTTON, ID_STOP_BUTTON};
    std::set<std::pair<int, int>> routed;
    std::set<RunMode> modes;
    for (const CommandRow& row : CommandRows())
    {
        SCOPED_TRACE(row.menuLabel);
        EXPECT_TRUE(ids.insert(row.menuId).second) << "menu id " << row.menuId << " is taken";
        // Zero means the row has no tool. It must be passed over, or the second row without one
        // would count as a duplicate. The divider and the routed key below work the same way.
        if (row.toolId != 0)
        {
            EXPECT_TRUE(ids.insert(row.toolId).second) << "tool id " << row.toolId << " is taken";
        }
        if (row.dividerBefore != 0)
        {
            EXPECT_TRUE(ids.insert(row.dividerBefore).second) << "divider id " << row.dividerBefore << " is taken";
        }
        if (row.routedKey != 0)
        {
            // The pair is compared, so one letter may be routed twice with different modifiers,
            // but not twice with the same.
            EXPECT_TRUE(routed.insert({row.routedModifiers, row.routedKey}).second) << "routed twice";
        }
        if (row.mode)
        {
            EXPECT_TRUE(modes.insert(*row.mode).second) << "a mode has one row";
        }
    }
    // Together with the check in the loop this gives each of the three modes exactly one row,
    // which the lookup by mode below depends on.
    EXPECT_EQ(modes, (std::set<RunMode>{RunMode::HashOnly, RunMode::Verify, RunMode::Shred}));
    for (const RunMode mode : modes)
        EXPECT_EQ(ModeRow(mode).mode, mode);
}

TEST_F(FrameTest, EveryCommandRowReachesAHandlerAMenuItemAndItsTool)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // The titles stand without the ampersand because FindMenu ignores it, so "Options" finds
    // "O&ptions".
    const std::map<MenuOf, wxString> titles = {
        {MenuOf::File, "File"}, {MenuOf::Edit, "Edit"}, {MenuOf::Options, "Options"}, {MenuOf::Help, "Help"}};
    for (const CommandRow& row : CommandRows())
    {
        SCOPED_TRACE(row.menuLabel);
        EXPECT_NE(row.handler, nullptr);
        // Compared by address: the lookup must give the row in the table itself, not an equal one.
        EXPECT_EQ(CommandRowOf(row.menuId), &row);
        wxMenu* menu = nullptr;
        // FindItem also tells which menu holds the item, so an item added to the wrong menu is
        // found even though its id is right.
        wxMenuItem* item = bar->FindItem(row.menuId, &menu);
        ASSERT_NE(item, nullptr);
        // A menu missing from the map above makes at throw, so a new kind of menu has to be added
        // there too.
        const int menuIndex = bar->FindMenu(titles.at(row.menu));
        ASSERT_NE(menuIndex, wxNOT_FOUND);
        EXPECT_EQ(menu, bar->GetMenu(menuIndex)) << "in the menu the row names";
        // A routed key is the item's own shortcut: routing must not make another.
        if (row.routedKey != 0)
        {
            const wxAcceleratorEntry* accel = item->GetAccel();
            ASSERT_NE(accel, nullptr);
            EXPECT_EQ(accel->GetKeyCode(), row.routedKey);
            EXPECT_EQ(accel->GetFlags(), row.routedModifiers);
            // GetAccel returns a new object that belongs to the caller.
            delete accel;
        }
        if (row.mode)
        {
            EXPECT_TRUE(item->IsRadio());
            // A mode without a tool would be missing from the toolbar, from which CurrentMode
            // takes its answer.
            ASSERT_NE(row.toolId, 0) << "a mode shows on the toolbar";
        }
        if (row.toolId != 0)
        {
            // The tool's id and the menu item's id must lead to the same row, so both ways of
            // giving a command end in one handler.
            EXPECT_EQ(CommandRowOf(row.toolId), &row);
            EXPECT_NE(frame->GetToolBar()->FindById(row.toolId), nullptr);
            ASSERT_NE(row.toolPicture, nullptr);
            // The picture's path is looked up from the working directory, so the test has to run
            // where the images folder is.
            EXPECT_TRUE(wxFileExists(row.toolPicture)) << row.toolPicture;
        }
        if (row.dividerBefore != 0)
        {
            EXPECT_NE(frame->GetToolBar()->FindById(row.dividerBefore), nullptr);
        }
    }
}
