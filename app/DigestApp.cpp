#include "app/DigestApp.h"

#include "app/AppIcon.h"
#include "app/OneWindow.h"
#include "app/StartArguments.h"
#include "app/StartRequest.h"
#include "app/Terminal.h"
#include "digest/Language.h"
#include "digest/PathText.h"
#include "ui/window/DigestMain.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>
#include <wx/weakref.h>

#include <filesystem>

namespace
{

// Answers on the terminal; false when the request opens a window.
bool AnsweredOnTerminal(const StartRequest& request, int* status)
{
    if (request.action == StartRequest::Action::OpenWindow)
        return false;
    const bool refused = request.action == StartRequest::Action::Refuse;
    AnswerOnTerminal(request.answer, refused);
    *status = refused ? kExitWrongUsage : kExitAnswered;
    return true;
}

// A relative name means a file of the folder this start was made in, whoever
// reads it later: the window of an earlier start has a folder of its own, and
// this start may move to the pictures' folder. Made absolute first of all,
// without tidying ".." (it may follow a link) or "~" (a name of its own).
void MakeNamesAbsolute(StartRequest& request)
{
    for (wxString& name : request.files)
    {
        std::error_code error; // no working folder: the name stays as given
        const std::filesystem::path absolute = std::filesystem::absolute(PathOfText(name), error);
        if (!name.empty() && !error)
            name = PathText(absolute);
    }
}

// A file manager starts the program in a folder of its own choosing (the
// files' folder, or the system's), and the program reads its pictures from
// images/ under its working folder. Such a start moves to the folder that has
// them beside the program (Windows) or in the installed share/tallyhash; the
// names are absolute by then. A start without files is left where it is.
void MoveToThePictures(StartRequest& request)
{
    if (!request.mode && request.files.empty())
        return;
    if (wxDirExists("images"))
        return;
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    const wxString candidates[] = {program.GetPath(), program.GetPath() + wxFILE_SEP_PATH + ".." + wxFILE_SEP_PATH +
                                                          "share" + wxFILE_SEP_PATH + "tallyhash"};
    for (const wxString& folder : candidates)
    {
        if (!wxDirExists(folder + wxFILE_SEP_PATH + "images"))
            continue;
        wxSetWorkingDirectory(folder);
        return;
    }
}

} // namespace

DigestApp::DigestApp() = default;
DigestApp::~DigestApp() = default;

int DigestApp::Main(int argc, char** argv)
{
    KeepStartArguments(argc, argv);
    // The user's language from the start: the answers on the terminal
    // (--help) speak it too.
    UseUserLanguage("tallyhash", true);
    // Only the options matter here, and they are ASCII: any reading of the
    // names will do.
    int status = 0;
    if (AnsweredOnTerminal(ReadCommandLine(StartArguments(wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA))),
                           &status))
        return status;
    // The toolkit gets the program's name alone: it would drop, with a
    // warning box, a name that is not text, and the names are ours to read.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    return wxEntry(toolkitArgc, toolkitArgv);
}

bool DigestApp::OnInit()
{
    StartRequest request = ReadCommandLine(StartArguments(*wxConvFileName));
    if (AnsweredOnTerminal(request, &m_exitWithoutWindow))
        return true;

    MakeNamesAbsolute(request);
    MoveToThePictures(request);
    m_oneWindow = std::make_unique<OneWindow>(StartFolder());
    if (m_oneWindow->HandOver(request))
    {
        m_exitWithoutWindow = 0;
        return true;
    }

    const wxString title = _("Tallyhash Hashing Utility");
    DigestMain* frame = new DigestMain(title);
    frame->SetIcons(AppIcons());
    frame->Show(true);
    SetTopWindow(frame);
    // A request may arrive after the window is gone, while the application ends.
    m_oneWindow->Serve([window = wxWeakRef<DigestMain>(frame)](const StartRequest& later) {
        if (window)
            window->TakeStartRequest(later.mode, later.files);
    });
    m_keepServing.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_oneWindow->KeepServing(); });
    m_keepServing.Start(2000);
    if (request.mode || !request.files.empty())
        frame->TakeStartRequest(request.mode, request.files);
    return true;
}

int DigestApp::OnExit()
{
    // The channel closes while the toolkit's sockets still work.
    m_keepServing.Stop();
    m_oneWindow.reset();
    return wxApp::OnExit();
}

int DigestApp::OnRun()
{
    if (m_exitWithoutWindow >= 0)
        return m_exitWithoutWindow;
    return wxApp::OnRun();
}
