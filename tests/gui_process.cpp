// The Process command in Hash Only and Verify modes: real files, real worker
// threads, boxes answered through the modal hook (also those the worker hands over).
#include "support/GuiTest.h"

#include "digest/Hasher.h"
#include "ui/widgets/DropFile.h"

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Tests compare the whole status text, so the newlines at both ends count. A run writes this once
// however many files it has: three files in Hash Only leave exactly this string. In Verify it
// comes after the lines for the supplied hashes and before the verdicts.
const wxString kStartLine = "\nThe file(s) are being processed...\nIf there are large filesizes please be patient.\n";
// The tail of a result box's message. It is a question, which is why ResultBox expects Yes and No
// buttons with No as the default.
const wxString kCopyOffer =
    "\n\nWould you like to copy this Digest to the clipboard?\n(current clipboard contents will be overwritten.)\n";

// The algorithm name goes in as given, so the caller must pass it the way the box prints it. For a
// chooser entry such as "BLAKE2s-256" that means the upper-case "BLAKE2S-256".
wxString ResultText(const wxString& algorithm, const wxString& path, const wxString& digest)
{
    return algorithm + " digest of \"" + path + "\" is:\n\n" + digest + kCopyOffer;
}

// Hashes the file directly with Hasher, without the window. A match with this value shows that the
// right file and algorithm were used and that the digest landed in the right place. The digest
// values themselves are pinned by the literal digests of "abc" in the tests.
wxString DigestOf(const wxString& algorithm, const wxString& path)
{
    Hasher hasher;
    return hasher.HashByName(algorithm, path, true);
}

// The answer decides what must follow in the list of expected boxes. After wxID_NO the run goes
// straight on to the next file. After wxID_YES the digest is copied first, so the box that
// confirms the copy has to be listed next.
ExpectBox ResultBox(int answer, const wxString& algorithm, const wxString& path, const wxString& digest)
{
    return ExpectBox(answer)
        .Text(ResultText(algorithm, path, digest))
        .Caption("Result...")
        .Style(wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION)
        .Then([](const BoxInfo& box) { EXPECT_NE(box.parent, nullptr); });
}

// The box ends its sentence with an exclamation mark, while the status line for the same file ends
// with a full stop. The tests therefore spell the status line out and don't build it from this
// text.
ExpectBox MissingBox(const wxString& path)
{
    return ExpectBox(wxID_OK)
        .Text("File: \"" + path + "\" doesn't exist!")
        .Caption("Error...")
        .Style(wxOK | wxICON_ERROR);
}

// The path is part of the message, so a list of these prompts also checks which file is asked
// about and in what order. With wxID_CANCEL as the button the answer counts for nothing and the
// whole run is called off.
ExpectText DigestPrompt(const wxString& answer, const wxString& path, int button = wxID_OK)
{
    return ExpectText(answer, button).Caption("Input Text").Message("Enter or paste the expected hash for:\n" + path);
}

// Quotes the answer as it was typed. The stored entry in SuppliedDigests is trimmed and
// lower-cased, so an answer of "  ABCD " appears here unchanged but is stored as "abcd". Pass the
// raw answer, not the stored one.
wxString SuppliedLine(const wxString& answer, const wxString& path)
{
    return "\nUser supplied hash: \n\"" + answer + "\"\n\nfor verification againt file \"" + path + "\"\n";
}

// Gives each test three small files on disk. The first holds "abc" because published digests exist
// for that text, so expected values can be written as literals. The paths are only prepared here:
// a test selects files with Choose, and may delete or replace them after that.
class Process : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        a = dir.Wx("a.txt");
        b = dir.Wx("b.txt");
        c = dir.Wx("c.txt");
        dir.Write("a.txt", "abc");
        dir.Write("b.txt", "second file\n");
        dir.Write("c.txt", std::string(100000, 'c'));
    }
    // Replaces the selection but leaves the digests of earlier runs alone. A later run puts its
    // digests in front of those, so a test that counts entries after several runs has to empty the
    // list with SetDigests as well.
    void Choose(std::initializer_list<wxString> paths)
    {
        Probe(frame).SetFiles(wxArrayString());
        for (const wxString& path : paths)
            Probe(frame).AddFile(path);
    }
    // ToggleTool changes the button's look without sending an event, so the command is sent
    // separately to make the window switch modes. Toggling first lets the handler find the tool in
    // the state a real click would leave it in.
    void SetMode(int tool)
    {
        frame->GetToolBar()->ToggleTool(tool, true);
        Send(tool);
    }
    // Samples one control of each kind, the button, a menu item and a tool, together with the run
    // flag. All four must agree, so a run that ends but leaves one of these groups disabled is
    // caught.
    bool ControlsIdle() const
    {
        return ProcessButton(frame)->IsEnabled() && frame->GetMenuBar()->IsEnabled(ID_MENU_OPEN_FILE) &&
               frame->GetToolBar()->GetToolEnabled(ID_TOOL_SHRED) && !Probe(frame).RunInProgress();
    }

    TempDir dir;
    wxString a, b, c;
};

} // namespace

// With both choices missing the user gets one message that names both, not two boxes in a row. The
// empty status area at the end of each case shows that the refusal came before the start line was
// written.
TEST_F(Process, SelectionIsCheckedBeforeAnyWork)
{
    struct Case
    {
        bool algorithm;
        bool files;
        const char* message;
    };
    const Case cases[] = {
        {false, false, "You need to select a file and hashing algorithm."},
        {false, true, "You forgot to select a hashing algorithm."},
        {true, false, "You forgot to select a file to hash."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.message);
        // "Select Hashing Algorithm" is the chooser's entry for no choice. It must be picked
        // explicitly, because the last case needs a real algorithm and the cases share one window.
        ChooseAlgorithm(test.algorithm ? "MD5" : "Select Hashing Algorithm");
        Probe(frame).SetFiles(wxArrayString());
        if (test.files)
            Probe(frame).AddFile(a);
        BoxInfo box;
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_OK)
                                                   .Text(test.message)
                                                   .Caption("Selection required...")
                                                   .Style(wxOK | wxICON_EXCLAMATION)
                                                   .Record(&box));
        EXPECT_EQ(box.parent, frame);
        EXPECT_EQ(Probe(frame).SelectionWarning(), test.message);
        EXPECT_TRUE(StatusText().empty());
        EXPECT_TRUE(ControlsIdle());
    }
}

TEST_F(Process, HashOnlyShowsEachDigestAndCopiesOnYesBeforeTheNextFile)
{
    ChooseAlgorithm("SHA-256");
    Choose({a, b, c});
    const wxString abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const wxString bDigest = DigestOf("SHA-256", b);
    const wxString cDigest = DigestOf("SHA-256", c);
    ASSERT_EQ(bDigest.size(), 64u);

    // Filled while the third box is open. The clipboard must already hold the second file's digest
    // by then, which proves that the copy was made between the two files and not put off to the
    // end of the run.
    wxString clipboardAtThirdBox;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ResultBox(wxID_NO, "SHA-256", a, abcDigest),
                  ResultBox(wxID_YES, "SHA-256", b, bDigest),
                  // The copy runs after the second worker and before the third starts.
                  ExpectBox(wxID_OK).Text("The hash was copied to the clipboard."),
                  ResultBox(wxID_NO, "SHA-256", c, cDigest).Then([&](const BoxInfo&) {
                      // The digest is on offer from this same process, and xclip gets it by asking
                      // the owner through X events. The command therefore runs while events are
                      // pumped: a blocking call would leave the request unanswered, with each side
                      // waiting for the other.
                      clipboardAtThirdBox = wxString::FromUTF8(
                          RunWhilePumping("xclip -o -selection clipboard 2>/dev/null").c_str());
                  }));

    EXPECT_EQ(clipboardAtThirdBox, bDigest);
    ASSERT_EQ(Probe(frame).Digests().size(), 3u);
    EXPECT_EQ(Probe(frame).Digests()[0], abcDigest);
    EXPECT_EQ(Probe(frame).Digests()[1], bDigest);
    EXPECT_EQ(Probe(frame).Digests()[2], cDigest);
    EXPECT_EQ(Probe(frame).LastDigest(), cDigest);
    // The Yes given for the second file must not linger. If the request stayed set, the third
    // digest would be open to being copied although its box was answered No.
    EXPECT_FALSE(Probe(frame).CopyRequested());
    // One start line and nothing about the digests themselves.
    EXPECT_EQ(StatusText(), kStartLine);
    EXPECT_EQ(Probe(frame).Files().size(), 3u);
    EXPECT_TRUE(ControlsIdle());
}

// The rows added after the first ten go the same way: Hash Only's box, then
// Verify against the published digest ("abc"), each box naming the algorithm
// in upper case.
TEST_F(Process, LaterAlgorithmsHashAndVerifyThroughTheWorker)
{
    struct Case
    {
        const char* algorithm;
        const char* digest; // of "abc", as the peers print it
    };
    const Case cases[] = {
        {"BLAKE3", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
        {"XXH3-64", "78af5f94892f3950"},
        {"SHA3-256", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {"BLAKE2s-256", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.algorithm);
        // The chooser gets the name as listed and the boxes show it in capitals: "BLAKE2s-256" is
        // chosen, "BLAKE2S-256" is expected. The digest stays in lower case.
        const wxString shown = wxString(test.algorithm).Upper();
        ChooseAlgorithm(test.algorithm);
        // The previous pass of the loop ended in Verify mode, where Process would open a prompt in
        // place of the result box expected here.
        SetMode(ID_TOOL_HASH_ONLY);
        Choose({a});
        Probe(frame).SetDigests(wxArrayString());
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ResultBox(wxID_NO, shown, a, test.digest));
        ASSERT_EQ(Probe(frame).Digests().size(), 1u);
        EXPECT_EQ(Probe(frame).Digests()[0], test.digest);

        SetMode(ID_TOOL_VERIFY);
        Choose({a});
        // The published digest is typed in capitals, so a pass also depends on the answer being
        // lower-cased before the comparison. The success box prints the computed digest in lower
        // case.
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt(wxString(test.digest).Upper(), a),
                      ExpectBox(wxID_OK)
                          .Text("Verified!\n\n" + shown + " digest of \n\"" + a + "\" is:\n\n" + test.digest +
                                "\n\n It matched the hash you supplied.")
                          .Caption("Success..."));
        EXPECT_EQ(Probe(frame).LastDigest(), test.digest);
        EXPECT_TRUE(ControlsIdle());
    }
}

// The new run's digests go in as a block, in file order. After MD5 over a and b the list is [MD5
// a, MD5 b]; after CRC32 it is [CRC32 a, CRC32 b, MD5 a, MD5 b]. Inserting each one at index 0
// would swap the files within a run, and index i would no longer mean file i of the latest run.
TEST_F(Process, ASecondRunInsertsItsDigestsInFront)
{
    ChooseAlgorithm("MD5");
    Choose({a, b});
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO), ExpectBox(wxID_NO));
    ChooseAlgorithm("CRC32");
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO), ExpectBox(wxID_NO));
    ASSERT_EQ(Probe(frame).Digests().size(), 4u);
    EXPECT_EQ(Probe(frame).Digests()[0], "c2412435");
    EXPECT_EQ(Probe(frame).Digests()[1], DigestOf("CRC32", b));
    EXPECT_EQ(Probe(frame).Digests()[2], "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Probe(frame).Digests()[3], DigestOf("MD5", b));
}

TEST_F(Process, AFileThatVanishedIsReportedSkippedAndKept)
{
    ChooseAlgorithm("SHA-1");
    Choose({a, b, c});
    // Removed after the selection was made, so the path is still in the list when the run reaches
    // it. Hash Only keeps such a file selected and goes on; Verify, which looks at the files while
    // prompting, takes it out of the list.
    std::filesystem::remove(dir.Path() / "b.txt");
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ResultBox(wxID_NO, "SHA-1", a, DigestOf("SHA-1", a)), MissingBox(b),
                  ResultBox(wxID_NO, "SHA-1", c, DigestOf("SHA-1", c)));
    EXPECT_EQ(StatusText(), kStartLine + "\nFile: \"" + b + "\" doesn't exist.\n");
    EXPECT_EQ(Probe(frame).Files().size(), 3u);
    // The lists still agree by index: the vanished file holds an empty entry.
    ASSERT_EQ(Probe(frame).Digests().size(), 3u);
    EXPECT_EQ(Probe(frame).Digests()[1], "");
    EXPECT_EQ(Probe(frame).Digests()[2], DigestOf("SHA-1", c));
}

TEST_F(Process, FoldersFifosAndDevicesAreReportedWithoutBeingOpened)
{
    ASSERT_EQ(mkfifo((dir.Path() / "pipe").c_str(), 0644), 0);
    const wxString fifo = dir.Wx("pipe");
    const wxString folder = wxString::FromUTF8(dir.Path().string());
    ChooseAlgorithm("MD5");
    // Each path would trap a plain read in its own way. A folder can be opened but not read, a
    // FIFO without a writer blocks, and /dev/zero never reaches an end. The regular file at the
    // end shows that the run gets past all three.
    Choose({folder, fifo, "/dev/zero", a});
    // A blocking open of the FIFO would hang here; the test's timeout catches it.
    // Each is named for what it is, not as missing.
    const auto notAFile = [](const wxString& path) {
        return ExpectBox(wxID_OK)
            .Text("\"" + path + "\" is not a regular file (it is a folder, a pipe or a device), so it can't be hashed.")
            .Caption("Error...")
            .Style(wxOK | wxICON_ERROR);
    };
    const auto notAFileLine = [](const wxString& path) {
        return "\nError - couldn't hash \"" + path + "\" because it is not a regular file.\n";
    };
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), notAFile(folder), notAFile(fifo), notAFile("/dev/zero"),
                  ResultBox(wxID_NO, "MD5", a, "900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(StatusText(), kStartLine + notAFileLine(folder) + notAFileLine(fifo) + notAFileLine("/dev/zero"));
    EXPECT_TRUE(ControlsIdle());

    // The same in Verify mode's prompts, which leave such paths out.
    SetMode(ID_TOOL_VERIFY);
    // Verify finds the FIFO while it collects the answers, before the start line is written. That
    // is why the status text has to begin with the FIFO's line here, while in Hash Only it follows
    // the start line. No prompt is opened for the FIFO.
    Choose({fifo, a});
    StatusArea(frame)->Clear();
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), notAFile(fifo), DigestPrompt("900150983cd24fb0d6963f7d28e17f72", a),
                  ExpectBox(wxID_OK).Caption("Success..."));
    EXPECT_TRUE(StatusText().StartsWith(notAFileLine(fifo))) << StatusText();
}

// Used both for a file that may not be opened and for one whose read fails with an I/O error: the
// user sees the same box for the two. A missing file, a folder or pipe, and a file that changed
// size each have a text of their own.
ExpectBox UnreadableBox(const wxString& path)
{
    return ExpectBox(wxID_OK)
        .Text("Can't read file: \"" + path + "\".Verify you have 'read' permissions for this file.")
        .Caption("File error...")
        .Style(wxOK | wxICON_ERROR);
}

wxString UnreadableLine(const wxString& path)
{
    return "\nError - couldn't hash file: \n\"" + path + "\" because it couldn't be read.\n";
}

TEST_F(Process, AReadErrorIsReportedAndTheRunGoesOn)
{
    // Reading a process's memory file at offset 0 fails at once with an I/O error.
    const wxString unreadable = wxString::Format("/proc/%d/mem", static_cast<int>(getpid()));
    ChooseAlgorithm("SHA-256");
    Choose({unreadable, a});
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), UnreadableBox(unreadable),
                  ResultBox(wxID_NO, "SHA-256", a, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    ASSERT_EQ(Probe(frame).Digests().size(), 2u);
    EXPECT_EQ(Probe(frame).Digests()[0], "");
    // The failed file leaves an empty entry at index 0 and the run goes on, so the last digest
    // must be the one at index 1, that of the readable file.
    EXPECT_EQ(Probe(frame).LastDigest(), Probe(frame).Digests()[1]);
    EXPECT_EQ(StatusText(), kStartLine + UnreadableLine(unreadable));

    // In Verify mode the file gets the same report instead of a verdict.
    SetMode(ID_TOOL_VERIFY);
    Choose({unreadable});
    StatusArea(frame)->Clear();
    // "00" could not match a SHA-256 digest, so a comparison would bring up the failure box. Only
    // the read error is expected: a file without a digest gets no verdict.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("00", unreadable), UnreadableBox(unreadable));
    // The line that quotes the supplied hash comes first in Verify mode, so only the end of the
    // text is compared.
    EXPECT_TRUE(StatusText().EndsWith(kStartLine + UnreadableLine(unreadable)));
}

TEST_F(Process, AnUnreadableFileGetsTheFileErrorBoxAndLine)
{
    // Taking away all permissions does not stop root from reading a file, so the test can prove
    // something only where file modes apply. The helper decides that, and the test ends here when
    // it says no.
    if (!FileModesApplyOrRerun())
        return;
    chmod((dir.Path() / "b.txt").c_str(), 0);
    ChooseAlgorithm("MD5");
    Choose({b});
    Probe(frame).SetLastDigest("earlier");
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), UnreadableBox(b));
    EXPECT_EQ(StatusText(), kStartLine + UnreadableLine(b));
    // A failed file must not wipe what an earlier run computed. The value set before the run is
    // still the one that a copy would take.
    EXPECT_EQ(Probe(frame).LastDigest(), "earlier");
    EXPECT_FALSE(Probe(frame).CopyRequested());
}

TEST_F(Process, VerifyComparesTrimmedLowerCasedAnswers)
{
    const wxString md5 = "900150983cd24fb0d6963f7d28e17f72";
    struct Case
    {
        wxString answer;
        bool passes;
        const char* why;
    };
    // Only blanks around the answer are forgiven. With one inside, the 32 digits become 33
    // characters and the comparison fails. The changed digest ends in "0" where the real one ends
    // in "2", so a comparison that stopped short of the last character would let it pass. The
    // SHA-1 value is a well-formed digest of the same file, but by another algorithm.
    const Case cases[] = {
        {md5, true, "exact"},
        {"  \t" + md5.Upper() + "  ", true, "capitals and blanks around"},
        {md5.Left(16) + " " + md5.Mid(16), false, "a blank inside"},
        {md5.Left(31) + "0", false, "one character changed"},
        {"a9993e364706816aba3e25717850c26c9cd0d89d", false, "the SHA-1 of the same file"},
    };
    ChooseAlgorithm("MD5");
    SetMode(ID_TOOL_VERIFY);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.why);
        Choose({a});
        StatusArea(frame)->Clear();
        const wxString path = a;
        const wxString boxText = test.passes ? "Verified!\n\nMD5 digest of \n\"" + path + "\" is:\n\n" + md5 +
                                                   "\n\n It matched the hash you supplied."
                                             : "Verification failed!\n\nMD5 digest of \n\"" + path + "\" is:\n\n" +
                                                   md5 + "\n\n It did NOT match the hash you supplied.";
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt(test.answer, path),
                      ExpectBox(wxID_OK)
                          .Text(boxText)
                          .Caption(test.passes ? "Success..." : "Failed...")
                          .Style(test.passes ? wxOK | wxICON_INFORMATION : wxOK | wxICON_EXCLAMATION)
                          .Then([&](const BoxInfo& box) {
                              // Checked from inside the box, since after the run the status text
                              // could not show which came first. The verdict must already be in
                              // the status area when the user sees the box.
                              EXPECT_EQ(box.parent, frame);
                              // The line comes before the box.
                              EXPECT_TRUE(StatusText().EndsWith(test.passes ? "' PASSED verification.\n"
                                                                            : "' FAILED verification.\n"));
                          }));
        const wxString line = "\n'" + path + (test.passes ? "' PASSED verification.\n" : "' FAILED verification.\n");
        EXPECT_EQ(StatusText(), SuppliedLine(test.answer, path) + kStartLine + line);
        ASSERT_EQ(Probe(frame).SuppliedDigests().size(), 1u);
        // Trim changes the string it is called on, and the case's answer is const, so a copy is
        // trimmed. The first call strips the right end and the second the left, which leaves
        // blanks inside the answer in place.
        EXPECT_EQ(Probe(frame).SuppliedDigests()[0], wxString(test.answer).Trim(true).Trim(false).Lower());
        EXPECT_EQ(Probe(frame).LastDigest(), md5); // the computed digest, pass or fail
    }
}

// An empty answer confirmed with OK is not the same as Cancel. The user is warned right after the
// prompt, but the file is still hashed, and comparing its digest with an empty entry ends in the
// failure box.
TEST_F(Process, VerifyWithAnEmptyAnswerWarnsAndStillHashes)
{
    ChooseAlgorithm("CRC32");
    SetMode(ID_TOOL_VERIFY);
    for (int button : {wxID_OK})
    {
        Choose({a});
        StatusArea(frame)->Clear();
        BoxInfo notice;
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("", a, button),
                      ExpectBox(wxID_OK)
                          .Text("A user supplied hash is necessary to compare against the\nfile's hash. If you don't "
                                "want to verify the file's hash, select\nthe \"Hash Only\" button at the top.")
                          .Caption("Supplied hash required...")
                          .Style(wxOK | wxICON_EXCLAMATION)
                          .Record(&notice),
                      ExpectBox(wxID_OK).Caption("Failed..."));
        EXPECT_TRUE(StatusText().StartsWith(SuppliedLine("", a)));
        EXPECT_EQ(Probe(frame).SuppliedDigests()[0], "");
    }
    // Blanks only are an answer: no notice, an empty stored entry, a failure.
    Choose({a});
    // The notice depends on the answer as typed, before trimming. Three blanks are not empty at
    // that point, so no notice comes, yet they are stored as "" and fail just like an empty
    // answer.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("   ", a), ExpectBox(wxID_OK).Caption("Failed..."));
    EXPECT_EQ(Probe(frame).SuppliedDigests()[0], "");
}

TEST_F(Process, VerifyCancelledInAPromptHashesAndVerifiesNothing)
{
    // Cancel (or Escape) gives no digest: nothing may be called failed. It
    // ends the prompts and the run, whichever file it came at.
    ChooseAlgorithm("CRC32");
    SetMode(ID_TOOL_VERIFY);
    const wxString cancelledLine = "\nVerification cancelled: no file was hashed or verified.\n";
    // Cancelling at the first prompt and at a later one take different paths through the status
    // text. At index 1 the answer for the first file has already been recorded, so its line stays
    // in front of the cancelled line.
    for (int at : {0, 1})
    {
        SCOPED_TRACE(at);
        Choose({a, b, c});
        StatusArea(frame)->Clear();
        // Emptied so that the check for no digests below speaks about this pass alone.
        Probe(frame).SetDigests(wxArrayString());
        if (at == 0)
        {
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("", a, wxID_CANCEL));
            EXPECT_EQ(StatusText(), cancelledLine);
        }
        else
        {
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("00000000", a), DigestPrompt("", b, wxID_CANCEL));
            EXPECT_EQ(StatusText(), SuppliedLine("00000000", a) + cancelledLine);
        }
        EXPECT_FALSE(StatusText().Contains("FAILED")) << StatusText();
        EXPECT_TRUE(Probe(frame).Digests().empty()) << "nothing was hashed";
        EXPECT_EQ(Probe(frame).Files().size(), 3u) << "the choice stays for another try";
        EXPECT_TRUE(ControlsIdle());
    }
}

// The missing file has to leave the list before the answers are stored. The list then is [b, c]
// with the answers [b's, c's]. If the missing path stayed at index 0, b's answer would be compared
// with the wrong file and both checks would fail.
TEST_F(Process, VerifyDropsMissingFilesWhilePromptingAndKeepsIndexesAligned)
{
    ChooseAlgorithm("SHA-1");
    SetMode(ID_TOOL_VERIFY);
    const wxString missing = dir.Wx("gone.txt");
    Choose({missing, b, c});
    const wxString bDigest = DigestOf("SHA-1", b);
    const wxString cDigest = DigestOf("SHA-1", c);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), MissingBox(missing), DigestPrompt(bDigest, b),
                  DigestPrompt(cDigest.Upper(), c),
                  ExpectBox(wxID_OK).Caption("Success...").Then([&](const BoxInfo& box) {
                      EXPECT_TRUE(box.message.Contains("\"" + b + "\""));
                  }),
                  ExpectBox(wxID_OK).Caption("Success...").Then([&](const BoxInfo& box) {
                      EXPECT_TRUE(box.message.Contains("\"" + c + "\""));
                  }));
    ASSERT_EQ(Probe(frame).Files().size(), 2u);
    EXPECT_EQ(Probe(frame).Files()[0], b);
    EXPECT_EQ(Probe(frame).SuppliedDigests()[0], bDigest);
    EXPECT_EQ(Probe(frame).SuppliedDigests()[1], cDigest);
    // Pins the order of a whole Verify run: the missing file and all the answers first, then the
    // start line, then one verdict per file. No hashing starts until the last prompt is answered.
    EXPECT_EQ(StatusText(), "\nFile: \"" + missing + "\" doesn't exist.\n" + SuppliedLine(bDigest, b) +
                                SuppliedLine(cDigest.Upper(), c) + kStartLine + "\n'" + b + "' PASSED verification.\n" +
                                "\n'" + c + "' PASSED verification.\n");
}

// Once the prompts have dropped every path there is nothing to run. The missing start line shows
// that the run ended before it began, and the controls must not stay disabled on this early way
// out.
TEST_F(Process, VerifyWithEveryFileMissingStartsNoWorker)
{
    ChooseAlgorithm("MD5");
    SetMode(ID_TOOL_VERIFY);
    Choose({dir.Wx("x"), dir.Wx("y")});
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), MissingBox(dir.Wx("x")), MissingBox(dir.Wx("y")));
    EXPECT_TRUE(Probe(frame).Files().empty());
    EXPECT_FALSE(StatusText().Contains(kStartLine));
    EXPECT_TRUE(ControlsIdle());
}

TEST_F(Process, APendingDropIsTakenOverFirst)
{
    ChooseAlgorithm("MD5");
    Choose({b});
    // The drop replaces the selection and isn't added to it: b was chosen, a was dropped, and only
    // a is hashed. Taking it over also uses it up, so the same drop can't replace a later choice,
    // while DroppedFiles still remembers it.
    Probe(frame).SetPendingDrop(wxArrayString(1, &a));
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ResultBox(wxID_NO, "MD5", a, "900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_FALSE(Probe(frame).HasDrop());
    ASSERT_EQ(Probe(frame).DroppedFiles().size(), 1u);
    ASSERT_EQ(Probe(frame).Files().size(), 1u);
    EXPECT_EQ(Probe(frame).Files()[0], a);
}

TEST_F(Process, ShredModeNeedsNoAlgorithm)
{
    SetMode(ID_TOOL_SHRED);
    Probe(frame).SetFiles(wxArrayString());
    // The box speaks of files alone. In the hashing modes an empty selection is reported with a
    // different text, and a missing algorithm is reported too.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ExpectBox(wxID_OK).Text("No file(s) were selected").Caption("Selection required..."));
}

// A large sparse file keeps the worker busy long enough to act during the run.
class ProcessLargeFile : public Process
{
protected:
    void SetUp() override
    {
        Process::SetUp();
        big = dir.Wx("big.bin");
        // Write creates an empty file and returns its path; resize_file then extends it to 768
        // MiB. The added range reads as zeros and takes up almost no disk space. The literal
        // digests further down belong to exactly this length, so changing it means replacing them.
        std::filesystem::resize_file(dir.Write("big.bin", ""), 768ull << 20);
    }
    wxString big;
};

TEST_F(ProcessLargeFile, ControlsLeftEnabledAnswerDuringARun)
{
    ChooseAlgorithm("MD5");
    Choose({big, a});
    StatusArea(frame)->AppendText("old text");
    bool sawBusy = false;
    // Fired by the wait's event loop while the first worker reads, well after it
    // has taken the algorithm.
    wxTimer timer;
    // The algorithm is taken when a file's worker starts. The switch to CRC32 comes during the
    // first file, which must still be reported as MD5, and reaches the second. The busy check
    // comes first in the handler and proves that the timer fired during the run.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        sawBusy = Probe(frame).RunInProgress() && !ProcessButton(frame)->IsEnabled();
        Send(ID_MENU_CLEAR);
        ChooseAlgorithm("CRC32"); // applies from the next file on
    });
    timer.StartOnce(300);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Then([](const BoxInfo& box) {
        EXPECT_TRUE(box.message.StartsWith("MD5 digest of"));
    }),
                  ResultBox(wxID_NO, "CRC32", a, "c2412435"));
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(StatusText().Contains("old text"));
}

TEST_F(ProcessLargeFile, AFileCutShortWhileReadGetsNoDigest)
{
    // Grown to 3 GiB so that the read is still under way when the timer cuts the file to 1 GiB,
    // 300 ms into the run.
    std::filesystem::resize_file(big.utf8_string(), 3ull << 30);
    ChooseAlgorithm("SHA-256");
    Choose({big, a});
    Probe(frame).SetLastDigest("earlier");
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { std::filesystem::resize_file(big.utf8_string(), 1ull << 30); });
    timer.StartOnce(300);
    // Blamed on the change, not on read permissions.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ExpectBox(wxID_OK)
                      .Text("File: \"" + big +
                            "\" changed size while it was read, so no digest was made of it. Hash it again once "
                            "nothing writes to it.")
                      .Caption("File error...")
                      .Style(wxOK | wxICON_ERROR),
                  ResultBox(wxID_NO, "SHA-256", a, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    ASSERT_EQ(Probe(frame).Digests().size(), 2u);
    EXPECT_EQ(Probe(frame).Digests()[0], "");
    EXPECT_EQ(StatusText(),
              kStartLine + "\nError - couldn't hash file: \n\"" + big + "\" because it changed while it was read.\n");
}

TEST_F(ProcessLargeFile, ClosingDuringARunEndsItAtTheCurrentFile)
{
    ChooseAlgorithm("SHA-256");
    Choose({big, a});
    // Queued before the command is sent, but run by the first event dispatch, which is the one in
    // the run's wait. The close therefore arrives while the big file is being read.
    wxTheApp->CallAfter([&] { frame->Close(); });
    // No result box for the file being read, and no worker for the next one.
    Send(ID_PROCESS_BUTTON);
    // The window is only scheduled for destruction at this point, since the command that ran the
    // files was still on the stack when the close came. Destroying it at once would pull the
    // object out from under its own handler.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_EQ(Probe(frame).Digests().size(), 1u); // the big file's; the next file is never started
    PumpEvents(50);
    // Pumping events lets the pending destruction happen, after which the pointer would dangle.
    frame = nullptr;
}

TEST_F(ProcessLargeFile, QuitDuringVerifyStopsBeforeTheNextBox)
{
    ChooseAlgorithm("MD5");
    SetMode(ID_TOOL_VERIFY);
    Choose({big, a});
    wxTheApp->CallAfter([&] { Send(ID_MENU_QUIT); });
    // Both prompts are still expected, because Quit waits in the queue until the run starts to
    // dispatch events. What must not appear is a third box: the file being read gets no verdict.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("x", big), DigestPrompt("y", a));
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    PumpEvents(50);
    frame = nullptr;
}

// ---- Dialogs with a loop of their own across the end of a run ----

// A file large enough to be read ahead on the engine's own thread, with About
// open in its own loop from early in the run until after its end: the run
// ends, and with the file's true digest.
TEST_F(ProcessLargeFile, AboutOpenDuringAReadAheadRunLetsItEndWithTheTrueDigest)
{
    const char* const zeros768MiB = "d8492a624b5ded59e8a2185b0755f195a58642456e8387ba2817e46f1e05b358";
    ChooseAlgorithm("SHA-256");
    Choose({big});
    HangGuard guard(60000);
    bool runningWhileOpen = false;
    wxTheApp->CallAfter([this] { Send(ID_MENU_ABOUT); });
    auto about = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
        // The digest list must still be empty as well as the run flag set. Together they show that
        // About opened before the worker had finished, which is the situation under test.
        runningWhileOpen = Probe(frame).RunInProgress() && Probe(frame).Digests().empty();
        // The dialog's loop is held open until the digest has been stored. The worker's end is
        // thus signalled while the inner loop dispatches the events, and the run's own wait must
        // still notice it once that loop returns.
        RunRealDialogLoop(
            dlg, [&] { return Probe(frame).Digests().size() == 1; }, 100, 45000);
    });
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), about, ResultBox(wxID_NO, "SHA-256", big, zeros768MiB));
    EXPECT_FALSE(guard.Fired()) << "the run never ended";
    EXPECT_TRUE(runningWhileOpen) << "About opened after the run, not during it";
    ASSERT_EQ(Probe(frame).Digests().size(), 1u);
    EXPECT_EQ(Probe(frame).Digests()[0], zeros768MiB);
    EXPECT_TRUE(ControlsIdle());
}

TEST_F(ProcessLargeFile, EscapeInADialogDuringARunClosesTheDialogNotTheRun)
{
    // Escape belongs to the window that has the focus: About closes, and the
    // run goes on to its digest.
    const char* const zeros768MiB = "d8492a624b5ded59e8a2185b0755f195a58642456e8387ba2817e46f1e05b358";
    ChooseAlgorithm("SHA-256");
    Choose({big});
    HangGuard guard(60000);
    bool closedByEscape = false;
    wxTheApp->CallAfter([this] { Send(ID_MENU_ABOUT); });
    auto about = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
        bool pressed = false;
        RunRealDialogLoop(
            dlg,
            [&] {
                // The condition is evaluated again and again, so the flag makes sure that Escape
                // is sent once. A simulated key goes to whichever window has the focus, so the
                // dialog is raised and focused and given time to get it before the key is sent.
                if (!pressed && Probe(frame).RunInProgress())
                {
                    pressed = true;
                    dlg->Raise();
                    dlg->SetFocus();
                    PumpEvents(100);
                    wxUIActionSimulator().Char(WXK_ESCAPE);
                }
                if (pressed && !dlg->IsShown())
                    closedByEscape = true;

                // The run's wait ends once this loop does.
                return closedByEscape && Probe(frame).Digests().size() == 1;
            },
            100, 45000);
    });
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), about, ResultBox(wxID_NO, "SHA-256", big, zeros768MiB));
    EXPECT_FALSE(guard.Fired()) << "the run never ended";
    EXPECT_TRUE(closedByEscape) << "Escape did not close About";
    // The same key stops the run when the main window has the focus, and leaves a line that starts
    // with "Stopped". Its absence shows that the key went to About alone.
    EXPECT_FALSE(StatusText().Contains("Stopped")) << StatusText();
    ASSERT_EQ(Probe(frame).Digests().size(), 1u);
    EXPECT_EQ(Probe(frame).Digests()[0], zeros768MiB);
    EXPECT_TRUE(ControlsIdle());
}

TEST_F(ProcessLargeFile, DeleteWhoseBoxStaysOpenAcrossARunKeepsTheNewDigestToCopy)
{
    // Delete forgets the digest there was when it was pressed; the digest the
    // run computes while Delete's box is open is the one Yes copies.
    const char* const zeros768MiB = "d8492a624b5ded59e8a2185b0755f195a58642456e8387ba2817e46f1e05b358";
    // The old digest gives Delete something to forget. If the window cleared its digest after the
    // box closed and not before it opened, it would wipe the one stored by the run in the
    // meantime, and Yes would have nothing right to copy.
    Probe(frame).SetLastDigest("0123abcd");
    ChooseAlgorithm("SHA-256");
    Choose({big});
    HangGuard guard(60000);
    wxTheApp->CallAfter([this] { Send(ID_MENU_DELETE); });
    auto deleted = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
        auto* box = dynamic_cast<wxMessageDialog*>(dlg);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetMessage(), "The clipboard's content has been deleted.");
        RunRealDialogLoop(
            dlg, [&] { return Probe(frame).Digests().size() == 1; }, 100, 45000);
    });
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), deleted, ResultBox(wxID_YES, "SHA-256", big, zeros768MiB),
                  ExpectBox(wxID_OK).Text("The hash was copied to the clipboard."));
    EXPECT_FALSE(guard.Fired()) << "the run never ended";
    EXPECT_EQ(Probe(frame).LastDigest(), zeros768MiB);
    EXPECT_EQ(RunWhilePumping("xclip -o -selection clipboard"), zeros768MiB);
}

TEST_F(Process, AboutOpenAcrossTheWorkersEndLetsTheRunFinish)
{
    struct Case
    {
        const char* name;
        bool closeWhileOpen;
    };
    // The case that closes the window has to stay last. It sets frame to nullptr, and the top of
    // the loop uses the window again.
    for (const Case& c : {Case{"About open as the worker ends", false}, Case{"and a close asked for meanwhile", true}})
    {
        SCOPED_TRACE(c.name);
        ChooseAlgorithm("MD5");
        Choose({a});
        Probe(frame).SetDigests(wxArrayString());
        bool resultShown = false;
        // The About dialog opens as the run's wait begins and stays open, with
        // its own loop, until well after the worker has stored its digest and ended.
        wxTheApp->CallAfter([this] { Send(ID_MENU_ABOUT); });
        HangGuard guard(20000);
        auto about = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
            if (c.closeWhileOpen)
                frame->Close();
            // With a close asked for, the worker stops at once and stores no
            // digest: give it ample time to end while the dialog is open.
            const auto opened = std::chrono::steady_clock::now();
            RunRealDialogLoop(
                dlg,
                [&] {
                    // The two cases need different conditions to leave the dialog. Without a close
                    // the stored digest marks the worker's end. After a close no digest is ever
                    // stored, so waiting for one would keep the dialog open for good, and 500 ms
                    // is used in its place.
                    return c.closeWhileOpen ? std::chrono::steady_clock::now() - opened > std::chrono::milliseconds(500)
                                            : Probe(frame).Digests().size() == 1;
                },
                300);
        });
        if (c.closeWhileOpen)
        {
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), about);
            EXPECT_FALSE(guard.Fired()) << "the run never ended";
            EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame)) << "the deferred close did not happen";
            PumpEvents(50);
            frame = nullptr;
            continue;
        }
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), about,
                      ResultBox(wxID_NO, "MD5", a, "900150983cd24fb0d6963f7d28e17f72").Then([&](const BoxInfo&) {
                          resultShown = true;
                      }));
        EXPECT_FALSE(guard.Fired()) << "the run never ended";
        EXPECT_TRUE(resultShown);
        EXPECT_TRUE(ControlsIdle());
    }
}

// Each file's worker asks for the algorithm anew, so undoing the choice between two files leaves
// the second without one. It must then fall back to the algorithm the run used last. Both modes
// are tried, as a fallback missing in one of them would show up there as a wrong box.
TEST_F(Process, ChooserSetToNoneMidRunKeepsTheRunsLastAlgorithm)
{
    const wxString md5a = "900150983cd24fb0d6963f7d28e17f72";
    const wxString md5b = DigestOf("MD5", b);
    // The pick is undone while the first file's box is open, before the second
    // file's worker asks for the algorithm.
    auto unpick = [this](const BoxInfo&) { ChooseAlgorithm("Select Hashing Algorithm"); };

    ChooseAlgorithm("MD5");
    Choose({a, b});
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ResultBox(wxID_NO, "MD5", a, md5a).Then(unpick),
                  ResultBox(wxID_NO, "MD5", b, md5b));
    // The fallback is for the run alone: the chooser still shows no choice afterwards, as the user
    // left it.
    EXPECT_EQ(Probe(frame).Algorithm(), DigestMain::NoAlgorithm());

    ChooseAlgorithm("MD5");
    SetMode(ID_TOOL_VERIFY);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt(md5a, a), DigestPrompt(md5b, b),
                  ExpectBox(wxID_OK).Caption("Success...").Then(unpick),
                  ExpectBox(wxID_OK).Caption("Success...").Then([&](const BoxInfo& box) {
                      EXPECT_TRUE(box.message.Contains("MD5 digest of \n\"" + b));
                  }));
    EXPECT_TRUE(StatusText().EndsWith("\n'" + b + "' PASSED verification.\n"));
}

// ---- Progress and Stop ----

namespace
{

class ProcessProgress : public Process
{
protected:
    void SetUp() override
    {
        Process::SetUp();
        huge = dir.Wx("huge.bin");
        // Sparse: reading it takes seconds, storing it takes nothing.
        std::filesystem::resize_file(dir.Write("huge.bin", ""), 10ull << 30);
        // The simulated mouse and keyboard act on the real screen, so the window has to be in
        // front before a click or key can reach it.
        frame->Raise();
        PumpEvents(100);
    }

public:
    // Public, as is PressEscape, because the test bodies are classes derived from this one and
    // call it through a plain ProcessProgress pointer, which protected access does not allow. The
    // target is the button's centre in screen coordinates: a button at (100, 200) of 80 by 30
    // pixels is clicked at (140, 215).
    void ClickStop()
    {
        wxButton* stop = Probe(frame).Progress().StopButton();
        wxUIActionSimulator sim;
        sim.MouseMove(stop->GetScreenRect().GetPosition() + stop->GetSize() / 2);
        PumpEvents(50);
        sim.MouseClick();
    }
    void PressEscape()
    {
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
    }

protected:
    wxString huge;
};

} // namespace

TEST_F(ProcessProgress, GaugeAndLabelFollowTheRunAndNothingElseMoves)
{
    // This test needs the run to finish, so the file is cut from 10 GiB to 2 GiB. That is still
    // long enough for the sampling timer to see the gauge several times.
    std::filesystem::resize_file(huge.utf8_string(), 2ull << 30);
    ChooseAlgorithm("SHA-256");
    Choose({huge, a});
    const wxPoint chooser = Chooser(frame)->GetPosition();
    const wxPoint button = ProcessButton(frame)->GetPosition();
    EXPECT_FALSE(Probe(frame).Progress().Shown());
    std::vector<int> values;
    std::vector<wxString> labels;
    bool moved = false;
    wxTimer sample;
    // Samples the window every 40 ms while the run goes on. The moved flag is only ever set, not
    // reset, so a control that jumps and returns between the start and the end of the run is still
    // caught if one sample sees it.
    sample.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!Probe(frame).Progress().Shown())
            return;
        labels.push_back(Probe(frame).Progress().Label()->GetLabel());
        // The gauge starts again for each file: follow the large first one.
        if (labels.back().StartsWith("File 1/2"))
            values.push_back(Probe(frame).Progress().Gauge()->GetValue());
        moved |= Chooser(frame)->GetPosition() != chooser || ProcessButton(frame)->GetPosition() != button;
    });
    sample.Start(40);
    // By the time a file's result shows, its progress has reached the end.
    auto atTheEnd = [&](const char* file) {
        // The returned callback outlives this call, so the parameter is copied into it. Capturing
        // it by reference like the rest would leave a dangling reference by the time the box
        // opens.
        return [&, file](const BoxInfo&) {
            EXPECT_EQ(Probe(frame).Progress().Gauge()->GetValue(), Probe(frame).Progress().Gauge()->GetRange());
            const wxString label = Probe(frame).Progress().Label()->GetLabel();
            EXPECT_TRUE(label.StartsWith(file) && label.Contains("100%")) << label;
        };
    };
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Result...").Then(atTheEnd("File 1/2")),
                  ExpectBox(wxID_NO).Caption("Result...").Then(atTheEnd("File 2/2")));
    sample.Stop();
    // Must come before the checks below: an empty or single-value list counts as sorted, and
    // back() on an empty one is undefined.
    ASSERT_GE(values.size(), 3u) << "progress was never shown during the first file";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "the gauge went backwards";
    EXPECT_GT(values.back(), 0);
    EXPECT_TRUE(labels.front().StartsWith("File 1/2")) << labels.front();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const wxString& l) { return l.Contains("MB/s"); }));
    EXPECT_FALSE(moved);
    EXPECT_FALSE(Probe(frame).Progress().Shown());
    EXPECT_EQ(ProcessButton(frame)->GetPosition(), button);
}

// A stop differs from a read error: the stopped file gets an empty entry in the list, but the file
// after it gets none, so one entry is left from two files. The last digest from before the run is
// untouched.
TEST_F(ProcessProgress, StopEndsTheFileSkipsTheRestAndSaysSo)
{
    struct Case
    {
        const char* how;
        int mode;
        std::function<void(ProcessProgress*)> stop;
    };
    const Case cases[] = {
        {"Stop clicked, Hash Only", ID_TOOL_HASH_ONLY, [](ProcessProgress* t) { t->ClickStop(); }},
        {"Escape pressed, Hash Only", ID_TOOL_HASH_ONLY, [](ProcessProgress* t) { t->PressEscape(); }},
        {"Escape pressed, Verify", ID_TOOL_VERIFY, [](ProcessProgress* t) { t->PressEscape(); }},
    };
    ChooseAlgorithm("SHA-256");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        SetMode(c.mode);
        Choose({huge, a});
        Probe(frame).SetDigests(wxArrayString());
        StatusArea(frame)->Clear();
        Probe(frame).SetLastDigest("earlier");
        std::uint64_t doneAtStop = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // One is added so that a stop that came while the gauge still stood at 0 can be told
            // from a timer that never fired.
            doneAtStop = 1 + Probe(frame).Progress().Gauge()->GetValue();
            c.stop(this);
        });
        timer.StartOnce(400);
        // No result box and no verification for the stopped file, and nothing
        // for the file after it: any box here fails the test.
        if (c.mode == ID_TOOL_VERIFY)
        {
            // The answers are collected before any file is read, so the prompt for the second file
            // appears although that file is never reached. No verdict box follows either prompt.
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), DigestPrompt("x", huge), DigestPrompt("y", a));
        }
        else
        {
            Send(ID_PROCESS_BUTTON);
        }
        EXPECT_GT(doneAtStop, 0u) << "the stop never came";
        ASSERT_EQ(Probe(frame).Digests().size(), 1u);
        EXPECT_EQ(Probe(frame).Digests()[0], "");
        EXPECT_EQ(Probe(frame).LastDigest(), "earlier");
        EXPECT_TRUE(StatusText().EndsWith(kStartLine + "\nStopped by the user during file 1 of 2: \"" + huge +
                                          "\". It and the files after it were not processed.\n"))
            << StatusText();
        EXPECT_TRUE(ControlsIdle());
        EXPECT_FALSE(Probe(frame).Progress().Shown());
        EXPECT_FALSE(frame->StopRequested() && Probe(frame).RunInProgress());
    }
    // The next run is not stopped by the last one's request.
    Choose({a});
    SetMode(ID_TOOL_HASH_ONLY);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ResultBox(wxID_NO, "SHA-256", a, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(ProcessProgress, EscapeOutsideARunDoesNothing)
{
    StatusArea(frame)->AppendText("kept");
    // With the focus on the button the key reaches the main window, as it does during a run. A
    // stop request recorded now could end the next run before it got anywhere.
    ProcessButton(frame)->SetFocus();
    PressEscape();
    PumpEvents(150);
    EXPECT_EQ(StatusText(), "kept");
    EXPECT_FALSE(frame->StopRequested());
}

// The keyboard alone, before, during and after a run: the focused button
// starts it, mode keys are refused while it lasts, Escape stops it, and the
// shortcuts work again afterwards.
TEST_F(ProcessProgress, KeyboardAloneStartsStopsAndLeavesTheShortcutsWorking)
{
    ChooseAlgorithm("SHA-256");
    Choose({huge, a});
    ProcessButton(frame)->SetFocus();
    PumpEvents(100);
    bool sawRun = false;
    bool modeKept = false;
    wxTimer during;
    // Alt+S must change neither the window's mode nor the check mark in its menu; both are read,
    // as they could drift apart. Escape follows in the same handler, after the mode has been
    // recorded.
    during.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        sawRun = Probe(frame).RunInProgress();
        wxUIActionSimulator sim;
        sim.Char('s', wxMOD_ALT);
        PumpEvents(100);
        modeKept = frame->CurrentMode() == RunMode::HashOnly &&
                   Probe(frame).OptionsMenu()->IsChecked(ID_MENU_HASH_ONLY);
        PressEscape();
    });
    during.StartOnce(500);
    HangGuard guard(30000);
    wxUIActionSimulator sim;
    sim.Char(WXK_SPACE); // presses the focused "Process file..." button
    // The simulated key is handled only once events are pumped, so no run is in progress at first.
    // Waiting for sawRun as well keeps the wait from ending before the run has even begun.
    EXPECT_TRUE(PumpUntil([&] { return sawRun && !Probe(frame).RunInProgress(); }, 20000));
    EXPECT_FALSE(guard.Fired());
    EXPECT_TRUE(modeKept);
    EXPECT_TRUE(StatusText().Contains("Stopped by the user during file 1 of 2"));
    // The button is disabled during a run, and a disabled control can't hold the focus. It must be
    // given back, or a user without a mouse would lose their place.
    EXPECT_EQ(wxWindow::FindFocus(), ProcessButton(frame));
    sim.Char('v', wxMOD_ALT);
    PumpEvents(150);
    EXPECT_EQ(frame->CurrentMode(), RunMode::Verify);
    EXPECT_TRUE(Probe(frame).OptionsMenu()->IsChecked(ID_MENU_VERIFY));
}

namespace
{

// Whether a box's message would fit the screen: its widest line and all its
// lines, at the font of the box's label.
::testing::AssertionResult FitsTheScreen(const wxString& message)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The '\0' turns off wxSplit's escape character. By default that is a backslash, which would
    // join lines wherever one stood before a line end.
    const wxArrayString lines = wxSplit(message, '\n', '\0');
    int widest = 0, height = 0;
    for (const wxString& line : lines)
    {
        // An empty string has no height, so a blank line is measured as "X". Otherwise a message
        // with many blank lines would be taken for shorter than it is drawn.
        const wxSize extent = dc.GetTextExtent(line.empty() ? wxString("X") : line);
        widest = std::max(widest, extent.x);
        height += extent.y;
    }
    // The area left free by panels, not the full screen. With 150 pixels added, a text of 40 lines
    // at 18 pixels needs 720 + 150 = 870 pixels of height.
    const wxRect screen = wxGetClientDisplayRect();
    // Room for the icon, the margins and the buttons.
    if (widest + 150 > screen.width || height + 150 > screen.height)
        return ::testing::AssertionFailure() << "text of " << widest << " by " << height << " px on a screen of "
                                             << screen.width << " by " << screen.height;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(Process, BoxesFitTheScreenWhateverTheyShow)
{
    // A long unbroken text, a long file name and a long list: each box is
    // wrapped or cut to the screen, the digest always whole.
    ChooseAlgorithm("SHA-256");
    // Close to the 255 bytes that common Linux file systems allow for one name, and without a
    // blank at which it could be wrapped.
    const std::string longName(250, 'n');
    const wxString longPath = dir.Wx(longName);
    dir.Write(longName, "abc");
    wxString shown;
    wxTEST_DIALOG(
        {
            Choose({longPath});
            Send(ID_PROCESS_BUTTON);
        },
        ExpectBox(wxID_NO).Then([&](const BoxInfo& box) { shown = box.message; }));
    EXPECT_TRUE(FitsTheScreen(shown));
    EXPECT_TRUE(shown.Contains("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")) << "digest whole";

    // Two thousand copies of one letter, again with nothing to break at. HashText is called
    // directly, so neither the clipboard nor its confirmation box is involved.
    Probe(frame).SetTextToHash(wxString('t', 2000));
    wxTEST_DIALOG(frame->HashText(), ExpectBox(wxID_NO).Then([&](const BoxInfo& box) { shown = box.message; }));
    EXPECT_TRUE(FitsTheScreen(shown));

    SetMode(ID_TOOL_SHRED);
    wxArrayString many;
    for (int i = 0; i < 500; ++i)
        many.Add(dir.Wx("file" + std::to_string(i)));
    Probe(frame).SetFiles(many);
    // Answered No, so nothing is shredded; only the question's text is of interest. Of the 500
    // paths 20 are listed and the other 480 are counted, and the warning that the files can't be
    // recovered must survive the cut.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ExpectBox(wxID_NO).Caption("Proceed?").Then([&](const BoxInfo& box) { shown = box.message; }));
    EXPECT_TRUE(FitsTheScreen(shown));
    EXPECT_TRUE(shown.Contains("... and 480 more\n")) << shown;
    EXPECT_TRUE(shown.EndsWith("\nOnce shredded ( with 3 Passes )  they will not be recoverable!"));
}
