// Command ids of the many-files commands, clear of the main window's own
// (1000-4001) and below the toolkit's reserved range.
#pragma once

enum
{
    ID_MENU_CHECK_SUMS = 4100,
    ID_MENU_ADD_FOLDER = 4101,
    ID_MENU_COMPARE_FILES = 4102,
    ID_MENU_AUDIT_FOLDER = 4103
};

static_assert(ID_MENU_AUDIT_FOLDER < 4999);
