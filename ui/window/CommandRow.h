// One row per command of the main window: everything the menu, the toolbar,
// the routed shortcuts and the busy state need to know about it, in one place.
#pragma once

#include <wx/defs.h>
#include <wx/event.h>

#include <optional>
#include <vector>

#include "worker/RunMode.h"

class DigestMain;

using CommandHandler = void (DigestMain::*)(wxCommandEvent&);

enum class MenuOf
{
    File,
    Edit,
    Options,
    Help
};

// Rows name their fields (designated initializers). The fields with a default
// are the ones a row may leave out; leaving out any other draws a warning.
struct CommandRow
{
    int menuId;
    // 0: no tool.
    int toolId = 0;
    MenuOf menu;
    // Texts as wxTRANSLATE marks them; the label carries its mnemonic and shortcut.
    const char* menuLabel;
    const char* menuHelp;
    const char* toolLabel = nullptr;
    const char* toolHelp = nullptr;
    const char* toolPicture = nullptr;
    // Radio items and tools: the mode they choose.
    std::optional<RunMode> mode = std::nullopt;
    // A run greys it out (it would change what the run works on).
    bool disabledDuringRun;
    // The shortcut reaches the command whatever has the focus (0: not routed);
    // see DigestMain::RouteShortcut for why these keys need it.
    int routedModifiers = 0;
    int routedKey = 0;
    // A separator before the menu item, a divider before the tool (its id).
    bool separatorBefore = false;
    int dividerBefore = 0;
    CommandHandler handler;
};

// In menu order, which is also the toolbar's order.
const std::vector<CommandRow>& CommandRows();

// The row's menu label in the user's language, with the shortcut the English
// label gives it: a translation names the command its own way, but cannot
// change its key.
wxString MenuLabelOf(const CommandRow& row);
// The letter of the row's Alt shortcut ('A' to 'Z'), 0 when it has none.
int AltKeyOf(const CommandRow& row);

// The row of the radio item and tool that choose the mode.
const CommandRow& ModeRow(RunMode mode);
// The row of a menu or tool id; null for another id.
const CommandRow* CommandRowOf(int id);
