// The name assistive technologies (a screen reader) say for a control that
// has no label of its own: a text area, a list, a chooser.
#pragma once

#include <wx/string.h>

class wxWindow;

void SetAccessibleName(wxWindow* control, const wxString& name);
