// Placeholder until the command lands.
#include "ui/DigestMain.h"

void DigestMain::OnSetPasses(wxCommandEvent&) {}
