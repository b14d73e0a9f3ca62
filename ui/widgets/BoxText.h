// Texts fitted to a box that must fit the screen with its buttons visible:
// GTK's boxes wrap only at blanks, so a long name or an unbroken text made a
// box thousands of pixels wide, and a long list one taller than the screen.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Longest run of characters without a blank that a box shows on one line.
constexpr size_t kBoxRun = 64;
// Most paths a box lists before it says how many more there are.
constexpr size_t kBoxListed = 20;

// text with a line break after every kBoxRun characters of a run without a
// blank or line break, so that the box can wrap it. A surrogate pair is never
// split.
wxString WrapLongRuns(const wxString& text);

// A path for a box: wrapped as above, and one longer than a box can show
// shortened in the middle.
wxString PathForBox(const wxString& path);

// paths one per line ("path\n" each), the first kBoxListed of them, then a
// line that says how many more there are.
wxString PathListForBox(const wxArrayString& paths);
