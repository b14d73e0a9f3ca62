#include "app/DigestApp.h"

#include "app/AppIcon.h"
#include "ui/DigestMain.h"

bool DigestApp::OnInit()
{
    const wxString title = _("Tallyhash Hashing Utility");
    DigestMain* frame = new DigestMain(title);
    frame->SetIcons(AppIcons());
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}
