// The answers a start gives on the terminal it was started from.
#pragma once

#include <wx/string.h>

// Writes text to standard output, or to standard error when toError.
void AnswerOnTerminal(const wxString& text, bool toError);
