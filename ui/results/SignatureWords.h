// How the window words a sums file's signature: a headline for the summary
// line, and the engine's verdicts one per line.
#pragma once

#include <wx/string.h>

struct SignedList;

// "Genuine: signed by NAME.", "The list cannot be trusted: ...", "Not known
// to be genuine: ..."; empty when the list carries no signature.
wxString SignedListHeadline(const SignedList& list);
// The notes and each signature's verdict, one per line.
wxString SignedListVerdicts(const SignedList& list);
