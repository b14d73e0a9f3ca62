// The rules a name given to the window from outside (a drop, the command
// line, another start) must pass before it is chosen.
#pragma once

#include <wx/string.h>

// True for a regular file that can be read. A folder is passed over without a
// word; any other name gets the warning box (missing, a pipe or device, or
// "in use").
bool AcceptOrWarn(const wxString& name);
