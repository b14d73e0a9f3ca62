// Support for tests of the real main window under an X server: the modal hook
// that answers and inspects boxes, command sending, event pumping, temp folders;
// the window's controls and state through WindowProbe.h.
#pragma once

#include <gtest/gtest.h>
#include <wx/wx.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/evtloop.h>

class TestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS TestModalHook
#include <wx/testing.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/FileFixtures.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WindowProbe.h"
#include "ui/window/DigestMain.h"

// Reports dialog mismatches as test failures and cancels an unexpected dialog
// instead of showing it, so that a headless run never hangs on it.
class TestModalHook : public wxTestingModalHook
{
public:
    TestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func)
    {
    }

protected:
    int Enter(wxDialog* dlg) override;
    void ReportFailure(const wxString& msg) override;
};

// What a message box showed.
struct BoxInfo
{
    wxString message;
    wxString caption;
    long style = 0;
    wxWindow* parent = nullptr;
};

// Style bits that a box's buttons, default button and icon are told by.
constexpr long kBoxStyleMask = wxOK | wxCANCEL | wxYES_NO | wxNO_DEFAULT | wxCANCEL_DEFAULT | wxICON_MASK;

// An expected message box: checks what is given (text, caption, style) and answers.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox>
{
public:
    explicit ExpectBox(int answer = wxID_OK) : m_answer(answer) {}
    ExpectBox Text(const wxString& text) const;
    ExpectBox Caption(const wxString& caption) const;
    // Compared under kBoxStyleMask.
    ExpectBox Style(long style) const;
    // Copies what the box showed into *out.
    ExpectBox Record(BoxInfo* out) const;
    ExpectBox Then(std::function<void(const BoxInfo&)> check) const;

protected:
    int OnInvoked(wxMessageDialog* dlg) const override;

private:
    int m_answer;
    bool m_checkText = false, m_checkCaption = false, m_checkStyle = false;
    wxString m_text, m_caption;
    long m_style = 0;
    BoxInfo* m_record = nullptr;
    std::function<void(const BoxInfo&)> m_then;
};

// The message of a text or number prompt, as its static texts show it.
wxString PromptMessage(wxWindow* dlg);

// An expected text prompt (wxGetTextFromUser): types value and answers.
class ExpectText : public wxExpectModalBase<wxTextEntryDialog, ExpectText>
{
public:
    explicit ExpectText(const wxString& value, int answer = wxID_OK) : m_value(value), m_answer(answer) {}
    ExpectText Caption(const wxString& caption) const;
    ExpectText Message(const wxString& message) const;
    ExpectText Then(std::function<void(wxTextEntryDialog*)> check) const;

protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override;

private:
    wxString m_value;
    int m_answer;
    bool m_checkCaption = false, m_checkMessage = false;
    wxString m_caption, m_message;
    std::function<void(wxTextEntryDialog*)> m_then;
};

// An expected number prompt (wxGetNumberFromUser): enters value and answers.
class ExpectNumber : public wxExpectModalBase<wxNumberEntryDialog, ExpectNumber>
{
public:
    explicit ExpectNumber(long value, int answer = wxID_OK) : m_value(value), m_answer(answer) {}
    ExpectNumber Then(std::function<void(wxNumberEntryDialog*)> check) const;
    // Types text into the dialog's field instead, and answers as its OK
    // button does: the value is what the field then reads as.
    ExpectNumber Typed(const wxString& text) const;

protected:
    int OnInvoked(wxNumberEntryDialog* dlg) const override;

private:
    long m_value;
    int m_answer;
    std::function<void(wxNumberEntryDialog*)> m_then;
    bool m_typed = false;
    wxString m_text;
};

// Any other dialog (the About dialog): inspected by check, then answered.
class ExpectDialog : public wxExpectModalBase<wxDialog, ExpectDialog>
{
public:
    explicit ExpectDialog(int answer = wxID_OK, std::function<void(wxDialog*)> check = {})
        : m_answer(answer), m_check(std::move(check))
    {
    }

protected:
    int OnInvoked(wxDialog* dlg) const override;

private:
    int m_answer;
    std::function<void(wxDialog*)> m_check;
};

// Sends a command through the frame's own event handling, so the command table
// is what routes it (menu ids as wxEVT_MENU, tools as wxEVT_TOOL, the button as
// wxEVT_BUTTON).
void SendCommand(wxWindow* window, int id);
void SendCommand(wxWindow* window, int id, wxEventType type);

// Dispatches events for about ms milliseconds.
void PumpEvents(int ms);

// Dispatches events until done() is true or timeoutMs passes; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Shows dlg and runs a real modal loop of its own for it, as ShowModal does
// outside tests (the modal hook answers without one), until done() is true and
// lingerMs more have passed, or timeoutMs in all; then hides it. Work posted to
// the main thread meanwhile runs inside this loop, as it does for a user.
void RunRealDialogLoop(wxDialog* dlg, const std::function<bool()>& done, int lingerMs = 100, int timeoutMs = 15000);

// Ends the active loop if the run is still waiting after ms: a wait that never
// ends then fails the test instead of hanging the suite.
class HangGuard
{
public:
    explicit HangGuard(int ms)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_fired = true;
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->ScheduleExit(0);
        });
        m_timer.StartOnce(ms);
    }
    bool Fired() const { return m_fired; }

private:
    wxTimer m_timer;
    bool m_fired = false;
};

// Runs a shell command on another thread while the main thread keeps
// dispatching events (the application may have to answer it, as for the
// clipboard); returns its standard output. exitCode receives its status.
std::string RunWhilePumping(const std::string& command, int* exitCode = nullptr, int timeoutMs = 20000);

// Open File as the user does it: the real file dialog, shown in a loop of its
// own in folder, picks exactly the paths given there and is answered with its
// Open button.
void PickInTheRealFileDialog(DigestMain* frame, const std::filesystem::path& folder,
                             const std::vector<std::filesystem::path>& picks);

// A fresh folder for one test (the one scratch folder of every test program).
using TempDir = ScratchDir;

// A real main window, shown, as the application's top window; destroyed after each test.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Picks an algorithm in the chooser the way the user does (selection event).
    void ChooseAlgorithm(const wxString& name);
    void Send(int id) { SendCommand(frame, id); }
    wxString StatusText() const { return StatusArea(frame)->GetValue(); }

    DigestMain* frame = nullptr;

private:
    wxString m_startFolder;
};

// For a test that needs file modes to apply (unreadable or unwritable files):
// true when they apply in this process, which then runs the test. Otherwise the
// current test is run again in a child with the file-permission capabilities
// dropped, its result is reported here, and false is returned: the caller returns.
bool FileModesApplyOrRerun();
