// What the file dialog hands over, in the port's own terms.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxFileDialog;

// The wildcard that offers every file: on Windows "*.*" matches names without
// a dot as well, while GTK takes it literally and would hide README or Makefile.
wxString EveryFileWildcard();

// The paths selected in the dialog, each naming the very file the user picked,
// also when its name is not valid UTF-8.
wxArrayString ChosenPaths(wxFileDialog* dialog);
