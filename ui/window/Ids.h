// Command identifiers of the main window, shared by every file that handles
// commands and by the tests that send them: every id of the window is here.
#pragma once

enum
{
    ID_MENU_QUIT = 1000,
    ID_MENU_ABOUT = 1001,
    ID_MENU_CLEAR = 1002,
    ID_MENU_OPEN_FILE = 1003,
    ID_MENU_ENTER_TEXT = 1004,
    ID_MENU_COPY = 1005,
    ID_MENU_PASTE = 1006,
    ID_MENU_DELETE = 1007,
    ID_MENU_HASH_ONLY = 1008,
    ID_MENU_VERIFY = 1009,
    ID_MENU_INSTRUCTIONS = 1010,
    ID_MENU_SHRED = 1011,
    ID_MENU_SET_PASSES = 1012,
    ID_MENU_SAVE_SHRED_RECORD = 1013,

    // The commands over many files.
    ID_MENU_CHECK_SUMS = 4100,
    ID_MENU_ADD_FOLDER = 4101,
    ID_MENU_COMPARE_FILES = 4102,
    ID_MENU_AUDIT_FOLDER = 4103,

    ID_PROCESS_BUTTON = 2000,
    ID_STOP_BUTTON = 2001, // shown beside the process button during a run

    ID_TOOL_ENTER_TEXT = 3000,
    ID_TOOL_OPEN_FILE = 3001,
    ID_TOOL_VERIFY = 3002,
    ID_TOOL_HASH_ONLY = 3003,
    ID_TOOL_COPY = 3004,
    ID_TOOL_PASTE = 3005,
    ID_TOOL_DELETE = 3006,
    ID_TOOL_SHRED = 3007,

    ID_TOOL_SEPARATOR_1 = 4000,
    ID_TOOL_SEPARATOR_2 = 4001
};

// The ids sit below the toolkit's reserved range and clear of wxID_ANY.
static_assert(ID_MENU_QUIT > 0 && ID_TOOL_SEPARATOR_2 < 5000 && ID_MENU_AUDIT_FOLDER < 5000);
