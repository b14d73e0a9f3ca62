// Enter Text, Copy, Paste and Delete on the real window, with the real system
// clipboard checked from a second X client (xclip) while the window keeps
// answering selection requests.
#include "support/GuiTest.h"

#include <wx/dataobj.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

const std::string kSeparator(80, '_');

// Digests of "abc" from the algorithms' own documents (RFC 1321, FIPS 180, RFC
// 1950 for Adler-32, the ISO 3309 CRC as Crypto++ writes it out).
const char* const kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char* const kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";

// Another X client that takes the CLIPBOARD, answers the question for its
// formats and exits without answering the request for the text itself.
const char* const kDyingOwnerScript = R"PY(# Takes the CLIPBOARD, answers TARGETS, and exits without answering the first
# request for the text itself.
import os, sys
from Xlib import X, Xatom, display
from Xlib.protocol import event

d = display.Display()
w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clipboard = d.intern_atom("CLIPBOARD")
targets = d.intern_atom("TARGETS")
utf8 = d.intern_atom("UTF8_STRING")
w.set_selection_owner(clipboard, X.CurrentTime)
d.flush()
if d.get_selection_owner(clipboard) != w:
    sys.exit(2)
print("owner", flush=True)
while True:
    e = d.next_event()
    if e.type == X.SelectionRequest:
        if e.target == targets:
            e.requestor.change_property(e.property, Xatom.ATOM, 32, [targets, utf8, Xatom.STRING])
            reply = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                          target=e.target, property=e.property)
            e.requestor.send_event(reply)
            d.flush()
        else:
            print("dying on", d.get_atom_name(e.target), flush=True)
            os._exit(0)
    elif e.type == X.SelectionClear:
        os._exit(1)
)PY";

wxString U(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

std::string Shell(const std::string& command, int* exitCode = nullptr)
{
    return RunWhilePumping(command, exitCode);
}

// What another program reads from the CLIPBOARD selection; ok is false when
// nobody offers anything.
std::string ReadClipboard(bool* ok = nullptr, const std::string& target = "UTF8_STRING")
{
    int code = -1;
    std::string text = Shell("xclip -o -selection clipboard -t " + target + " 2>/dev/null", &code);
    if (ok)
        *ok = code == 0;
    return text;
}

std::string ClipboardTargets()
{
    return ReadClipboard(nullptr, "TARGETS");
}

// Makes another program (xclip) the clipboard's owner, offering bytes under
// target, and waits until it serves them.
void OfferFromOtherProgram(const TempDir& dir, const std::string& bytes, const std::string& target = "UTF8_STRING")
{
    const auto file = dir.Write("offer.bin", bytes);
    Shell("xclip -i -selection clipboard -t " + target + " '" + file.string() + "' >/dev/null 2>&1");
    const bool owned = PumpUntil(
        [&] {
            return ClipboardTargets().find(target) != std::string::npos && ReadClipboard(nullptr, target) == bytes;
        },
        5000);
    ASSERT_TRUE(owned) << "xclip did not take the clipboard";
    // Let the window see that it lost the selection.
    PumpEvents(30);
}

// The digest that a coreutils tool gives for bytes.
std::string CoreutilsDigest(const TempDir& dir, const std::string& tool, const std::string& bytes)
{
    const auto file = dir.Write("digest-input.bin", bytes);
    const std::string line = Shell(tool + " '" + file.string() + "'");
    return line.substr(0, line.find(' '));
}

wxString ResultMessage(const wxString& algorithm, const wxString& text, const wxString& digest)
{
    return algorithm + " digest of \"" + text + "\" is:\n\n" + digest +
           "\n\nWould you like to copy this Digest to the clipboard?\n(current clipboard contents will be "
           "overwritten.)\n";
}

wxString StatusRecord(const wxString& text)
{
    return U(kSeparator) + "\n\n" + "\nText entered to hash: \"" + text + "\"\n";
}

// The boxes of this window, as the user sees them.
ExpectBox ResultBox(int answer, const wxString& algorithm, const wxString& text, const wxString& digest)
{
    return ExpectBox(answer)
        .Text(ResultMessage(algorithm, text, digest))
        .Caption("Result...")
        .Style(wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION);
}

ExpectBox WarningBox(const wxString& text)
{
    return ExpectBox(wxID_OK).Text(text).Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION);
}

ExpectBox ErrorBox(const wxString& text)
{
    return ExpectBox(wxID_OK).Text(text).Caption("Error...").Style(wxOK | wxICON_ERROR);
}

ExpectBox PasteConfirmBox(int answer)
{
    return ExpectBox(answer)
        .Text("Text was copied from the clipboard, click \"OK\" to\nhash, otherwise click \"Cancel\"")
        .Caption("Message...")
        .Style(wxOK | wxCANCEL | wxICON_INFORMATION);
}

// The two success boxes name no parent and take the toolkit's default caption;
// the toolkit then picks the application's top window as their owner.
ExpectBox CopiedBox(BoxInfo* info)
{
    return ExpectBox(wxID_OK)
        .Text("The hash was copied to the clipboard.")
        .Caption("Message")
        .Style(wxOK | wxICON_INFORMATION)
        .Record(info);
}

ExpectBox DeletedBox(BoxInfo* info)
{
    return ExpectBox(wxID_OK)
        .Text("The clipboard's content has been deleted.")
        .Caption("Message")
        .Style(wxOK | wxICON_INFORMATION)
        .Record(info);
}

const wxString kNoTextEntered = "No text was entered.";
const wxString kNoHash = "There's no hash to be copied.";
const wxString kEmptyClipboard = "The clipboard is empty.";
const wxString kOnlyText = "Tallyhash only accepts text from the clipboard.";
const wxString kPasteProblem = "There was a problem pasting to the clipboard";

class TextClipboard : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Every test starts from a clipboard that another program owns.
        OfferFromOtherProgram(dir, "sentinel");
    }

    // A state that commands must either keep or change on purpose.
    void SeedState()
    {
        frame->m_files = wxArrayString();
        frame->m_files.Add("/some/chosen/file");
        frame->m_digests.Add("earlier");
        frame->m_textToHash = "earlier text";
    }

    void ExpectSeedStateKept(const char* where)
    {
        SCOPED_TRACE(where);
        ASSERT_EQ(frame->m_files.size(), 1u);
        EXPECT_EQ(frame->m_files[0], "/some/chosen/file");
        ASSERT_EQ(frame->m_digests.size(), 1u);
        EXPECT_EQ(frame->m_digests[0], "earlier");
        EXPECT_EQ(frame->m_textToHash, "earlier text");
        EXPECT_EQ(StatusText(), "");
    }

    // Enter Text answered with text, then the result box answered with answer.
    void HashTyped(const wxString& text, const wxString& algorithm, const wxString& digest, int answer = wxID_NO)
    {
        wxTEST_DIALOG(Send(ID_MENU_ENTER_TEXT), ExpectText(text), ResultBox(answer, algorithm, text, digest));
    }

    // Destroys the window as exit does, so that its clipboard object goes.
    void CloseWindow()
    {
        frame->Destroy();
        frame = nullptr;
        PumpEvents(50);
    }

    TempDir dir;
};

// ---- Enter Text ----

using EnterText = TextClipboard;

TEST_F(EnterText, WithoutAlgorithmWarnsAndOpensNoDialog)
{
    for (int id : {ID_MENU_ENTER_TEXT, ID_TOOL_ENTER_TEXT})
    {
        SCOPED_TRACE(id);
        SeedState();
        BoxInfo info;
        // An entry dialog would be unexpected and fail the test.
        wxTEST_DIALOG(Send(id), ExpectBox(wxID_OK)
                                    .Text("You need to select a hashing algorithm\nbefore entering text.")
                                    .Caption("Selection required...")
                                    .Style(wxOK | wxICON_EXCLAMATION)
                                    .Record(&info));
        EXPECT_EQ(info.parent, frame);
        ExpectSeedStateKept("no algorithm");
        frame->m_files.Clear();
        frame->m_digests.Clear();
    }
}

TEST_F(EnterText, EmptyAnswerWarnsAndEmptiesSelection)
{
    struct Case
    {
        const char* what;
        ExpectText answer;
    };
    const Case cases[] = {
        {"cancel after typing", ExpectText("typed then cancelled", wxID_CANCEL)},
        {"OK on an empty field", ExpectText("", wxID_OK)},
    };
    ChooseAlgorithm("SHA-256");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SeedState();
        frame->m_lastDigest = "kept";
        BoxInfo info;
        wxTEST_DIALOG(Send(ID_TOOL_ENTER_TEXT), c.answer, WarningBox(kNoTextEntered).Record(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_TRUE(frame->m_files.empty());
        EXPECT_EQ(frame->m_textToHash, "");
        ASSERT_EQ(frame->m_digests.size(), 1u);
        EXPECT_EQ(frame->m_lastDigest, "kept");
        EXPECT_EQ(StatusText(), "");
        frame->m_digests.Clear();
    }
    EXPECT_EQ(ReadClipboard(), "sentinel");
}

TEST_F(EnterText, PromptIsTheTextEntryDialog)
{
    ChooseAlgorithm("MD5");
    wxTEST_DIALOG(Send(ID_MENU_ENTER_TEXT),
                  ExpectText("abc")
                      .Caption("Text entry...")
                      .Message("Enter the text you'd like to hash...")
                      .Then([this](wxTextEntryDialog* dlg) {
                          EXPECT_EQ(dlg->GetParent(), frame);
                          EXPECT_EQ(dlg->GetValue(), "");
                          // One line: the entry dialog takes no line breaks.
                          EXPECT_FALSE(dlg->HasFlag(wxTE_MULTILINE));
                      }),
                  ResultBox(wxID_NO, "MD5", "abc", kMd5Abc));
}

TEST_F(EnterText, HashesTextAndRecordsIt)
{
    struct Case
    {
        const char* algorithm;
        std::string text;
        std::string digest; // empty: ask coreutils
        const char* tool;
    };
    const Case cases[] = {
        {"SHA-256", "abc", kSha256Abc, nullptr},
        {"MD5", "abc", kMd5Abc, nullptr},
        {"SHA-1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d", nullptr},
        {"CRC32", "abc", "c2412435", nullptr},
        {"ADLER32", "abc", "024d0127", nullptr},
        {"SHA-512", "abc", "", "sha512sum"},
        // Blanks are text like any other; only an empty answer is refused.
        {"SHA-256", "   ", "", "sha256sum"},
        // Quotes go verbatim between the quotes; non-ASCII is hashed as UTF-8.
        {"SHA-256", "say \"hi\" 'there'", "", "sha256sum"},
        {"MD5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x91", "", "md5sum"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.algorithm) + " of [" + c.text + "]");
        frame->m_statusText->Clear();
        frame->m_files.Clear();
        frame->m_files.Add("/chosen/before");
        frame->m_digests.Clear();
        frame->m_digests.Add("earlier");
        ChooseAlgorithm(c.algorithm);
        const std::string digest = c.tool ? CoreutilsDigest(dir, c.tool, c.text) : c.digest;
        const wxString text = U(c.text);
        BoxInfo info;
        wxTEST_DIALOG(Send(ID_TOOL_ENTER_TEXT), ExpectText(text),
                      ResultBox(wxID_NO, c.algorithm, text, digest).Record(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_EQ(StatusText().utf8_string(), StatusRecord(text).utf8_string());
        ASSERT_EQ(frame->m_digests.size(), 2u);
        EXPECT_EQ(frame->m_digests[0], digest);
        EXPECT_EQ(frame->m_digests[1], "earlier");
        EXPECT_EQ(frame->m_lastDigest, digest);
        EXPECT_EQ(frame->m_textToHash, text);
        EXPECT_TRUE(frame->m_files.empty());
    }
    // No never copies.
    EXPECT_EQ(ReadClipboard(), "sentinel");
}

TEST_F(EnterText, NewestDigestComesFirst)
{
    ChooseAlgorithm("MD5");
    frame->m_digests.Add("earlier");
    HashTyped("abc", "MD5", kMd5Abc);
    HashTyped("abc", "MD5", kMd5Abc);
    const wxString other = CoreutilsDigest(dir, "md5sum", "xyz");
    HashTyped("xyz", "MD5", other);
    const wxArrayString& d = frame->m_digests;
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], other);
    EXPECT_EQ(d[1], kMd5Abc);
    EXPECT_EQ(d[2], kMd5Abc);
    EXPECT_EQ(d[3], "earlier");
    EXPECT_EQ(frame->m_lastDigest, other);
    // Each run adds its own record, none is rewritten.
    EXPECT_EQ(StatusText(), StatusRecord("abc") + StatusRecord("abc") + StatusRecord("xyz"));
}

TEST_F(EnterText, YesCopiesTheDigestForOtherPrograms)
{
    ChooseAlgorithm("SHA-256");
    BoxInfo copied;
    wxTEST_DIALOG(Send(ID_MENU_ENTER_TEXT), ExpectText("abc"), ResultBox(wxID_YES, "SHA-256", "abc", kSha256Abc),
                  CopiedBox(&copied));
    EXPECT_EQ(copied.parent, frame);
    EXPECT_FALSE(frame->m_clipboard.IsOpened());
    // Exactly the digest, no line end.
    EXPECT_EQ(ReadClipboard(), kSha256Abc);
}

TEST_F(EnterText, NoThenCopyCopiesTheNewDigest)
{
    ChooseAlgorithm("MD5");
    HashTyped("abc", "MD5", kMd5Abc, wxID_NO);
    EXPECT_EQ(ReadClipboard(), "sentinel");
    BoxInfo copied;
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(&copied));
    EXPECT_EQ(ReadClipboard(), kMd5Abc);
}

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
        EXPECT_FALSE(frame->m_clipboard.IsOpened());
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
        frame->m_lastDigest = c.digest;
        BoxInfo info;
        wxTEST_DIALOG(Send(c.id), CopiedBox(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_EQ(frame->m_lastDigest, c.digest);
        EXPECT_FALSE(frame->m_clipboard.IsOpened());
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
        frame->m_lastDigest = kMd5Abc;
        frame->m_digests.Clear();
        frame->m_digests.Add(kMd5Abc);
        wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
        BoxInfo info;
        wxTEST_DIALOG(Send(id), DeletedBox(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_EQ(frame->m_lastDigest, "");
        ASSERT_EQ(frame->m_digests.size(), 1u);
        EXPECT_EQ(frame->m_digests[0], kMd5Abc);
        EXPECT_FALSE(frame->m_clipboard.IsOpened());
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
        {"copy success", [this] { frame->m_lastDigest = kMd5Abc; }, ID_MENU_COPY, CopiedBox(nullptr), other},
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
    frame->m_digests.Add(kSha256Abc);
    frame->m_lastDigest = kSha256Abc;
    wxTEST_DIALOG(Send(ID_MENU_DELETE), DeletedBox(nullptr));
    frame->m_textToHash = "earlier text";
    wxTEST_DIALOG(Send(ID_MENU_COPY), WarningBox(kNoHash));
    wxTEST_DIALOG(Send(ID_MENU_PASTE), WarningBox(kEmptyClipboard));
    EXPECT_EQ(frame->m_textToHash, "earlier text");
    EXPECT_EQ(ReadClipboard(), "");
    EXPECT_EQ(StatusText(), "");
}

TEST_F(CopyDelete, ExitWithdrawsOurDigestOnly)
{
    // Still ours at exit: withdrawn.
    frame->m_lastDigest = kMd5Abc;
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
    ASSERT_EQ(ReadClipboard(), kMd5Abc);
    CloseWindow();
    bool offered = true;
    const std::string left = ReadClipboard(&offered);
    EXPECT_FALSE(offered && !left.empty()) << "still offered after exit: " << left;

    // Replaced by another program since: that program's text stays.
    FrameTest::SetUp();
    frame->m_lastDigest = kMd5Abc;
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
        frame->m_lastDigest = kMd5Abc;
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
        EXPECT_FALSE(frame->m_clipboard.IsOpened());
        EXPECT_EQ(frame->m_lastDigest, kMd5Abc);
        ExpectSeedStateKept("clipboard held open");
        EXPECT_EQ(ReadClipboard(), "sentinel");
        frame->m_files.Clear();
        frame->m_digests.Clear();
    }
}

TEST_F(CopyDelete, ClipboardObjectNests)
{
    AppClipboard& clipboard = frame->m_clipboard;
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

// ---- Paste ----

using Paste = TextClipboard;

TEST_F(Paste, RefusalsChangeNothing)
{
    // The tests run in the order format, reading, emptiness, algorithm.
    const std::string png = Shell("base64 -d <<'EOF'\n"
                                  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\n"
                                  "EOF");
    ASSERT_FALSE(png.empty());
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* target;
        const char* algorithm; // nullptr: none chosen
        ExpectBox box;
    };
    const Case cases[] = {
        {"picture, algorithm chosen", png, "image/png", "MD5", ErrorBox(kOnlyText)},
        {"picture, no algorithm", png, "image/png", nullptr, ErrorBox(kOnlyText)},
        {"empty text, no algorithm", "", "UTF8_STRING", nullptr, WarningBox(kEmptyClipboard)},
        {"empty text, algorithm chosen", "", "UTF8_STRING", "SHA-1", WarningBox(kEmptyClipboard)},
        // Bytes that are not UTF-8 are not an empty clipboard.
        {"text that is not UTF-8", "abc\xff" "def", "UTF8_STRING", "MD5",
         WarningBox("The clipboard holds text that cannot be read as UTF-8.")},
        {"text that is not UTF-8, no algorithm", "\xfe\xff", "UTF8_STRING", nullptr,
         WarningBox("The clipboard holds text that cannot be read as UTF-8.")},
        {"text, no algorithm", "abc", "UTF8_STRING", nullptr,
         ExpectBox(wxID_OK)
             .Text("You need to select a hashing algorithm\nbefore the hash can be performed.")
             .Caption("Selection required...")
             .Style(wxOK | wxICON_EXCLAMATION)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OfferFromOtherProgram(dir, c.bytes, c.target);
        frame->m_algorithm = c.algorithm ? wxString(c.algorithm) : DigestMain::NoAlgorithm();
        SeedState();
        BoxInfo info;
        wxTEST_DIALOG(Send(ID_TOOL_PASTE), ExpectBox(c.box).Record(&info));
        EXPECT_EQ(info.parent, frame);
        ExpectSeedStateKept(c.what);
        EXPECT_FALSE(frame->m_clipboard.IsOpened());
        EXPECT_EQ(ClipboardTargets().find(c.target) != std::string::npos, true) << "clipboard was changed";
        frame->m_files.Clear();
        frame->m_digests.Clear();
    }
}

TEST_F(Paste, ReadsEitherTextFormat)
{
    struct Case
    {
        const char* target;
        std::string text;
    };
    // GTK programs often offer UTF-8 only, which is not the plain text format.
    const Case cases[] = {
        {"UTF8_STRING", "abc"},
        {"STRING", "abc"},
    };
    ChooseAlgorithm("SHA-256");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        OfferFromOtherProgram(dir, c.text, c.target);
        frame->m_digests.Clear();
        frame->m_statusText->Clear();
        wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK),
                      ResultBox(wxID_NO, "SHA-256", U(c.text), kSha256Abc));
        EXPECT_EQ(frame->m_textToHash, U(c.text));
        ASSERT_EQ(frame->m_digests.size(), 1u);
        EXPECT_EQ(frame->m_digests[0], kSha256Abc);
        EXPECT_EQ(StatusText(), StatusRecord(U(c.text)));
        EXPECT_FALSE(frame->m_clipboard.IsOpened());
    }
}

TEST_F(Paste, CancelHashesNothing)
{
    ChooseAlgorithm("MD5");
    OfferFromOtherProgram(dir, "pasted text");
    SeedState();
    frame->m_lastDigest = "kept";
    BoxInfo info;
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_CANCEL).Record(&info));
    EXPECT_EQ(info.parent, frame);
    // The text is kept; nothing else changes.
    EXPECT_EQ(frame->m_textToHash, "pasted text");
    frame->m_textToHash = "earlier text";
    ExpectSeedStateKept("cancel");
    EXPECT_EQ(frame->m_lastDigest, "kept");
    EXPECT_FALSE(frame->m_clipboard.IsOpened());
    EXPECT_EQ(ReadClipboard(), "pasted text");
}

TEST_F(Paste, OkThenYesCopiesBeforePasteEnds)
{
    ChooseAlgorithm("MD5");
    OfferFromOtherProgram(dir, "abc");
    frame->m_files.Add("/chosen/before");
    BoxInfo copied;
    bool copiedDuringPaste = false;
    // The success box of the copy is the third box of this one Paste command.
    wxTEST_DIALOG(Send(ID_TOOL_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_YES, "MD5", "abc", kMd5Abc),
                  CopiedBox(&copied).Then([&](const BoxInfo&) { copiedDuringPaste = true; }));
    EXPECT_TRUE(copiedDuringPaste);
    EXPECT_EQ(copied.parent, frame);
    EXPECT_FALSE(frame->m_clipboard.IsOpened());
    EXPECT_FALSE(wxTheClipboard->IsOpened());
    EXPECT_TRUE(frame->m_files.empty());
    EXPECT_EQ(ReadClipboard(), kMd5Abc);
}

TEST_F(Paste, OurOwnDigestCanBePastedBack)
{
    ChooseAlgorithm("MD5");
    frame->m_lastDigest = kMd5Abc;
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
    const wxString digestOfDigest = CoreutilsDigest(dir, "md5sum", kMd5Abc);
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "MD5", kMd5Abc, digestOfDigest));
    EXPECT_EQ(frame->m_lastDigest, digestOfDigest);
}

TEST_F(Paste, TextIsKeptVerbatim)
{
    const std::string texts[] = {
        "two\nlines",
        "windows\r\nline ends\r\n",
        "tab\there and \"quotes\" and 'single'",
        "\xf0\x9f\x98\x80 emoji, \xc3\xa9t\xc3\xa9, \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, "
        "\xe4\xb8\xad\xe6\x96\x87",
        "\n\n",
        "trailing blank ",
    };
    ChooseAlgorithm("SHA-256");
    for (const std::string& bytes : texts)
    {
        SCOPED_TRACE(bytes);
        OfferFromOtherProgram(dir, bytes);
        frame->m_statusText->Clear();
        const wxString text = U(bytes);
        const std::string digest = CoreutilsDigest(dir, "sha256sum", bytes);
        wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "SHA-256", text, digest));
        EXPECT_EQ(frame->m_textToHash.utf8_string(), bytes);
        EXPECT_EQ(frame->m_lastDigest, digest);
        EXPECT_EQ(StatusText().utf8_string(), StatusRecord(text).utf8_string());
    }
}

TEST_F(Paste, MegabyteTextIsHashedWhole)
{
    std::string big;
    for (int i = 0; big.size() < (1u << 20) + 4321; ++i)
        big += "line " + std::to_string(i) + " \xc3\xa9\xe2\x82\xac of a large pasted text\n";
    const std::string digest = CoreutilsDigest(dir, "sha256sum", big);
    ChooseAlgorithm("SHA-256");
    OfferFromOtherProgram(dir, big);
    // The box shows the first twenty lines; the status area keeps the whole text.
    std::string shown;
    for (int i = 0; i < 20; ++i)
        shown += "line " + std::to_string(i) + " \xc3\xa9\xe2\x82\xac of a large pasted text\n";
    shown.pop_back();
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK),
                  ResultBox(wxID_NO, "SHA-256", U(shown) + "...", digest));
    EXPECT_EQ(frame->m_textToHash.utf8_string().size(), big.size());
    EXPECT_EQ(frame->m_lastDigest, digest);
    EXPECT_TRUE(StatusText().utf8_string() == StatusRecord(U(big)).utf8_string());
    // The window still answers: a copy goes out and is read back whole.
    wxTEST_DIALOG(Send(ID_TOOL_COPY), CopiedBox(nullptr));
    EXPECT_EQ(ReadClipboard(), digest);
}

TEST_F(Paste, LongTextIsCutInTheResultBoxOnly)
{
    const std::string lines19 = [] {
        std::string t;
        for (int i = 1; i <= 19; ++i)
            t += "row " + std::to_string(i) + "\n";
        return t + "row 20";
    }();
    struct Case
    {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"1000 characters", std::string(1000, 'x'), std::string(1000, 'x')},
        {"1001 characters", std::string(1001, 'x'), std::string(1000, 'x') + "..."},
        {"1001 characters ending in an emoji", std::string(997, 'x') + "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80",
         std::string(997, 'x') + "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80..."},
        {"20 lines", lines19, lines19},
        {"21 lines", lines19 + "\nrow 21", lines19 + "..."},
        {"20 lines and a line end", lines19 + "\n", lines19 + "..."},
    };
    ChooseAlgorithm("MD5");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OfferFromOtherProgram(dir, c.text);
        frame->m_statusText->Clear();
        const std::string digest = CoreutilsDigest(dir, "md5sum", c.text);
        wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "MD5", U(c.shown), digest));
        EXPECT_EQ(StatusText().utf8_string(), StatusRecord(U(c.text)).utf8_string());
        EXPECT_EQ(frame->m_lastDigest, digest);
    }
}

// Starts the X client that exits mid-read and waits until it owns the clipboard.
class DyingOwner
{
public:
    explicit DyingOwner(const TempDir& dir) : m_log((dir.Path() / "owner.log").string())
    {
        const auto script = dir.Write("dying_owner.py", kDyingOwnerScript);
        Shell("/usr/bin/python3 '" + script.string() + "' >'" + m_log + "' 2>&1 &");
        m_ready = PumpUntil([&] { return Log().find("owner") != std::string::npos; }, 10000);
        PumpEvents(30);
    }
    bool Ready() const { return m_ready; }
    bool Died() const { return Log().find("dying on") != std::string::npos; }
    std::string Log() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_log;
    bool m_ready = false;
};

TEST_F(Paste, OwnerExitingMidReadIsAnError)
{
    DyingOwner owner(dir);
    ASSERT_TRUE(owner.Ready()) << "the helper did not take the clipboard: " << owner.Log();

    ChooseAlgorithm("SHA-256");
    SeedState();
    // Timers still run while the read waits: commands that would start work
    // meanwhile are off, and the clipboard cannot be reopened under the read.
    bool checkedDuringRead = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        checkedDuringRead = true;
        EXPECT_FALSE(frame->m_processButton->IsEnabled());
        EXPECT_FALSE(frame->m_toolBar->GetToolEnabled(ID_TOOL_PASTE));
        EXPECT_FALSE(frame->m_toolBar->GetToolEnabled(ID_TOOL_ENTER_TEXT));
        frame->m_lastDigest = kMd5Abc;
        Send(ID_MENU_COPY); // silently does nothing: an unexpected box fails the test
        Send(ID_MENU_PASTE);
    });
    timer.StartOnce(1000);
    wxTEST_DIALOG(Send(ID_MENU_PASTE), ErrorBox(kPasteProblem));
    EXPECT_TRUE(checkedDuringRead);
    EXPECT_TRUE(owner.Died()) << owner.Log();
    ExpectSeedStateKept("dying owner");
    EXPECT_FALSE(frame->m_clipboard.IsOpened());
    EXPECT_TRUE(frame->m_processButton->IsEnabled());
    EXPECT_TRUE(frame->m_toolBar->GetToolEnabled(ID_TOOL_PASTE));

    // The window goes on working with the clipboard.
    frame->m_lastDigest = kMd5Abc;
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
    EXPECT_EQ(ReadClipboard(), kMd5Abc);
}

TEST_F(Paste, QuitDuringASlowReadClosesAfterIt)
{
    DyingOwner owner(dir);
    ASSERT_TRUE(owner.Ready()) << "the helper did not take the clipboard: " << owner.Log();
    ChooseAlgorithm("SHA-256");
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { Send(ID_MENU_QUIT); });
    timer.StartOnce(1000);
    // The window must outlive the command that reads; it closes after it, and
    // no box follows the read (an unexpected box fails the test).
    wxWeakRef<wxWindow> window(frame);
    Send(ID_MENU_PASTE);
    EXPECT_TRUE(owner.Died()) << owner.Log();
    ASSERT_TRUE(window) << "destroyed under the running command";
    frame = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return !window; }, 5000)) << "the window did not close";
}

TEST_F(Paste, TextEndsAtItsFirstNul)
{
    ChooseAlgorithm("SHA-256");
    // What precedes the NUL is shown, recorded and hashed; a later record
    // still starts on its own line.
    OfferFromOtherProgram(dir, std::string("ab\0cd", 5));
    const std::string digest = CoreutilsDigest(dir, "sha256sum", "ab");
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "SHA-256", "ab", digest));
    EXPECT_EQ(frame->m_textToHash, "ab");
    EXPECT_EQ(frame->m_lastDigest, digest);
    HashTyped("abc", "SHA-256", kSha256Abc);
    EXPECT_EQ(StatusText(), StatusRecord("ab") + StatusRecord("abc"));

    // Nothing before the NUL: nothing to hash.
    OfferFromOtherProgram(dir, std::string("\0abc", 4));
    wxTEST_DIALOG(Send(ID_MENU_PASTE), WarningBox(kEmptyClipboard));
    EXPECT_EQ(frame->m_textToHash, "abc");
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
        {"alt+t", frame->m_statusText, [] {},
         ExpectBox(wxID_OK).Text("You need to select a hashing algorithm\nbefore entering text.")},
        {"alt+d", frame->m_statusText, [this] { frame->m_lastDigest = kMd5Abc; }, DeletedBox(nullptr)},
    });
    EXPECT_EQ(frame->m_lastDigest, "");
}

TEST_F(Keys, CtrlShortcutsReachCopyAndPaste)
{
    // The status area has the focus when the window opens; its text control
    // would take Ctrl-C and Ctrl-V for itself.
    for (wxWindow* focus : {static_cast<wxWindow*>(frame->m_processButton), static_cast<wxWindow*>(frame->m_statusText)})
    {
        Type({
            {"ctrl+c", focus, [this] { frame->m_lastDigest.clear(); }, WarningBox(kNoHash)},
            {"ctrl+c", focus, [this] { frame->m_lastDigest = kMd5Abc; }, CopiedBox(nullptr)},
            {"ctrl+v", focus, [this] { frame->m_algorithm = DigestMain::NoAlgorithm(); },
             ExpectBox(wxID_OK).Caption("Selection required...")},
        });
    }
}

} // namespace
