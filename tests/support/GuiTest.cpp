/*
 * Lets a test drive the program's real GTK windows with no user present. Dialogs are met by
 * expectations that check them, run the test's callback and hand back a fixed answer, while
 * commands reach a window as the events a user would cause. Whatever finishes later is waited for
 * by pumping events in small steps under a time limit. The fixture builds a new main window for
 * each test, and the last helpers combine these parts to rerun a test in a child process and to
 * work the real file chooser.
 */
#include "support/GuiTest.h"

#include "ui/widgets/FileDialogPaths.h"

#include <gtk/gtk.h>

#include <wx/evtloop.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <cstdlib>
#include <random>
#include <thread>

#include <unistd.h>

// wxID_NONE would tell the toolkit to go on and show the dialog, and the test would block on a
// window nobody closes. Turned into wxID_CANCEL, it ends the dialog as cancelled; other answers
// pass through unchanged.
int TestModalHook::Enter(wxDialog* dlg)
{
    const int answer = wxTestingModalHook::Enter(dlg);
    return answer == wxID_NONE ? wxID_CANCEL : answer;
}

// ADD_FAILURE marks the test as failed without leaving the function, so the hook still gives its
// answer and the code that opened the dialog runs on.
void TestModalHook::ReportFailure(const wxString& msg)
{
    ADD_FAILURE() << "modal hook: " << msg.utf8_string();
}

// Changes a copy, like the other setters here, so calls can be chained and a shared expectation
// stays as it was. The flag tells an expected empty text from no expectation.
ExpectBox ExpectBox::Text(const wxString& text) const
{
    ExpectBox e(*this);
    e.m_checkText = true;
    e.m_text = text;
    return e;
}

ExpectBox ExpectBox::Caption(const wxString& caption) const
{
    ExpectBox e(*this);
    e.m_checkCaption = true;
    e.m_caption = caption;
    return e;
}

ExpectBox ExpectBox::Style(long style) const
{
    ExpectBox e(*this);
    e.m_checkStyle = true;
    e.m_style = style;
    return e;
}

// Only the pointer is kept, so out must still exist when the box comes up.
ExpectBox ExpectBox::Record(BoxInfo* out) const
{
    ExpectBox e(*this);
    e.m_record = out;
    return e;
}

ExpectBox ExpectBox::Then(std::function<void(const BoxInfo&)> check) const
{
    ExpectBox e(*this);
    e.m_then = std::move(check);
    return e;
}

// The EXPECT checks do not return early: a wrong text still leaves the record filled, the callback
// called and the answer given.
int ExpectBox::OnInvoked(wxMessageDialog* dlg) const
{
    BoxInfo info;
    info.message = dlg->GetMessage();
    info.caption = dlg->GetCaption();
    info.style = dlg->GetMessageDialogStyle();
    info.parent = dlg->GetParent();
    if (m_checkText)
    {
        EXPECT_EQ(info.message.utf8_string(), m_text.utf8_string());
    }
    if (m_checkCaption)
    {
        EXPECT_EQ(info.caption.utf8_string(), m_caption.utf8_string());
    }
    if (m_checkStyle)
    {
        // Both sides are masked, so bits outside kBoxStyleMask cannot make the styles differ.
        EXPECT_EQ(info.style & kBoxStyleMask, m_style & kBoxStyleMask) << "box: " << info.message.utf8_string();
    }
    // Filled before the callback runs, which may therefore already read the record.
    if (m_record)
        *m_record = info;
    if (m_then)
        m_then(info);
    return m_answer;
}

ExpectText ExpectText::Caption(const wxString& caption) const
{
    ExpectText e(*this);
    e.m_checkCaption = true;
    e.m_caption = caption;
    return e;
}

ExpectText ExpectText::Message(const wxString& message) const
{
    ExpectText e(*this);
    e.m_checkMessage = true;
    e.m_message = message;
    return e;
}

ExpectText ExpectText::Then(std::function<void(wxTextEntryDialog*)> check) const
{
    ExpectText e(*this);
    e.m_then = std::move(check);
    return e;
}

// Joins the labels of the direct static text children in child order. A newline goes in only once
// there is text before it: labels "a", "" and "b" give a, two newlines, b, while a leading empty
// label adds nothing.
wxString PromptMessage(wxWindow* dlg)
{
    wxString message;
    for (wxWindow* child : dlg->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
        {
            if (!message.empty())
                message += "\n";
            message += text->GetLabel();
        }
    return message;
}

int ExpectText::OnInvoked(wxTextEntryDialog* dlg) const
{
    if (m_checkCaption)
    {
        EXPECT_EQ(dlg->GetTitle().utf8_string(), m_caption.utf8_string());
    }
    if (m_checkMessage)
    {
        EXPECT_EQ(PromptMessage(dlg).utf8_string(), m_message.utf8_string());
    }
    // Comes before SetValue, so the callback still sees the value the dialog was opened with.
    if (m_then)
        m_then(dlg);
    dlg->SetValue(m_value);
    return m_answer;
}

namespace
{

// wxNumberEntryDialog copies the spin control's value only in its OK handler;
// the hook answers without that handler, so the value is set directly.
struct NumberDialogAccess : wxNumberEntryDialog
{
    // The member is protected, so its pointer is formed through the derived class. The pointer's
    // type belongs to wxNumberEntryDialog, so it applies to the dialog without a cast.
    static void SetValue(wxNumberEntryDialog* dlg, long value) { dlg->*(&NumberDialogAccess::m_value) = value; }
};

} // namespace

ExpectNumber ExpectNumber::Then(std::function<void(wxNumberEntryDialog*)> check) const
{
    ExpectNumber e(*this);
    e.m_then = std::move(check);
    return e;
}

ExpectNumber ExpectNumber::Typed(const wxString& text) const
{
    ExpectNumber e(*this);
    e.m_typed = true;
    e.m_text = text;
    return e;
}

int ExpectNumber::OnInvoked(wxNumberEntryDialog* dlg) const
{
    if (m_then)
        m_then(dlg);
    if (!m_typed)
    {
        // Stored as given: the field's range is not consulted on this path.
        NumberDialogAccess::SetValue(dlg, m_value);
        return m_answer;
    }
    for (wxWindow* child : dlg->GetChildren())
        if (auto* field = dynamic_cast<wxSpinCtrl*>(child))
        {
            // Into the entry as keys would put it: the control's SetValue would
            // read a number itself first.
            gtk_entry_set_text(GTK_ENTRY(field->GetHandle()), m_text.utf8_str());
            // What the dialog's OK button does with the field.
            const long value = field->GetValue();
            // Both ends of the range count as valid. With a range of 1 to 10, a field value of 10
            // is stored as 10, and a field value of 11 would be stored as -1.
            NumberDialogAccess::SetValue(dlg, value >= field->GetMin() && value <= field->GetMax() ? value : -1);
        }
    return m_answer;
}

int ExpectDialog::OnInvoked(wxDialog* dlg) const
{
    if (m_check)
        m_check(dlg);
    return m_answer;
}

// Picks the event type from the id. The tool test is a range with both ends included, so it relies
// on the tool ids being numbered together; an id outside it is sent as a menu command.
void SendCommand(wxWindow* window, int id)
{
    wxEventType type = wxEVT_MENU;
    if (id == ID_PROCESS_BUTTON)
        type = wxEVT_BUTTON;
    else if (id >= ID_TOOL_ENTER_TEXT && id <= ID_TOOL_SEPARATOR_2)
        type = wxEVT_TOOL;
    SendCommand(window, id, type);
}

// Handlers run before this returns, including any dialog they open, so expectations must be in
// place before the call.
void SendCommand(wxWindow* window, int id, wxEventType type)
{
    wxCommandEvent event(type, id);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// The condition never holds, so the full time is used; with 0 ms no event is served.
void PumpEvents(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// The condition is asked first, so one that already holds returns without serving events, and once
// more at the deadline. Time is checked only between rounds, so a slow handler can overrun the
// limit.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop)
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        else
            wxYield();
        // Delivers events queued for later, such as those posted from another thread.
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(2);
    }
    return true;
}

// Shows the dialog without ShowModal and runs a loop of its own, polled every 10 ms. Once done has
// held it is not asked again; done at 40 ms with a linger of 300 ends the loop at the first tick
// from 340 ms on. The time limit also cuts the linger short, but that still passes.
void RunRealDialogLoop(wxDialog* dlg, const std::function<bool()>& done, int lingerMs, int timeoutMs)
{
    dlg->Show();
    wxGUIEventLoop loop;
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> doneAt;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const auto now = std::chrono::steady_clock::now();
        if (!doneAt && done())
            doneAt = now;
        const bool lingered = doneAt && now - *doneAt >= std::chrono::milliseconds(lingerMs);
        if (lingered || now - start >= std::chrono::milliseconds(timeoutMs))
        {
            poll.Stop();
            loop.ScheduleExit(0);
        }
    });
    poll.Start(10);
    loop.Run();
    EXPECT_TRUE(doneAt.has_value()) << "what the dialog waited for did not happen";
    dlg->Hide();
}

// The command runs on a second thread so that this one can keep serving the window. Only standard
// output is gathered, unless the command redirects the rest.
std::string RunWhilePumping(const std::string& command, int* exitCode, int timeoutMs)
{
    std::atomic<bool> finished{false};
    std::string output;
    int status = -1;
    std::thread runner([&] {
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe)
        {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                output.append(buffer, n);
            status = pclose(pipe);
        }
        // Set last, after output and status are written.
        finished = true;
    });
    const bool ok = PumpUntil([&] { return finished.load(); }, timeoutMs);
    if (!ok)
        ADD_FAILURE() << "command did not finish in time: " << command;
    // Needed after a timeout too: the thread uses this function's locals, and destroying it
    // unjoined would end the program. A late command is therefore still waited for.
    runner.join();
    // A failed popen leaves status at -1, which does not count as a normal exit, so the caller
    // gets -1, as for a command killed by a signal.
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

void FrameTest::SetUp()
{
    // The file dialog makes the chosen files' folder the working folder; each
    // test starts where the suite started, whatever the last one chose.
    m_startFolder = wxGetCwd();
    frame = new DigestMain(_("Tallyhash Hashing Utility"));
    frame->Show(true);
    wxTheApp->SetTopWindow(frame);
    PumpEvents(20);
}

void FrameTest::TearDown()
{
    if (frame)
    {
        // Destroy schedules the deletion of a top-level window rather than doing it here, hence
        // the pumping before the folder is restored.
        frame->Destroy();
        frame = nullptr;
    }
    PumpEvents(20);
    wxSetWorkingDirectory(m_startFolder);
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void FrameTest::ChooseAlgorithm(const wxString& name)
{
    wxBitmapComboBox* chooser = Chooser(frame);
    ASSERT_NE(chooser, nullptr);
    const int index = chooser->FindString(name);
    ASSERT_NE(index, wxNOT_FOUND) << name.utf8_string();
    chooser->SetSelection(index);
    // SetSelection sends no event, so the one a user's choice would cause is sent by hand.
    wxCommandEvent event(wxEVT_COMBOBOX, chooser->GetId());
    event.SetEventObject(chooser);
    event.SetInt(index);
    event.SetString(name);
    chooser->GetEventHandler()->ProcessEvent(event);
}

// True means the caller goes on with its test; false means a child has run it and its result is
// already reported, so the caller must return.
bool FileModesApplyOrRerun()
{
    if (FileModesApply())
        return true;
    // The child is a window test too: the window here stays served meanwhile.
    return RunsWithout(kNoFileModes, [](const std::string& command, std::string& output) {
        int code = -1;
        output = RunWhilePumping(command, &code, 120000);
        return code;
    });
}

// Picks are compared with the paths a listing of folder gives, so they must be spelled with the
// same folder prefix.
void PickInTheRealFileDialog(DigestMain* frame, const std::filesystem::path& folder,
                             const std::vector<std::filesystem::path>& picks)
{
    namespace fs = std::filesystem;
    wxTEST_DIALOG(SendCommand(frame, ID_MENU_OPEN_FILE), ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
                      auto* chooser = GTK_FILE_CHOOSER(dlg->GetHandle());
                      gtk_file_chooser_set_current_folder(chooser, folder.c_str());
                      // The chooser loads the folder in the background before it can
                      // select in it; selecting a name replaces the selection, so the
                      // whole folder is selected and the others taken out.
                      bool answered = false;
                      RunRealDialogLoop(
                          dlg,
                          [&] {
                              // After the answer the selection is left alone, and the wait is for
                              // the dialog to hide.
                              if (answered)
                                  return !dlg->IsShown();
                              gtk_file_chooser_select_all(chooser);
                              for (const auto& entry : fs::directory_iterator(folder))
                                  if (std::find(picks.begin(), picks.end(), entry.path()) == picks.end())
                                      gtk_file_chooser_unselect_filename(chooser, entry.path().c_str());
                              // With a, b and c in the folder and a and c picked, b is taken out
                              // and two paths remain, so the dialog is accepted. Until the count
                              // matches, the next tick tries again; a pick missing from the folder
                              // lets the loop time out.
                              if (ChosenPaths(static_cast<wxFileDialog*>(dlg)).size() == picks.size())
                              {
                                  answered = true;
                                  gtk_dialog_response(GTK_DIALOG(dlg->GetHandle()), GTK_RESPONSE_ACCEPT);
                              }
                              return false;
                          },
                          300);
                  }));
}
