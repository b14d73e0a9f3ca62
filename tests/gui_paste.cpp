// Paste on the real window: text that another program offers on the real
// system clipboard, refused, read, hashed or lost mid-read.
#include "support/TextClipboardTest.h"

#include <algorithm>
#include <chrono>

namespace
{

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
// ---- Paste ----

using Paste = TextClipboard;

TEST_F(Paste, RefusalsChangeNothing)
{
    // The tests run in the order format, reading, emptiness, algorithm.
    const std::string png = Shell(
        "base64 -d <<'EOF'\n"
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
        {"text that is not UTF-8",
         "abc\xff"
         "def",
         "UTF8_STRING", "MD5", WarningBox("The clipboard holds text that cannot be read as UTF-8.")},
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
        Probe(frame).SetAlgorithm(c.algorithm ? wxString(c.algorithm) : DigestMain::NoAlgorithm());
        SeedState();
        BoxInfo info;
        wxTEST_DIALOG(Send(ID_TOOL_PASTE), ExpectBox(c.box).Record(&info));
        EXPECT_EQ(info.parent, frame);
        ExpectSeedStateKept(c.what);
        EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
        EXPECT_EQ(ClipboardTargets().find(c.target) != std::string::npos, true) << "clipboard was changed";
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).SetDigests(wxArrayString());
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
        Probe(frame).SetDigests(wxArrayString());
        StatusArea(frame)->Clear();
        wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK),
                      ResultBox(wxID_NO, "SHA-256", U(c.text), kSha256Abc));
        EXPECT_EQ(Probe(frame).TextToHash(), U(c.text));
        ASSERT_EQ(Probe(frame).Digests().size(), 1u);
        EXPECT_EQ(Probe(frame).Digests()[0], kSha256Abc);
        EXPECT_EQ(StatusText(), StatusRecord(U(c.text)));
        EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
    }
}

TEST_F(Paste, CancelHashesNothing)
{
    ChooseAlgorithm("MD5");
    OfferFromOtherProgram(dir, "pasted text");
    SeedState();
    Probe(frame).SetLastDigest("kept");
    BoxInfo info;
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_CANCEL).Record(&info));
    EXPECT_EQ(info.parent, frame);
    // The text is kept; nothing else changes.
    EXPECT_EQ(Probe(frame).TextToHash(), "pasted text");
    Probe(frame).SetTextToHash("earlier text");
    ExpectSeedStateKept("cancel");
    EXPECT_EQ(Probe(frame).LastDigest(), "kept");
    EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
    EXPECT_EQ(ReadClipboard(), "pasted text");
}

TEST_F(Paste, OkThenYesCopiesBeforePasteEnds)
{
    ChooseAlgorithm("MD5");
    OfferFromOtherProgram(dir, "abc");
    Probe(frame).AddFile("/chosen/before");
    BoxInfo copied;
    bool copiedDuringPaste = false;
    // The success box of the copy is the third box of this one Paste command.
    wxTEST_DIALOG(Send(ID_TOOL_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_YES, "MD5", "abc", kMd5Abc),
                  CopiedBox(&copied).Then([&](const BoxInfo&) { copiedDuringPaste = true; }));
    EXPECT_TRUE(copiedDuringPaste);
    EXPECT_EQ(copied.parent, frame);
    EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
    EXPECT_FALSE(wxTheClipboard->IsOpened());
    EXPECT_TRUE(Probe(frame).Files().empty());
    EXPECT_EQ(ReadClipboard(), kMd5Abc);
}

TEST_F(Paste, OurOwnDigestCanBePastedBack)
{
    ChooseAlgorithm("MD5");
    Probe(frame).SetLastDigest(kMd5Abc);
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(nullptr));
    const wxString digestOfDigest = CoreutilsDigest(dir, "md5sum", kMd5Abc);
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "MD5", kMd5Abc, digestOfDigest));
    EXPECT_EQ(Probe(frame).LastDigest(), digestOfDigest);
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
        StatusArea(frame)->Clear();
        const wxString text = U(bytes);
        const std::string digest = CoreutilsDigest(dir, "sha256sum", bytes);
        wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "SHA-256", text, digest));
        EXPECT_EQ(Probe(frame).TextToHash().utf8_string(), bytes);
        EXPECT_EQ(Probe(frame).LastDigest(), digest);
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
    // The box shows the first twenty lines.
    std::string shown;
    for (int i = 0; i < 20; ++i)
        shown += "line " + std::to_string(i) + " \xc3\xa9\xe2\x82\xac of a large pasted text\n";
    shown.pop_back();
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK),
                  ResultBox(wxID_NO, "SHA-256", U(shown) + "...", digest));
    EXPECT_EQ(Probe(frame).TextToHash().utf8_string().size(), big.size());
    EXPECT_EQ(Probe(frame).LastDigest(), digest);
    // The status area records the text's start and its length: laying out
    // megabytes there froze the window for half a minute.
    const wxString record = StatusText();
    EXPECT_LT(record.length(), 5000u);
    EXPECT_TRUE(record.StartsWith(StatusRecord(U(big).Left(4000)).BeforeLast('"')));
    EXPECT_TRUE(record.EndsWith(wxString::Format("... (%zu characters in all)\"\n", U(big).length())))
        << record.Right(80);
    // The window still answers: a copy goes out and is read back whole.
    wxTEST_DIALOG(Send(ID_TOOL_COPY), CopiedBox(nullptr));
    EXPECT_EQ(ReadClipboard(), digest);
}

// The longest wait between two ticks of a timer that keeps firing while the
// window is busy with a large paste: a window that reads, decodes or hashes
// on its own thread stops answering the user for seconds.
class TickGaps
{
public:
    TickGaps()
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_last = std::chrono::steady_clock::now();
        m_timer.Start(10);
    }
    void Tick()
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    }
    // Starts a new phase: the gap that ended with a box is not counted again.
    void Restart()
    {
        m_last = std::chrono::steady_clock::now();
        m_longest = {};
        m_ticks = 0;
    }
    // Counts the wait since the last tick as well: a phase may end without one.
    long LongestMs() const
    {
        const auto sinceLast = std::chrono::steady_clock::now() - m_last;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(m_longest, sinceLast)).count();
    }
    int Ticks() const { return m_ticks; }

private:
    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    std::chrono::steady_clock::duration m_longest{};
    int m_ticks = 0;
};

TEST_F(Paste, TwentyMegabytesKeepTheWindowAnswering)
{
    std::string big;
    big.reserve(21u << 20);
    for (int i = 0; big.size() < (20u << 20); ++i)
        big += "line " + std::to_string(i) + " \xc3\xa9\xe2\x82\xac of a large pasted text\n";
    const std::string digest = CoreutilsDigest(dir, "sha256sum", big);
    ChooseAlgorithm("SHA-256");
    OfferFromOtherProgram(dir, big);

    // Read and decode, then hash: the timer answers throughout both. The
    // bound is far above a tick (10 ms) and far below the seconds that work
    // takes on the window's thread; the window's own copy of the bytes as
    // they arrive is slower under the sanitizers.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const long bound = 2000;
#else
    const long bound = 500;
#endif
    TickGaps gaps;
    long readGap = -1, hashGap = -1;
    int hashTicks = -1;
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK).Then([&](const BoxInfo&) {
        readGap = gaps.LongestMs();
        gaps.Restart();
    }),
                  ExpectBox(wxID_NO).Caption("Result...").Then([&](const BoxInfo& box) {
                      hashGap = gaps.LongestMs();
                      hashTicks = gaps.Ticks();
                      EXPECT_NE(box.message.Find(U(digest)), wxNOT_FOUND);
                  }));
    EXPECT_EQ(Probe(frame).LastDigest(), digest);
    RecordProperty("longest_wait_reading_ms", std::to_string(readGap));
    RecordProperty("longest_wait_hashing_ms", std::to_string(hashGap));
    EXPECT_LT(readGap, bound) << "reading the text froze the window";
    EXPECT_LT(hashGap, bound) << "hashing the text froze the window";
    EXPECT_GT(hashTicks, 0) << "no event was dispatched while the text was hashed";
}

// count characters of short words, which the box has no need to wrap.
std::string Words(size_t count)
{
    std::string text;
    while (text.size() < count)
        text += text.size() % 10 == 9 ? ' ' : 'x';
    return text;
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
        {"1000 characters", Words(1000), Words(1000)},
        {"1001 characters", Words(1001), Words(1000) + "..."},
        {"1001 characters ending in an emoji",
         Words(997) + "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80",
         Words(997) + "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80..."},
        {"20 lines", lines19, lines19},
        {"21 lines", lines19 + "\nrow 21", lines19 + "..."},
        {"20 lines and a line end", lines19 + "\n", lines19 + "..."},
    };
    ChooseAlgorithm("MD5");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OfferFromOtherProgram(dir, c.text);
        StatusArea(frame)->Clear();
        const std::string digest = CoreutilsDigest(dir, "md5sum", c.text);
        wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "MD5", U(c.shown), digest));
        EXPECT_EQ(StatusText().utf8_string(), StatusRecord(U(c.text)).utf8_string());
        EXPECT_EQ(Probe(frame).LastDigest(), digest);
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
        EXPECT_FALSE(ProcessButton(frame)->IsEnabled());
        EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_TOOL_PASTE));
        EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_TOOL_ENTER_TEXT));
        Probe(frame).SetLastDigest(kMd5Abc);
        Send(ID_MENU_COPY); // silently does nothing: an unexpected box fails the test
        Send(ID_MENU_PASTE);
    });
    timer.StartOnce(1000);
    wxTEST_DIALOG(Send(ID_MENU_PASTE), ErrorBox(kPasteProblem));
    EXPECT_TRUE(checkedDuringRead);
    EXPECT_TRUE(owner.Died()) << owner.Log();
    ExpectSeedStateKept("dying owner");
    EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
    EXPECT_TRUE(ProcessButton(frame)->IsEnabled());
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(ID_TOOL_PASTE));

    // The window goes on working with the clipboard.
    Probe(frame).SetLastDigest(kMd5Abc);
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

TEST_F(Paste, QuitWhileTheTextIsHashedClosesWithoutAResult)
{
    ChooseAlgorithm("SHA-256");
    OfferFromOtherProgram(dir, "abc");
    // Queued now, run by the first dispatch after the box: the one while the
    // text is hashed. No result box may follow (an unexpected box fails).
    wxWeakRef<wxWindow> window(frame);
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK).Then([&](const BoxInfo&) {
        wxTheApp->CallAfter([&] { Send(ID_MENU_QUIT); });
    }));
    ASSERT_TRUE(window) << "destroyed under the running command";
    EXPECT_TRUE(Probe(frame).LastDigest().empty());
    frame = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return !window; }, 5000)) << "the window did not close";
}

TEST_F(Paste, AboutOpenWhileTheTextIsHashedLetsItEndWithTheTrueDigest)
{
    ChooseAlgorithm("SHA-256");
    OfferFromOtherProgram(dir, "abc");
    // About opens from the first dispatch after the box, the one while the
    // text is hashed, and stays in a loop of its own past the hash's end.
    HangGuard guard(30000);
    bool busyWhileOpen = false;
    auto about = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
        busyWhileOpen = Probe(frame).RunInProgress() && Probe(frame).LastDigest().empty();
        RunRealDialogLoop(
            dlg, [] { return true; }, 500);
    });
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK).Then([&](const BoxInfo&) {
        wxTheApp->CallAfter([&] { Send(ID_MENU_ABOUT); });
    }),
                  about, ResultBox(wxID_NO, "SHA-256", "abc", kSha256Abc));
    EXPECT_FALSE(guard.Fired()) << "the paste never ended";
    EXPECT_TRUE(busyWhileOpen) << "About opened after the hash, not during it";
    EXPECT_EQ(Probe(frame).LastDigest(), kSha256Abc);
    EXPECT_TRUE(ProcessButton(frame)->IsEnabled());
}

TEST_F(Paste, TextWithANulInsideIsRefusedWithAWord)
{
    // Neither shown nor hashed in part: the user is told why.
    ChooseAlgorithm("SHA-256");
    const wxString nul = "The clipboard holds text with a NUL character in it, which Tallyhash cannot show or hash "
                         "as text.";
    for (const std::string& offered : {std::string("a\0b", 3), std::string("ab\0cd", 5), std::string("\0abc", 4)})
    {
        SCOPED_TRACE(offered.size());
        OfferFromOtherProgram(dir, offered);
        wxTEST_DIALOG(Send(ID_MENU_PASTE), WarningBox(nul));
        EXPECT_TRUE(Probe(frame).TextToHash().empty());
        EXPECT_TRUE(StatusText().empty());
    }
    // NULs that only end the text close it, as some programs send it.
    OfferFromOtherProgram(dir, std::string("abc\0", 4));
    wxTEST_DIALOG(Send(ID_MENU_PASTE), PasteConfirmBox(wxID_OK), ResultBox(wxID_NO, "SHA-256", "abc", kSha256Abc));
    EXPECT_EQ(Probe(frame).TextToHash(), "abc");
}

} // namespace
