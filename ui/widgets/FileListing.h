// The listing of chosen or dropped files in the status area.
#pragma once

#include <wx/arrstr.h>
#include <wx/textctrl.h>

// Separator, "%d file(s) selected..." and one "File: '...'" line per path; nothing for none.
void WriteFileListing(wxTextCtrl* statusText, const wxArrayString& paths);
