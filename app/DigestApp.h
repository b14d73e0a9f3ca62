// The application object: reads the command line, hands it to a window
// already open, or builds and shows the main window.
#pragma once

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

class OneWindow;

class DigestApp : public wxApp
{
public:
    DigestApp();
    ~DigestApp() override;

    // The entry point on Unix: answers --help and --version (and a wrong
    // command line) before the toolkit starts, so that they need no display.
    static int Main(int argc, char** argv);

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    // Set when this start ends without a window of its own: its exit status.
    int m_exitWithoutWindow = -1;
    std::unique_ptr<OneWindow> m_oneWindow;
    // Now and then the window makes sure it still serves later starts.
    wxTimer m_keepServing;
};

wxDECLARE_APP(DigestApp);
