// Placeholder until the command lands.
#include "ui/DigestMain.h"

void DigestMain::OnCopy(wxCommandEvent&) {}
void DigestMain::OnPaste(wxCommandEvent&) {}
void DigestMain::OnDelete(wxCommandEvent&) {}
void DigestMain::CopyDigestToClipboard() {}
