// Signed sums files in the window, with lists, keys and signatures made by
// the real gpg (tests/support/make_signed_lists.sh): Check Sums File says who
// signed a good list and calls a changed one untrustworthy, above the rows and
// first in the summary; a clearsigned list's armor is no row; Verify's sums
// file beside a file carries the verdict into the prompt, and a list its
// signature speaks against fills nothing in.
#include "support/GuiTest.h"

#include "ui/results/ManyFiles.h"
#include "ui/window/Ids.h"
#include "ui/results/ResultsWindow.h"
#include "ui/results/SumsFileCheck.h"

#include <wx/textdlg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

class Signed : public FrameTest
{
public:
    static void SetUpTestSuite()
    {
        fixtures = new TempDir();
        const std::string command = "bash tests/support/make_signed_lists.sh '" + (*fixtures / "fx").string() + "' >'" +
                                    (*fixtures / "make.log").string() + "' 2>&1";
        made = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        delete fixtures;
        fixtures = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(made) << "the signed lists could not be made: see make.log";
        // The user's keyring holds the fixture's trusted keys, not the
        // "other" signer's; the distribution keyrings know none of them.
        setenv("GNUPGHOME", (Fx() / "userhome").c_str(), 1);
        FrameTest::SetUp();
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        unsetenv("GNUPGHOME");
    }

    static fs::path Fx() { return *fixtures / "fx"; }
    ManyFiles& Many() { return Probe(frame).Many(); }
    ResultsWindow* Window() { return Many().LatestResults(); }
    void CheckSums(const fs::path& sums)
    {
        Probe(frame).SetChooseSumsFile([sums] { return sums; });
        Send(ID_MENU_CHECK_SUMS);
    }

    static TempDir* fixtures;
    static bool made;
    TempDir dir;
};

TempDir* Signed::fixtures = nullptr;
bool Signed::made = false;

TEST_F(Signed, CheckSumsFileSaysWhoSignedFirstAndNeverHidesEitherHalf)
{
    struct Case
    {
        const char* list;
        const char* headline; // the summary starts with it
        const char* verdict;  // the text above the rows starts with it
        const char* counts;   // the summary ends with it
    };
    const Case cases[] = {
        // A good detached signature; every file matches.
        {"ed-gpg.sums", "Genuine: signed by Tally Ed <ed@tallyhash.test>.",
         "Signed by Tally Ed <ed@tallyhash.test>, fingerprint ", " 2 OK"},
        // Clearsigned: the armor lines are not rows of the list.
        {"SHASUMS256.txt.asc", "Genuine: signed by Tally Ed <ed@tallyhash.test>.",
         "Signed by Tally Ed <ed@tallyhash.test>, fingerprint ", " 3 OK"},
        // A good signature does not hide a file that changed.
        {"file-changed.sums", "Genuine: signed by Tally Ed <ed@tallyhash.test>.",
         "Signed by Tally Ed <ed@tallyhash.test>, fingerprint ", "FAILED"},
        // Every file matches, and the list was changed after it was signed.
        {"changed.sums", "The list cannot be trusted: its signature speaks against it.",
         "BAD signature: the list was changed after it was signed", " 3 OK"},
        // Signed by a key the user does not have: said, never called genuine.
        {"other.sums", "Not known to be genuine: no trusted key's good signature.",
         "Signed by a key you do not have: fingerprint ", " OK"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        CheckSums(Fx() / c.list);
        ASSERT_NE(Window(), nullptr);
        const std::string summary = Window()->Summary().utf8_string();
        const std::string verdict = Window()->SignatureText().utf8_string();
        EXPECT_EQ(summary.rfind(c.headline, 0), 0u) << summary;
        EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << verdict;
        EXPECT_NE(summary.find(c.counts), std::string::npos) << summary;
        EXPECT_EQ(summary.find("not understood"), std::string::npos) << summary;
        if (std::string(c.verdict).starts_with("Signed by Tally"))
        {
            EXPECT_NE(verdict.find("key from " + (Fx() / "userhome" / "pubring.kbx").string()), std::string::npos)
                << verdict;
        }
        Window()->Destroy();
        PumpEvents(20);
    }
}

TEST_F(Signed, AListWithoutASignatureIsShownAsBefore)
{
    dir.Write("a.txt", "x");
    dir.Write("PLAIN.sums", "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881  a.txt\n");
    CheckSums(dir / "PLAIN.sums");
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->Summary(), "1 OK");
    EXPECT_EQ(Window()->SignatureText(), "");
}

TEST_F(Signed, VerifyPromptCarriesTheVerdictOfTheSumsFileBeside)
{
    std::string listed;
    {
        std::ifstream in(Fx() / "ed-gpg.sums");
        std::getline(in, listed);
        listed = listed.substr(0, 64); // a.txt's digest, the list's first line
    }
    struct Case
    {
        const char* list; // copied beside a.txt under the name a publisher gives it
        const char* named;
        const char* signature; // the signature beside it, as the list's name + this; none: inline
        std::string filled;
        const char* says;
    };
    const Case cases[] = {
        {"ed-gpg.sums", "SHA256SUMS", ".gpg", listed,
         "\nGenuine: signed by Tally Ed <ed@tallyhash.test>.\nSigned by Tally Ed"},
        // Node's clearsigned list, found by its name.
        {"SHASUMS256.txt.asc", "SHASUMS256.txt.asc", nullptr, listed,
         "\nGenuine: signed by Tally Ed <ed@tallyhash.test>.\nSigned by Tally Ed"},
        // Changed after signing: nothing in it is offered as the digest.
        {"changed.sums", "SHA256SUMS", ".gpg", "",
         "\nThe list cannot be trusted: its signature speaks against it.\nBAD signature"},
    };
    ChooseAlgorithm("SHA-256");
    frame->GetToolBar()->ToggleTool(ID_TOOL_VERIFY, true);
    Send(ID_TOOL_VERIFY);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        TempDir beside;
        fs::copy_file(Fx() / "a.txt", beside / "a.txt");
        fs::copy_file(Fx() / c.list, beside / c.named);
        if (c.signature)
            fs::copy_file(Fx() / (std::string(c.list) + c.signature), beside / (std::string(c.named) + c.signature));
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).AddFile(beside.Wx("a.txt"));
        wxString message, offered = "not asked";
        // The user keeps what was filled in.
        const auto prompt = ExpectText(c.filled, wxID_OK).Caption("Input Text").Then([&](wxTextEntryDialog* dlg) {
            message = PromptMessage(dlg);
            offered = dlg->GetValue();
        });
        if (!c.filled.empty())
        {
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), prompt, ExpectBox(wxID_OK).Caption("Success..."));
            EXPECT_NE(StatusText().Find("The digest came from " + beside.Wx(c.named) +
                                        ": Genuine: signed by Tally Ed <ed@tallyhash.test>."),
                      wxNOT_FOUND)
                << StatusText();
        }
        else
        {
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), prompt, ExpectBox(wxID_OK).Caption("Supplied hash required..."),
                          ExpectBox(wxID_OK).Caption("Failed..."));
        }
        EXPECT_EQ(offered.utf8_string(), c.filled);
        EXPECT_NE(message.utf8_string().find(c.says), std::string::npos) << message;
        EXPECT_NE(message.Find(beside.Wx(c.named)), wxNOT_FOUND) << message;
    }
}

TEST(SignedListNames, ListsThatCarryTheirSignatureAreKnownByName)
{
    // Whether a name is offered for a check, and read for a digest beside a file.
    struct Case
    {
        const char* name;
        bool list;
    };
    const Case cases[] = {
        {"SHA256SUMS", true},
        {"SHASUMS256.txt", true},     // Node
        {"SHASUMS256.txt.asc", true}, // Node, clearsigned
        {"Fedora-Workstation-41-1.4-x86_64-CHECKSUM", true},
        {"SHA256.sig", true}, // OpenBSD: the list under its signify signature
        {"x.iso.sha256", true},
        {"SHA256SUMS.gpg", false}, // detached signatures hold no lines
        {"SHA256SUMS.sign", false},
        {"SHA256SUMS.minisig", false},
        {"x.iso.sig", false},
        {"notes.txt.asc", false},
        {"x.iso", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeSumsFile(c.name), c.list) << c.name;
}

} // namespace
