// Copy and Delete on the real window with the real system clipboard, and the
// keys that reach the text and clipboard commands.
#include "support/TextClipboardTest.h"

namespace
{

// ---- Copy and Delete ----

using CopyDelete = TextClipboard;

TEST_F(CopyDelete, CopyWithoutDigestWarnsAndKeepsClipboard)
{
    for (int id : {ID_MENU_COPY, ID_TOOL_COPY})
    {
        SCOPED_TRACE(id);
        BoxInfo info;
        wxTEST_DIALOG(Send(id), WarningBox(kNoHash).Record(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
        EXPECT_EQ(ReadClipboard(), "sentinel");
    }
}

TEST_F(CopyDelete, CopyPutsExactlyTheLastDigest)
{
    struct Case
    {
        int id;
        const char* digest;
    };
    const Case cases[] = {
        {ID_MENU_COPY, "c2412435"},
        {ID_TOOL_COPY, kSha256Abc},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.digest);
        Probe(frame).SetLastDigest(c.digest);
        BoxInfo info;
        wxTEST_DIALOG(Send(c.id), CopiedBox(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_EQ(Probe(frame).LastDigest(), c.digest);
        EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
        bool ok = false;
        EXPECT_EQ(ReadClipboard(&ok), c.digest);
        EXPECT_TRUE(ok);
        // Programs that ask for the plain format get the same text.
        EXPECT_EQ(ReadClipboard(nullptr, "STRING"), c.digest);
    }
    EXPECT_EQ(StatusText(), "");
}

TEST_F(CopyDelete, DeleteLeavesAnEmptyTextAndForgetsTheDigest)
{
    for (int id : {ID_MENU_DELETE, ID_TOOL_DELETE})
    {
        SCOPED_TRACE(id);
        Probe(frame).SetLastDigest(kMd5Abc);
        Probe(frame).SetDigests(wxArrayString());
        Probe(frame).AddDigest(kMd5Abc);
        wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
        BoxInfo info;
        wxTEST_DIALOG(Send(id), DeletedBox(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_EQ(Probe(frame).LastDigest(), "");
        ASSERT_EQ(Probe(frame).Digests().size(), 1u);
        EXPECT_EQ(Probe(frame).Digests()[0], kMd5Abc);
        EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
        // The GTK port serves no zero-length data, so other programs find no
        // text at all; the digest is gone either way.
        EXPECT_EQ(ReadClipboard(), "");
        EXPECT_NE(ClipboardTargets().find("UTF8_STRING"), std::string::npos);
    }
    EXPECT_EQ(StatusText(), "");
}

TEST_F(CopyDelete, SuccessBoxesNameNoParent)
{
    // On GTK a box that names no parent reports the window the toolkit picked:
    // the active window, else the application's top window. With another
    // window on top, a box naming the main window still reports the main window.
    wxFrame* other = new wxFrame(nullptr, wxID_ANY, "Another top window");
    other->Show();
    wxTheApp->SetTopWindow(other);
    other->Raise();
    other->SetFocus();
    PumpEvents(50);
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        int id;
        ExpectBox box;
        wxWindow* owner;
    };
    const Case cases[] = {
        {"copy success", [this] { Probe(frame).SetLastDigest(kMd5Abc); }, ID_MENU_COPY, CopiedBox(nullptr), other},
        {"delete success", [] {}, ID_MENU_DELETE, DeletedBox(nullptr), other},
        {"copy warning", [] {}, ID_MENU_COPY, WarningBox(kNoHash), frame},
        {"paste warning", [] {}, ID_MENU_PASTE, WarningBox(kEmptyClipboard), frame},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare();
        BoxInfo info;
        wxTEST_DIALOG(Send(c.id), ExpectBox(c.box).Record(&info));
        EXPECT_EQ(info.parent, c.owner);
    }
    wxTheApp->SetTopWindow(frame);
    other->Destroy();
}

TEST_F(CopyDelete, DeleteEmptiesAnotherProgramsText)
{
    BoxInfo info;
    wxTEST_DIALOG(Send(ID_TOOL_DELETE), DeletedBox(&info));
    EXPECT_EQ(ReadClipboard(), "");
}

TEST_F(CopyDelete, AfterDeleteCopyAndPasteFindNothing)
{
    ChooseAlgorithm("SHA-256");
    Probe(frame).AddDigest(kSha256Abc);
    Probe(frame).SetLastDigest(kSha256Abc);
    wxTEST_DIALOG(Send(ID_MENU_DELETE), DeletedBox(nullptr));
    Probe(frame).SetTextToHash("earlier text");
    wxTEST_DIALOG(Send(ID_MENU_COPY), WarningBox(kNoHash));
    wxTEST_DIALOG(Send(ID_MENU_PASTE), WarningBox(kEmptyClipboard));
    EXPECT_EQ(Probe(frame).TextToHash(), "earlier text");
    EXPECT_EQ(ReadClipboard(), "");
    EXPECT_EQ(StatusText(), "");
}

TEST_F(CopyDelete, ExitWithdrawsOurDigestOnly)
{
    // Still ours at exit: withdrawn.
    Probe(frame).SetLastDigest(kMd5Abc);
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
    ASSERT_EQ(ReadClipboard(), kMd5Abc);
    CloseWindow();
    bool offered = true;
    const std::string left = ReadClipboard(&offered);
    EXPECT_FALSE(offered && !left.empty()) << "still offered after exit: " << left;

    // Replaced by another program since: that program's text stays.
    FrameTest::SetUp();
    Probe(frame).SetLastDigest(kMd5Abc);
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
    OfferFromOtherProgram(dir, "theirs");
    CloseWindow();
    EXPECT_EQ(ReadClipboard(), "theirs");
}

TEST_F(CopyDelete, ClipboardThatCannotBeOpenedChangesNothing)
{
    // Someone else in the application holds the clipboard open: Copy and Paste
    // stop without a box (an unexpected box fails the test); Delete says it
    // could not clear the clipboard and keeps the digest.
    struct Case
    {
        int id;
        bool errorBox;
    };
    const Case cases[] = {
        {ID_MENU_COPY, false},
        {ID_TOOL_PASTE, false},
        {ID_TOOL_DELETE, true},
        {ID_MENU_DELETE, true},
    };
    ChooseAlgorithm("MD5");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Probe(frame).SetLastDigest(kMd5Abc);
        SeedState();
        ASSERT_TRUE(wxTheClipboard->Open());
        if (c.errorBox)
        {
            wxTEST_DIALOG(Send(c.id), ErrorBox("There was a problem clearing the clipboard"));
        }
        else
        {
            Send(c.id);
        }
        EXPECT_TRUE(wxTheClipboard->IsOpened());
        wxTheClipboard->Close();
        EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
        EXPECT_EQ(Probe(frame).LastDigest(), kMd5Abc);
        ExpectSeedStateKept("clipboard held open");
        EXPECT_EQ(ReadClipboard(), "sentinel");
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).SetDigests(wxArrayString());
    }
}

TEST_F(CopyDelete, ClipboardObjectNests)
{
    AppClipboard& clipboard = Probe(frame).Clipboard();
    ASSERT_TRUE(clipboard.Open());
    EXPECT_TRUE(clipboard.Open());
    EXPECT_TRUE(clipboard.IsOpened());
    EXPECT_TRUE(clipboard.SetData(new wxTextDataObject("nested")));
    clipboard.Close();
    EXPECT_FALSE(clipboard.IsOpened());
    EXPECT_FALSE(wxTheClipboard->IsOpened());
    // A second close is harmless (a toolkit assert would fail the test).
    clipboard.Close();
    EXPECT_EQ(ReadClipboard(), "nested");
    // Closed, it refuses data rather than handing it to a closed clipboard.
    EXPECT_FALSE(clipboard.SetData(new wxTextDataObject("closed")));
    EXPECT_EQ(ReadClipboard(), "nested");
}

// ---- Keyboard ----

class Keys : public TextClipboard
{
protected:
    struct Case
    {
        const char* keys;
        wxWindow* focus;
        std::function<void()> prepare;
        ExpectBox box;
    };

    // Types each case's keys into the raised window with the focus placed as
    // given, and expects its box.
    void Type(const std::vector<Case>& cases)
    {
        frame->Raise();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.keys) + " in " + c.focus->GetName().utf8_string());
            c.focus->SetFocus();
            PumpEvents(100);
            ASSERT_EQ(wxWindow::FindFocus(), c.focus);
            c.prepare();
            bool shown = false;
            wxTEST_DIALOG(
                {
                    Shell(std::string("xdotool key --clearmodifiers ") + c.keys);
                    PumpUntil([&] { return shown; }, 5000);
                },
                ExpectBox(c.box).Then([&](const BoxInfo&) { shown = true; }));
        }
    }
};

TEST_F(Keys, AltShortcutsRunTheCommands)
{
    Type({
        {"alt+t", StatusArea(frame), [] {},
         ExpectBox(wxID_OK).Text("You need to select a hashing algorithm\nbefore entering text.")},
        {"alt+d", StatusArea(frame), [this] { Probe(frame).SetLastDigest(kMd5Abc); }, DeletedBox(nullptr)},
    });
    EXPECT_EQ(Probe(frame).LastDigest(), "");
}

TEST_F(Keys, CtrlShortcutsReachCopyAndPaste)
{
    // The status area has the focus when the window opens; its text control
    // would take Ctrl-C and Ctrl-V for itself.
    for (wxWindow* focus : {static_cast<wxWindow*>(ProcessButton(frame)), static_cast<wxWindow*>(StatusArea(frame))})
    {
        Type({
            {"ctrl+c", focus, [this] { Probe(frame).SetLastDigest(wxEmptyString); }, WarningBox(kNoHash)},
            {"ctrl+c", focus, [this] { Probe(frame).SetLastDigest(kMd5Abc); }, CopiedBox(nullptr)},
            {"ctrl+v", focus, [this] { Probe(frame).SetAlgorithm(DigestMain::NoAlgorithm()); },
             ExpectBox(wxID_OK).Caption("Selection required...")},
        });
    }
}

} // namespace
