// The arguments after the program's name, each as a wxString that gives back
// the very bytes of the name it was (file names need not be UTF-8).
#pragma once

#include <wx/arrstr.h>
#include <wx/strconv.h>

// Unix: kept by main() before the toolkit starts, since the toolkit drops an
// argument that is not text in the locale's encoding.
void KeepStartArguments(int argc, char** argv);

// The kept arguments, converted with conv (the toolkit's file-name converter
// once it runs); on Windows the toolkit's own wide arguments.
wxArrayString StartArguments(const wxMBConv& conv);
