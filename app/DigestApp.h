// The application object: builds and shows the main window.
#pragma once

#include <wx/app.h>

class DigestApp : public wxApp
{
public:
    // Builds the main window and shows it. The command line is never parsed.
    bool OnInit() override;
};

wxDECLARE_APP(DigestApp);
