// The result box of a digest with its offer to copy it, for a file and a text alike.
#pragma once

#include <wx/string.h>

class wxWindow;

// Shows "<ALGORITHM> digest of "<subject>" is: <digest>" with the copy offer;
// true when the user answers Yes. Long runs of the subject are wrapped; a
// caller shortens a long subject first.
bool AskToCopyDigest(wxWindow* parent, const wxString& algorithm, const wxString& subject, const wxString& digest);
