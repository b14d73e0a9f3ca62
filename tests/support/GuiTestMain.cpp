// Entry point of every window test: a real application object on a real X
// display, toolkit asserts turned into test failures, and a last modal hook
// that fails and cancels any dialog no test expected.
#include "support/GuiTest.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{

struct ToolkitAssert : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// A toolkit assert means the window is in a state the test did not mean to
// build: the test ends at once instead of going on from there. The exception
// reaches the test body (gtest reports it as the failure); raised under a
// GTK callback it ends the process, which fails the test just as well.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    const std::string what = "toolkit assert at " + file.utf8_string() + ":" + std::to_string(line) + " in " +
                             func.utf8_string() + ": " + cond.utf8_string() + " " + msg.utf8_string();
    std::fprintf(stderr, "%s\n", what.c_str());
    throw ToolkitAssert(what);
}

// Registered first, so it is asked last: only dialogs that no wxTEST_DIALOG expects reach it.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dlg) override
    {
        wxString what = dlg->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dlg))
            what = box->GetCaption() + ": " + box->GetMessage();
        ADD_FAILURE() << "unexpected dialog: " << what.utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        std::fprintf(stderr, "These tests show real windows: they need an X display (run them under xvfb-run).\n");
        return 1;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "Could not start the toolkit.\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    UnexpectedDialogHook lastHook;
    lastHook.Register();
    const int result = RUN_ALL_TESTS();
    lastHook.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
