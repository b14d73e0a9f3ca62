// Entry point of every window test: a real application object on a real X
// display, toolkit asserts turned into test failures, and a last modal hook
// that fails and cancels any dialog no test expected.
#include "support/GuiTest.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

namespace {

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "toolkit assert at " << file.utf8_string() << ":" << line << " in " << func.utf8_string()
                  << ": " << cond.utf8_string() << " " << msg.utf8_string();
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
