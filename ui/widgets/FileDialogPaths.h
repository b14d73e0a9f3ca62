// What the file dialog hands over, in the port's own terms.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxFileDialog;
class wxWindow;

// The wildcard that offers every file: on Windows "*.*" matches names without
// a dot as well, while GTK takes it literally and would hide README or Makefile.
wxString EveryFileWildcard();

// The paths selected in the dialog, each naming the very file the user picked,
// also when its name is not valid UTF-8.
wxArrayString ChosenPaths(wxFileDialog* dialog);

// The file dialog of Open File, opening in folder (empty: the working folder).
// GTK's dialog loads and watches its folder from the moment it is made, and
// when a file there changes it opens the file from a thread of ours to guess
// its type; such an open would break the shredder's hold on a file picked
// there. So a dialog is made for each Open File and deleted once it closes.
wxFileDialog* MakeFileDialog(wxWindow* parent, const wxString& folder);

// The folder the dialog showed last (empty if unknown), for the next dialog.
wxString ShownFolder(wxFileDialog* dialog);
