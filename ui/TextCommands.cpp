// Placeholder until the command lands.
#include "ui/DigestMain.h"

void DigestMain::OnEnterText(wxCommandEvent&) {}
void DigestMain::HashText() {}
