// The commands over many files and their results window, on the real window
// with real files and threads: a sums file checked (match, mismatch, missing,
// odd names, a line not understood), a folder hashed (a subfolder, an
// unreadable one, a link not followed), stopped midway, verified against a
// sums file, its digests saved and read back by the peers; two files
// compared; the digest prompt filled from a sums file beside the file.
#include "support/GuiTest.h"

#include "support/FullFileSystem.h"

#include "digest/Hasher.h"
#include "digest/SuppliedDigest.h"
#include "ui/widgets/DropFile.h"
#include "ui/results/ManyFiles.h"
#include "ui/window/Ids.h"
#include "ui/results/ResultsWindow.h"
#include "ui/window/RunProgress.h"

#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <gtk/gtk.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The digest as sums files write it (CRC32 in the peers' order).
std::string SumsDigest(const char* algorithm, const fs::path& path)
{
    // The expected digest comes from the same Hasher the program links, so these tests check which
    // algorithm was used and which row it landed in, not the hash arithmetic itself.
    // FindAlgorithm's result is dereferenced unchecked, so the name must be one it knows, spelled
    // as the tests do: "SHA-256", "CRC32", "XXH128".
    Hasher hasher;
    return PeerOrderDigest(*FindAlgorithm(algorithm), hasher.HashByName(algorithm, WxPath(path), true)).ToStdString();
}

// One line of the results list as the user reads it: text from the cells, not the values behind
// them. The digest cell also carries the reason when a file could not be read, which several tests
// rely on.
struct Row
{
    wxString name, algorithm, digest, result;
};

class Results : public FrameTest
{
protected:
    ManyFiles& Many() { return Probe(frame).Many(); }
    // Null until a command has opened a results window, so tests use it both to reach the rows and
    // to show that no window came.
    ResultsWindow* Window() { return Many().LatestResults(); }

    // The rows as the list shows them, by name.
    std::map<wxString, Row> Shown()
    {
        std::map<wxString, Row> rows;
        ResultsWindow* window = Window();
        for (long i = 0; window && i < ListedRows(window); ++i)
        {
            Row row{window->CellText(i, ResultsWindow::kName), window->CellText(i, ResultsWindow::kAlgorithm),
                    window->CellText(i, ResultsWindow::kDigest), window->CellText(i, ResultsWindow::kResult)};
            rows[row.name] = row;
        }
        return rows;
    }
    std::vector<wxString> ShownNames()
    {
        std::vector<wxString> names;
        for (long i = 0; Window() && i < ListedRows(Window()); ++i)
            names.push_back(Window()->CellText(i, ResultsWindow::kName));
        return names;
    }
    void SetMode(int tool)
    {
        frame->GetToolBar()->ToggleTool(tool, true);
        Send(tool);
    }
    void CheckSums(const fs::path& sums)
    {
        Probe(frame).SetChooseSumsFile([sums] { return sums; });
        Send(ID_MENU_CHECK_SUMS);
    }
    void AddFolder(const fs::path& folder)
    {
        Probe(frame).SetChooseFolder([folder] { return folder; });
        Send(ID_MENU_ADD_FOLDER);
    }
    // Save Digests as the user clicks it, the file chosen through the window's seam.
    void ClickSave(ResultsWindow* window, const fs::path& target)
    {
        Probe(frame).SetChooseSaveFile(*window, [target] { return target; });
        wxCommandEvent click(wxEVT_BUTTON, window->SaveButton()->GetId());
        click.SetEventObject(window->SaveButton());
        window->SaveButton()->ProcessWindowEvent(click);
    }
    bool Idle() const
    {
        return !Probe(frame).RunInProgress() && ProcessButton(frame)->IsEnabled() &&
               frame->GetMenuBar()->IsEnabled(ID_MENU_OPEN_FILE) && !Probe(frame).Progress().Shown();
    }

    TempDir dir;
};

TEST_F(Results, SumsFileEveryLineGetsItsRow)
{
    dir.Write("a.txt", "abc");
    dir.Write("b.txt", "changed since");
    dir.Write("sp ace", "space");
    dir.Write("new\nline", "odd");
    dir.Write("bsd.bin", "tagged");
    dir.Write("md5.bin", "chooser's");
    dir.Write("xxh.bin", "not the chooser's");
    fs::create_directory(dir / "sub");
    dir.Write("sub/deep.txt", "deep");
    const std::string wrong(64, '0');
    const std::string sums = SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\r\n" + wrong + "  b.txt\r\n" +
                             SumsDigest("SHA-256", dir / "a.txt") + "  gone.txt\r\n" +
                             SumsDigest("SHA-256", dir / "sp ace") + " *sp ace\r\n" + "\\" +
                             SumsDigest("SHA-256", dir / "new\nline") + "  new\\nline\r\n" + "this is no line\r\n" +
                             "SHA1 (bsd.bin) = " + SumsDigest("SHA-1", dir / "bsd.bin") + "\r\n" +
                             SumsDigest("MD5", dir / "md5.bin") + "  md5.bin\r\n" +
                             SumsDigest("XXH128", dir / "xxh.bin") + "  xxh.bin\r\n" +
                             SumsDigest("SHA-256", dir / "sub/deep.txt") + "  sub/deep.txt\r\n";
    dir.Write("SHA256SUMS", sums);
    // MD5 fits 32 digits (as XXH128 does), not 64.
    ChooseAlgorithm("MD5");
    CheckSums(dir / "SHA256SUMS");
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Idle());

    struct Case
    {
        wxString name, algorithm, result;
    };
    const Case cases[] = {
        // Untagged, of a length the chooser's algorithm does not have: the
        // likeliest of that length that matches, said to be a guess.
        {"a.txt", "SHA-256 (by length)", "OK"},
        {"b.txt", "SHA-256 (by length)", "FAILED"},
        {"gone.txt", "SHA-256 (by length)", "missing"},
        {"sp ace", "SHA-256 (by length)", "OK"},
        {"new\nline", "SHA-256 (by length)", "OK"},
        {"SHA256SUMS, line 6", "", "line not understood"},
        // Tagged: the tag's algorithm, whatever the chooser says.
        {"bsd.bin", "SHA-1", "OK"},
        // Untagged, of the chooser's length: the chooser's algorithm alone.
        {"md5.bin", "MD5", "OK"},
        {"xxh.bin", "MD5", "FAILED"},
        {"sub/deep.txt", "SHA-256 (by length)", "OK"},
    };
    const std::map<wxString, Row> rows = Shown();
    EXPECT_EQ(rows.size(), std::size(cases));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.utf8_string());
        ASSERT_TRUE(rows.count(c.name));
        const Row& row = rows.at(c.name);
        EXPECT_EQ(row.result, c.result);
        EXPECT_EQ(row.algorithm, c.algorithm);
    }
    EXPECT_EQ(rows.at("a.txt").digest, SumsDigest("SHA-256", dir / "a.txt"));
    EXPECT_EQ(rows.at("gone.txt").digest, "");
    EXPECT_EQ(Window()->Summary(), "2 FAILED, 1 missing, 1 line not understood, 6 OK");
    // In the sums file's order.
    EXPECT_EQ(ShownNames().front(), "a.txt");
    EXPECT_EQ(ShownNames().back(), "sub/deep.txt");
}

TEST_F(Results, UntaggedWithNoChooserTakesTheLikeliestAndSaysSo)
{
    // Two digests of equal length but different algorithms in one list show that the guess is made
    // for each line by trying the file, not once for the whole list.
    dir.Write("x.bin", "x");
    dir.Write("y.bin", "y");
    dir.Write("SUMS",
              SumsDigest("BLAKE3", dir / "x.bin") + "  x.bin\n" + SumsDigest("SHA-256", dir / "y.bin") + "  y.bin\n");
    CheckSums(dir / "SUMS");
    const std::map<wxString, Row> rows = Shown();
    ASSERT_EQ(rows.size(), 2u);
    // Both 64 digits long: whichever matches is named, marked as a guess.
    EXPECT_EQ(rows.at("x.bin").result, "OK");
    EXPECT_EQ(rows.at("x.bin").algorithm, "BLAKE3 (by length)");
    EXPECT_EQ(rows.at("y.bin").algorithm, "SHA-256 (by length)");
}

TEST_F(Results, SfvListIsCheckedWithCrc32)
{
    dir.Write("a b.txt", "abc");
    dir.Write("c.txt", "changed since");
    dir.Write("list.SFV", "; made by hand\r\na b.txt " + SumsDigest("CRC32", dir / "a b.txt") +
                              "\r\nc.txt 00000000\r\ngone.txt 352441C2\r\nno crc here\r\n");
    CheckSums(dir / "list.SFV");
    ASSERT_NE(Window(), nullptr);
    const std::map<wxString, Row> rows = Shown();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at("a b.txt").result, "OK");
    EXPECT_EQ(rows.at("a b.txt").algorithm, "CRC32");
    EXPECT_EQ(rows.at("c.txt").result, "FAILED");
    EXPECT_EQ(rows.at("gone.txt").result, "missing");
    EXPECT_EQ(rows.at("list.SFV, line 5").result, "line not understood");
}

// A long sums file is read off the window's thread, in the busy state: the
// window answers (a timer fires) before the results window opens.
TEST_F(Results, ALongSumsFileIsReadWhileTheWindowAnswers)
{
    constexpr int kLines = 100000;
    std::string sums;
    const std::string digest(64, 'a');
    for (int i = 0; i < kLines; ++i)
        sums += digest + "  missing-" + std::to_string(i) + "\n";
    dir.Write("SHA256SUMS", sums);
    bool ticked = false, busyBeforeTheResults = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ticked)
            return;
        ticked = true;
        busyBeforeTheResults = Window() == nullptr && Probe(frame).RunInProgress() &&
                               !frame->GetMenuBar()->IsEnabled(ID_MENU_OPEN_FILE);
    });
    timer.Start(5);
    CheckSums(dir / "SHA256SUMS");
    timer.Stop();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(busyBeforeTheResults);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ListedRows(Window()), kLines);
    EXPECT_TRUE(Idle());
}

TEST_F(Results, AnUnreadableSumsFileIsSaidSoAndNoWindowOpens)
{
    BoxInfo box;
    wxTEST_DIALOG(CheckSums(dir / "NOSUCHSUMS"),
                  ExpectBox(wxID_OK).Caption("File error...").Style(wxOK | wxICON_ERROR).Record(&box));
    EXPECT_TRUE(box.message.StartsWith("The sums file could not be read:\n" + dir.Wx("NOSUCHSUMS")));
    EXPECT_EQ(Window(), nullptr);
}

class FolderResults : public Results
{
protected:
    // Builds five regular files in four folders, one of them in "locked", plus a link to a file
    // and a link to a folder. Here "locked" is still readable; the test that needs it closed
    // changes its mode itself, so elsewhere hidden.txt counts as an ordinary file.
    void SetUp() override
    {
        Results::SetUp();
        root = dir / "tree";
        fs::create_directories(root / "sub" / "inner");
        fs::create_directories(root / "locked");
        WriteAll(root / "b.txt", "bee");
        WriteAll(root / "a.txt", "abc");
        WriteAll(root / "sub" / "c.txt", "sea");
        WriteAll(root / "sub" / "inner" / "d.txt", "dee");
        WriteAll(root / "locked" / "hidden.txt", "hidden");
        // Both links point at things inside the tree, so following either one would bring the same
        // content in twice and change the row counts.
        fs::create_symlink(root / "a.txt", root / "link.txt");
        fs::create_directory_symlink(root / "sub", root / "sublink");
    }
    fs::path root;
};

TEST_F(FolderResults, HashOnlyEveryFileInAStableOrderLinksNotFollowed)
{
    if (!FileModesApplyOrRerun())
        return;
    chmod((root / "locked").c_str(), 0);
    ChooseAlgorithm("SHA-256");
    AddFolder(root);
    chmod((root / "locked").c_str(), 0755);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Idle());
    const std::vector<wxString> expected = {"a.txt", "b.txt", "locked", "sub/c.txt", "sub/inner/d.txt"};
    EXPECT_EQ(ShownNames(), expected);
    const std::map<wxString, Row> rows = Shown();
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt", "sub/inner/d.txt"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(rows.at(name).result, "OK");
        EXPECT_EQ(rows.at(name).algorithm, "SHA-256");
        EXPECT_EQ(rows.at(name).digest, SumsDigest("SHA-256", root / name));
    }
    EXPECT_EQ(rows.at("locked").result, "unreadable");
    EXPECT_TRUE(rows.at("locked").digest.Contains("Permission denied")) << rows.at("locked").digest;
    EXPECT_EQ(Window()->Summary(), "1 unreadable, 4 OK");
}

TEST_F(FolderResults, SortFilterAndCopy)
{
    ChooseAlgorithm("MD5");
    AddFolder(root);
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // Name, descending on the second click.
    window->SortBy(ResultsWindow::kName);
    window->SortBy(ResultsWindow::kName);
    EXPECT_EQ(ShownNames().front(), "sub/inner/d.txt");
    window->SortBy(ResultsWindow::kName);
    EXPECT_EQ(ShownNames().front(), "a.txt");
    window->SortBy(ResultsWindow::kDigest);
    std::vector<wxString> digests;
    for (long i = 0; i < window->ShownCount(); ++i)
        digests.push_back(window->CellText(i, ResultsWindow::kDigest));
    EXPECT_TRUE(std::is_sorted(digests.begin(), digests.end()));

    // Problems only: none here, then a row that is one.
    window->ShowProblemsOnly(true);
    EXPECT_EQ(ListedRows(window), 0);
    window->Rows().Add("late.txt", nullptr, RowResult::Missing, "");
    window->RowsAdded();
    EXPECT_EQ(ShownNames(), std::vector<wxString>{"late.txt"});
    window->ShowProblemsOnly(false);
    EXPECT_EQ(ListedRows(window), 6);

    window->SortBy(ResultsWindow::kName);
    window->CopyAll();
    const std::string copied = RunWhilePumping("xclip -o -selection clipboard");
    const std::string first = "a.txt\tMD5\t" + SumsDigest("MD5", root / "a.txt") + "\tOK\n";
    EXPECT_EQ(copied.substr(0, first.size()), first) << copied;
    EXPECT_NE(copied.find("late.txt\t\t\tmissing\n"), std::string::npos) << copied;
    SelectListed(window, 1);
    window->CopySelected();
    EXPECT_EQ(RunWhilePumping("xclip -o -selection clipboard"),
              "b.txt\tMD5\t" + SumsDigest("MD5", root / "b.txt") + "\tOK\n");
}

// The summary names what calls for the user first, whatever order the rows
// came in, and OK last; a count takes its word's plural where it has one.
TEST_F(Results, SummaryNamesTheWorstFirst)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n");
    ChooseAlgorithm("SHA-256");
    struct Case
    {
        std::vector<RowResult> added; // after the list's own row, which is OK
        const char* summary;
    };
    const Case cases[] = {
        {{}, "1 OK"},
        {{RowResult::Missing, RowResult::Failed, RowResult::Malformed},
         "1 FAILED, 1 missing, 1 line not understood, 1 OK"},
        {{RowResult::Stopped, RowResult::NotListed, RowResult::Unreadable, RowResult::Ok},
         "1 unreadable, 1 not listed, 1 stopped, 2 OK"},
        {{RowResult::Malformed, RowResult::Unreadable, RowResult::Malformed, RowResult::Missing},
         "1 missing, 1 unreadable, 2 lines not understood, 1 OK"},
        {{RowResult::New, RowResult::Moved, RowResult::Changed, RowResult::Corrupt, RowResult::Failed},
         "1 FAILED, 1 CORRUPT, 1 CHANGED, 1 MOVED, 1 NEW, 1 OK"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.summary);
        CheckSums(dir / "SHA256SUMS");
        ResultsWindow* window = Window();
        ASSERT_NE(window, nullptr);
        for (const RowResult result : c.added)
            window->Rows().Add("added.txt", nullptr, result, "");
        window->RowsAdded();
        EXPECT_EQ(window->Summary(), c.summary);
        window->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
}

// Digests are kept as their bytes and reasons as their text: each row reads
// back as it was added, and a sort by the digest column orders the rows as
// their texts read, a MOVED row's with the words before its name.
TEST_F(Results, DigestColumnReadsAndSortsAsAdded)
{
    dir.Write("a.txt", "abc");
    const std::string digest = SumsDigest("SHA-256", dir / "a.txt");
    dir.Write("SHA256SUMS", digest + "  a.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const DigestAlgorithm* sha = FindAlgorithm("SHA-256");
    const struct
    {
        RowResult result;
        const char* text;
        const char* shown;
    } rows[] = {
        {RowResult::Ok, "00ff", "00ff"},
        {RowResult::Ok, "00ff00", "00ff00"},
        {RowResult::Ok, "00FF", "00FF"}, // not the engine's hex: kept as text
        {RowResult::Ok, "0f0", "0f0"},   // odd: kept as text
        {RowResult::Failed, "0g", "0g"}, // not hex
        {RowResult::Unreadable, "Permission denied", "Permission denied"},
        {RowResult::Missing, "", ""},
        {RowResult::Moved, "old/f1.txt", "from old/f1.txt"},
        {RowResult::Moved, "", "from "},
        {RowResult::Ok, "fr", "fr"},
        {RowResult::Ok, "ff", "ff"},
    };
    for (const auto& row : rows)
        window->Rows().Add(std::string("row ") + row.text, sha, row.result, row.text);
    window->RowsAdded();
    std::vector<wxString> expected;
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(window->Rows().Text(i + 1), rows[i].text);
        EXPECT_EQ(window->CellText(static_cast<long>(i + 1), ResultsWindow::kDigest), rows[i].shown);
        expected.push_back(rows[i].shown);
    }
    expected.push_back(digest);
    std::sort(expected.begin(), expected.end(),
              [](const wxString& a, const wxString& b) { return a.utf8_string() < b.utf8_string(); });
    window->SortBy(ResultsWindow::kDigest);
    std::vector<wxString> sorted;
    for (long i = 0; i < window->ShownCount(); ++i)
        sorted.push_back(window->CellText(i, ResultsWindow::kDigest));
    EXPECT_EQ(sorted, expected);
    window->SortBy(ResultsWindow::kDigest);
    std::reverse(expected.begin(), expected.end());
    sorted.clear();
    for (long i = 0; i < window->ShownCount(); ++i)
        sorted.push_back(window->CellText(i, ResultsWindow::kDigest));
    EXPECT_EQ(sorted, expected);
}

// A sort by the algorithm or the result puts the rows in the column's order,
// rows without an algorithm first, and keeps rows equal in it in their
// listing order, either way round.
TEST_F(Results, SortByAlgorithmOrResultKeepsEqualRowsInListingOrder)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const char* algorithms[] = {"SHA-256", nullptr, "MD5", "CRC32", "SHA-1", "MD5"};
    const RowResult results[] = {RowResult::Missing, RowResult::Ok,         RowResult::Failed, RowResult::Stopped,
                                 RowResult::Ok,      RowResult::Unreadable, RowResult::Failed};
    for (int i = 0; i < 40; ++i)
        window->Rows().Add("row-" + std::to_string(i),
                           algorithms[i % std::size(algorithms)] ? FindAlgorithm(algorithms[i % std::size(algorithms)])
                                                                 : nullptr,
                           results[i % std::size(results)], "");
    window->RowsAdded();
    const ResultRows& rows = window->Rows();
    const auto algorithmName = [&](std::size_t row) {
        return std::string(rows.Algorithm(row) ? rows.Algorithm(row)->name : "");
    };
    for (const ResultsWindow::Column column : {ResultsWindow::kAlgorithm, ResultsWindow::kResult})
        for (const bool down : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "column " << column << (down ? " descending" : " ascending"));
            window->SortBy(ResultsWindow::kName); // then the column's first sort is ascending
            window->SortBy(column);
            if (down)
                window->SortBy(column);
            std::vector<std::size_t> expected(rows.Size());
            std::iota(expected.begin(), expected.end(), 0);
            const auto less = [&](std::size_t a, std::size_t b) {
                return column == ResultsWindow::kAlgorithm ? algorithmName(a) < algorithmName(b)
                                                           : rows.Result(a) < rows.Result(b);
            };
            std::stable_sort(expected.begin(), expected.end(),
                             [&](std::size_t a, std::size_t b) { return down ? less(b, a) : less(a, b); });
            std::vector<std::size_t> shown;
            for (long i = 0; i < window->ShownCount(); ++i)
                shown.push_back(window->ShownRow(i));
            EXPECT_EQ(shown, expected);
        }
}

TEST_F(FolderResults, SavedDigestsCheckBackWithThePeersAndTheCommandLine)
{
    // Names with a backslash or a line feed have to be escaped when saved. sha256sum undoes the
    // escape, so a wrong one shows as a file not found or as a badly formed line.
    WriteAll(root / "odd\\name", "backslash");
    WriteAll(root / "new\nline", "line feed");
    ChooseAlgorithm("SHA-256");
    AddFolder(root);
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    struct Case
    {
        const char* what;
        fs::path saveAs;
        const char* check; // run in the saved file's folder
    };
    const char* cli = std::getenv("TALLYHASH_CLI");
    ASSERT_NE(cli, nullptr);
    fs::create_directory(dir / "elsewhere");
    // Each case saves from the same results window, the second over the first one's file. The
    // third has names that lead out of its own folder, which works only if they are written
    // relative to the saved file, as the check runs from there. --strict turns a badly formed line
    // into a failing exit status.
    const Case cases[] = {
        {"beside the files, sha256sum", root / "SHA256SUMS", "sha256sum --strict -c SHA256SUMS"},
        {"beside the files, the command line", root / "SHA256SUMS", "CLI --strict -c SHA256SUMS"},
        {"in another folder, names relative to it", dir / "elsewhere" / "SUMS", "sha256sum --strict -c SUMS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path target = c.saveAs;
        Probe(frame).SetChooseSaveFile(*window, [target] { return target; });
        wxCommandEvent click(wxEVT_BUTTON, window->SaveButton()->GetId());
        click.SetEventObject(window->SaveButton());
        window->SaveButton()->ProcessWindowEvent(click);
        std::string command = c.check;
        // Only the leading "CLI" is replaced by the program's path; substr(3) keeps the space and
        // the options after it.
        if (command.starts_with("CLI"))
            command = std::string(cli) + command.substr(3);
        // Starts as a failure, so a command whose status is not filled in cannot pass for a good
        // check.
        int status = -1;
        const std::string out = RunWhilePumping("cd '" + target.parent_path().string() + "' && " + command + " 2>&1",
                                                &status);
        EXPECT_EQ(status, 0) << out << ReadAll(target);
        // Searched for rather than compared, because the checker prints the name as saved: in the
        // third case a path leading back to the tree stands before "sub/inner/d.txt".
        EXPECT_NE(out.find("sub/inner/d.txt: OK"), std::string::npos) << out;
    }
}

TEST_F(FolderResults, VerifyAgainstASumsFileNamesTheUnlisted)
{
    ChooseAlgorithm("SHA-256");
    SetMode(ID_TOOL_VERIFY);
    // The list lies in the folder above the tree, yet its names are found inside the tree: they
    // are taken relative to the folder being verified, not to the list. "./a.txt" must match a.txt
    // and still be shown as written.
    WriteAll(dir / "LIST", SumsDigest("SHA-256", root / "a.txt") + "  ./a.txt\n" + std::string(64, 'f') + "  b.txt\n" +
                               SumsDigest("SHA-256", root / "a.txt") + "  gone.txt\n");
    const fs::path list = dir / "LIST";
    // In verify mode adding a folder also asks for a sums file, so this callback has to be in
    // place before AddFolder sets its own and sends the command.
    Probe(frame).SetChooseSumsFile([list] { return list; });
    AddFolder(root);
    const std::map<wxString, Row> rows = Shown();
    EXPECT_EQ(rows.at("./a.txt").result, "OK");
    EXPECT_EQ(rows.at("b.txt").result, "FAILED");
    EXPECT_EQ(rows.at("gone.txt").result, "missing");
    EXPECT_EQ(rows.at("sub/c.txt").result, "not listed");
    EXPECT_EQ(rows.at("locked/hidden.txt").result, "not listed");
}

TEST_F(FolderResults, ShredAsksWithTheCountAndFolderAndKeepsTheFolders)
{
    SetMode(ID_TOOL_SHRED);
    Probe(frame).SetDrawShredName([] { return wxString("12345678"); });
    struct Case
    {
        const char* what;
        int answer;
        bool shredded;
    };
    // No comes first because Yes destroys the files both cases look at. Both run on the same tree,
    // so the second also shows that a refusal left everything ready for another try.
    const Case cases[] = {{"No keeps every file", wxID_NO, false}, {"Yes shreds them", wxID_YES, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BoxInfo box;
        if (c.shredded)
        {
            // Yes to the first question leads to a second one with the same caption, and only then
            // are files shredded. After No there is no second question, hence the single
            // expectation in the other branch.
            wxTEST_DIALOG(AddFolder(root), ExpectBox(c.answer).Caption("Proceed?").Record(&box),
                          ExpectBox(wxID_YES).Caption("Proceed?"));
        }
        else
        {
            wxTEST_DIALOG(AddFolder(root), ExpectBox(c.answer).Caption("Proceed?").Record(&box));
        }
        EXPECT_EQ(box.message, "Shred all 5 files in this folder and the folders under it?\n\n" + WxPath(root) +
                                   "\n\nThe folders themselves are kept.");
        EXPECT_EQ(fs::exists(root / "sub" / "inner" / "d.txt"), !c.shredded);
        EXPECT_EQ(fs::exists(root / "a.txt"), !c.shredded);
    }
    EXPECT_TRUE(fs::is_directory(root / "sub" / "inner"));
    EXPECT_TRUE(fs::is_directory(root / "locked"));
    // The link was not followed: it is left, and its folder's files were shredded once, as themselves.
    EXPECT_TRUE(fs::is_symlink(root / "sublink"));
}

TEST_F(Results, StopMidFolderMarksTheRestStopped)
{
    const fs::path root = dir / "big";
    fs::create_directory(root);
    // The name sorts before the "big-" files, so this one is finished first and gives the poll
    // below a row to wait for.
    WriteAll(root / "0-small", "first");
    for (int i = 1; i <= 6; ++i)
    {
        WriteAll(root / ("big-" + std::to_string(i)), "");
        // Growing an empty file to 256 MiB leaves a hole that takes hardly any disk space, but all
        // its bytes are still read and hashed. With a slow algorithm each file lasts long enough
        // for the stop to land in the middle.
        fs::resize_file(root / ("big-" + std::to_string(i)), 256u << 20);
    }
    ChooseAlgorithm("WHIRLPOOL");
    // Stop as soon as the first row shows, while the large files are read.
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Waiting for a row makes sure something was finished before the stop. The request is
        // repeated on later ticks until the run is over.
        if (Window() && Window()->Rows().Size() > 0 && Probe(frame).RunInProgress())
            frame->RequestStop();
    });
    poll.Start(5);
    HangGuard guard(60000);
    AddFolder(root);
    poll.Stop();
    ASSERT_FALSE(guard.Fired());
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Rows().Size(), 7u);
    EXPECT_EQ(window->CellText(0, ResultsWindow::kResult), "OK");
    // Five and not six, because one large file may be done before the timer gets its turn. Files
    // not yet begun still get a row, so the seven rows are there however early the stop came.
    EXPECT_GE(window->Rows().Count(RowResult::Stopped), 5u) << window->Summary();
    EXPECT_EQ(window->CellText(6, ResultsWindow::kResult), "stopped");
    EXPECT_TRUE(StatusText().Contains("\nStopped by the user after ")) << StatusText();
    EXPECT_TRUE(Idle());
}

// Where the window's thread shares the readers' cores, rows read just before
// the run looks to end may wait for it, but not beyond a batch: here the
// smaller files are read within the first batch, the run looks to end, and
// a large last file keeps it going for seconds. Their rows reach the list
// while it is read.
TEST_F(Results, RowsReadBeforeALargeLastFileShowWhileItIsRead)
{
    const fs::path root = dir / "tail";
    fs::create_directory(root);
    constexpr long kSmall = 2000;
    for (long i = 0; i < kSmall; ++i)
    {
        const fs::path file = root / std::string("a").append(std::to_string(10000 + i));
        WriteAll(file, "");
        fs::resize_file(file, 64 << 10);
    }
    WriteAll(root / "z-large", "");
    fs::resize_file(root / "z-large", 4ull << 30);
    ChooseAlgorithm("SHA-256");
    bool listedWhileRunning = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (Window() && ListedRows(Window()) >= kSmall && Probe(frame).RunInProgress())
        {
            listedWhileRunning = true;
            frame->RequestStop();
        }
    });
    poll.Start(10);
    HangGuard guard(120000);
    AddFolder(root);
    poll.Stop();
    ASSERT_FALSE(guard.Fired());
    EXPECT_TRUE(listedWhileRunning) << "the rows waited for the large file";
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ListedRows(Window()), kSmall + 1);
    EXPECT_TRUE(Idle());
}

// Small files are read faster than the window's thread takes their rows:
// rows reach the list in batches while the reading goes on (at once where a
// core is to spare) and the last ones with the run's end. Every file shows
// once, in listing order, and the native list is told of each.
TEST_F(Results, AFolderOfManySmallFilesShowsEveryRowOnceInOrder)
{
    const fs::path root = dir / "many";
    fs::create_directory(root);
    constexpr int kFiles = 6000;
    std::vector<wxString> expected;
    for (int i = 0; i < kFiles; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d", i);
        WriteAll(root / name, name);
        expected.emplace_back(name);
    }
    ChooseAlgorithm("SHA-256");
    AddFolder(root);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(ShownNames(), expected);
    EXPECT_EQ(Window()->Summary(), "6000 OK");
    for (const int i : {0, kFiles / 2, kFiles - 1})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Window()->CellText(i, ResultsWindow::kDigest).utf8_string(),
                  SumsDigest("SHA-256", root / expected[i].utf8_string()));
    }
}

// About opened in a loop of its own while the folder is still being walked
// holds up neither the walk nor the reading: every row shows while it is
// open, and the run ends once it is closed.
TEST_F(Results, AboutOpenInItsOwnLoopDuringTheWalkLetsTheFolderBeHashed)
{
    const fs::path root = dir / "walked";
    for (int f = 0; f < 20; ++f)
    {
        const fs::path folder = root / std::string("d").append(std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < 100; ++i)
            WriteAll(folder / std::string("f").append(std::to_string(i)), std::to_string(f * 100 + i));
    }
    constexpr std::size_t kFiles = 2000;
    ChooseAlgorithm("SHA-256");
    bool openDuringRun = false, everyRowWhileOpen = false;
    auto about = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
        openDuringRun = Probe(frame).RunInProgress() && (!Window() || Window()->Rows().Size() < kFiles);
        RunRealDialogLoop(
            dlg,
            [&] {
                everyRowWhileOpen = Window() && Window()->Rows().Size() == kFiles;
                return everyRowWhileOpen;
            },
            100, 20000);
    });
    // Handled by the first wait of the run, queued before the walk's end.
    frame->CallAfter([&] { Send(ID_MENU_ABOUT); });
    HangGuard guard(60000);
    wxTEST_DIALOG(AddFolder(root), about);
    ASSERT_FALSE(guard.Fired()) << "the run never ended";
    EXPECT_TRUE(openDuringRun);
    EXPECT_TRUE(everyRowWhileOpen) << "the rows waited for About to close";
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ListedRows(Window()), static_cast<long>(kFiles));
    EXPECT_EQ(Window()->Summary(), "2000 OK");
    EXPECT_TRUE(Idle());
}

TEST_F(Results, AFolderWalkStoppedLeavesNoResultsWindow)
{
    // The results window is made while the folder is walked: a Stop that
    // comes during the walk takes it away again, and nothing is hashed.
    const fs::path root = dir / "walked";
    fs::create_directory(root);
    for (int i = 0; i < 3; ++i)
        WriteAll(root / ("file-" + std::to_string(i)), "content");
    ChooseAlgorithm("SHA-256");
    bool stoppedWhileRunning = false;
    // Handled by the wait for the walk, queued before its end.
    frame->CallAfter([&] {
        stoppedWhileRunning = Probe(frame).RunInProgress();
        frame->RequestStop();
    });
    AddFolder(root);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(stoppedWhileRunning);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(Idle());
}

TEST_F(Results, CompareSaysIdenticalOrDifferentWithTheSizes)
{
    dir.Write("one", "same content");
    dir.Write("two", "same content");
    dir.Write("three", "other content!");
    const std::vector<fs::path> pair = {dir / "one", dir / "two"};
    Probe(frame).SetChooseTwoFiles([pair] { return pair; });
    // No algorithm has been chosen yet, so the command refuses before comparing anything. The
    // callback for the two files is set all the same, so a command that went on would not be held
    // up by a file dialog.
    wxTEST_DIALOG(Send(ID_MENU_COMPARE_FILES),
                  ExpectBox(wxID_OK)
                      .Caption("Selection required...")
                      .Text("Choose a hashing algorithm first: this command uses the one the chooser shows."));
    ChooseAlgorithm("SHA-256");
    struct Case
    {
        const char* first;
        const char* second;
        const char* verdict;
        const char* sizes[2];
    };
    // "same content" is 12 bytes and "other content!" is 14, so the second case must show a
    // different size for each file, not the first one's twice.
    const Case cases[] = {
        {"one", "two", "The files are IDENTICAL.", {"12 bytes", "12 bytes"}},
        {"one", "three", "The files are DIFFERENT.", {"12 bytes", "14 bytes"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.verdict);
        const std::vector<fs::path> picks = {dir / c.first, dir / c.second};
        Probe(frame).SetChooseTwoFiles([picks] { return picks; });
        BoxInfo box;
        wxTEST_DIALOG(Send(ID_MENU_COMPARE_FILES), ExpectBox(wxID_OK).Caption("Compare...").Record(&box));
        EXPECT_TRUE(box.message.StartsWith(wxString(c.verdict) + "\n\n")) << box.message;
        EXPECT_TRUE(box.message.Contains(dir.Wx(c.first) + "\n(" + c.sizes[0] +
                                         ")\nSHA-256: " + wxString(SumsDigest("SHA-256", dir / c.first))))
            << box.message;
        EXPECT_TRUE(box.message.Contains(dir.Wx(c.second) + "\n(" + c.sizes[1] + ")")) << box.message;
        EXPECT_TRUE(Idle());
    }
}

TEST_F(Results, VerifyPromptComesFilledFromASumsFileBeside)
{
    dir.Write("x.iso", "image");
    dir.Write("y.iso", "other image");
    dir.Write("z.iso", "no sums for me");
    const std::string x = SumsDigest("SHA-256", dir / "x.iso");
    const std::string y = SumsDigest("SHA-256", dir / "y.iso");
    dir.Write("x.iso.sha256", x + "  x.iso\n");
    // The entry for y.iso is the second line and has the binary star, so the lookup must go past
    // another file's digest and still match the bare name. x.iso is not in this list and is served
    // by its own x.iso.sha256.
    dir.Write("SHA256SUMS", std::string(64, 'e') + "  other.iso\n" + y + " *y.iso\n");
    // An MD5 list lists z.iso, but the chooser says SHA-256: not taken.
    dir.Write("z.iso.md5", SumsDigest("MD5", dir / "z.iso") + "  z.iso\n");
    ChooseAlgorithm("SHA-256");
    SetMode(ID_TOOL_VERIFY);
    struct Case
    {
        const char* file;
        std::string filled;
        const char* source;
    };
    const Case cases[] = {{"x.iso", x, "x.iso.sha256"}, {"y.iso", y, "SHA256SUMS"}, {"z.iso", "", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Empties the file list first, so each case runs with its own file alone and brings up one
        // prompt.
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).AddFile(dir.Wx(c.file));
        const wxString message = "Enter or paste the expected hash for:\n" + dir.Wx(c.file) +
                                 (c.source ? "\nFilled in from the sums file beside it:\n" + dir.Wx(c.source)
                                           : wxString());
        // Differs from the empty string, so for z.iso a prompt that came up empty can be told from
        // one that never came up.
        wxString filled = "not asked";
        // The user keeps what was filled in; with nothing filled, types nothing.
        const auto prompt =
            ExpectText(c.filled, wxID_OK).Caption("Input Text").Message(message).Then([&](wxTextEntryDialog* dlg) {
                filled = dlg->GetValue();
            });
        if (c.source)
        {
            // The prefilled digest is sent back as it stands and must verify, which proves it
            // belongs to this file and not to a neighbour in the list.
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), prompt, ExpectBox(wxID_OK).Caption("Success..."));
        }
        else
        {
            // Nothing found: the prompt as it always was, empty, and an empty answer fails.
            wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), prompt, ExpectBox(wxID_OK).Caption("Supplied hash required..."),
                          ExpectBox(wxID_OK).Caption("Failed..."));
        }
        EXPECT_EQ(filled, c.filled);
    }
}

TEST_F(Results, OpeningASumsFileInVerifyModeOffersToCheckIt)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n");
    const wxString sums = dir.Wx("SHA256SUMS");
    Probe(frame).SetChooseFiles([sums](wxArrayString& paths) {
        paths = wxArrayString(1, &sums);
        return true;
    });
    struct Case
    {
        int mode;
        int answer;
        bool checked;
    };
    // An answer of 0 means no question is expected. The case that opens a results window comes
    // last, since the window stays and would spoil the check for null in the others.
    const Case cases[] = {
        {ID_TOOL_HASH_ONLY, 0, false}, {ID_TOOL_VERIFY, wxID_NO, false}, {ID_TOOL_VERIFY, wxID_YES, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        SetMode(c.mode);
        if (c.answer)
        {
            wxTEST_DIALOG(Send(ID_MENU_OPEN_FILE), ExpectBox(c.answer).Caption("Sums file..."));
        }
        else
        {
            Send(ID_MENU_OPEN_FILE);
        }
        EXPECT_EQ(Window() != nullptr, c.checked);
        // The sums file is also taken in as an ordinary chosen file, whatever was answered, and
        // opening it again replaces the entry instead of adding another.
        EXPECT_EQ(Probe(frame).Files().size(), 1u);
    }
    EXPECT_EQ(Shown().at("a.txt").result, "OK");
}

TEST_F(Results, DroppingASumsFileInVerifyModeOffersToCheckIt)
{
    dir.Write("a.txt", "abc");
    dir.Write("b.md5", SumsDigest("MD5", dir / "a.txt") + "  a.txt\n");
    struct Case
    {
        const char* dropped;
        int mode;
        bool offered;
    };
    const Case cases[] = {
        {"b.md5", ID_TOOL_HASH_ONLY, false}, {"a.txt", ID_TOOL_VERIFY, false}, {"b.md5", ID_TOOL_VERIFY, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dropped);
        SetMode(c.mode);
        const wxString path = dir.Wx(c.dropped);
        if (c.offered)
        {
            // The question may come only after OnDropFiles has returned, so events are handled
            // inside the same expectation. The outer parentheses make the two calls one macro
            // argument joined by the comma operator.
            wxTEST_DIALOG((Probe(frame).DropTarget()->OnDropFiles(0, 0, wxArrayString(1, &path)), PumpEvents(50)),
                          ExpectBox(wxID_YES).Caption("Sums file...").Style(wxYES_NO | wxICON_QUESTION));
        }
        else
        {
            Probe(frame).DropTarget()->OnDropFiles(0, 0, wxArrayString(1, &path));
            // The same wait as in the other branch, so that a question or a results window that
            // does not belong here has time to appear before the check.
            PumpEvents(50);
        }
        EXPECT_EQ(Window() != nullptr, c.offered);
    }
    EXPECT_EQ(Shown().at("a.txt").result, "OK");
    // No algorithm chosen: 32 digits may be MD5 or XXH128; the one that matched, as a guess.
    EXPECT_EQ(Shown().at("a.txt").algorithm, "MD5 (by length)");
}

// Real keys reach the new commands, each through its seam.
TEST_F(Results, ShortcutsTriggerTheManyFilesCommands)
{
    // Simulated keys go to whichever window has the focus, so the frame is raised and focused
    // first and gets time for the window system to act on it.
    frame->Raise();
    ProcessButton(frame)->SetFocus();
    PumpEvents(200);
    int sums = 0, folders = 0, pairs = 0;
    // The callbacks only count and hand back an empty choice, so no list is read and no folder
    // hashed; the test is about the key reaching the command.
    Probe(frame).SetChooseSumsFile([&] {
        ++sums;
        return fs::path();
    });
    Probe(frame).SetChooseFolder([&] {
        ++folders;
        return fs::path();
    });
    Probe(frame).SetChooseTwoFiles([&] {
        ++pairs;
        return std::vector<fs::path>();
    });
    struct Case
    {
        int key;
        int* count;
    };
    const Case cases[] = {{'k', &sums}, {'d', &folders}, {'m', &pairs}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        wxUIActionSimulator().Char(c.key, wxMOD_CONTROL);
        PumpEvents(150);
        // Exactly one: a shortcut bound twice would count two, and one swallowed by the focused
        // button would count none.
        EXPECT_EQ(*c.count, 1);
    }
}

// A failed save keeps the list it would replace: Save Digests over SHA256SUMS
// on a file system with no room left.
TEST_F(Results, SaveDigestsOnAFullDiskKeepsTheOldListAndSaysWhy)
{
    FullFileSystem full(dir / "full", 64);
    if (!full.Mounted())
        GTEST_SKIP() << "no tmpfs could be mounted (not root?)";
    const fs::path folder = dir / "full";
    WriteAll(folder / "a.txt", "abc");
    WriteAll(folder / "b.txt", "bee");
    std::string old;
    for (int i = 0; i < 80; ++i)
        old += std::string(64, 'c') + "  old-" + std::to_string(i) + ".txt\n";
    WriteAll(folder / "SHA256SUMS", old);
    ChooseAlgorithm("SHA-256");
    AddFolder(folder);
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // Filled only after the folder is hashed and the window is open, so that saving is the one
    // step that meets the full disk.
    full.Fill();
    BoxInfo box;
    wxTEST_DIALOG(ClickSave(window, folder / "SHA256SUMS"),
                  ExpectBox(wxID_OK).Caption("Error...").Style(wxOK | wxICON_ERROR).Record(&box));
    // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print both lists of 80 lines on
    // failure.
    EXPECT_TRUE(ReadAll(folder / "SHA256SUMS") == old) << "the old list changed";
    EXPECT_EQ(box.message.utf8_string(), "The digests could not be saved in:\n" + (folder / "SHA256SUMS").string() +
                                             "\n\nNo space left on device");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // A directory is read in no fixed order. The exact list then shows that the failed save left
    // no half-written file beside the old one; "filler" is what took up the space.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"SHA256SUMS", "a.txt", "b.txt", "filler"}));
}

// A FAILED file's digest is that of the changed file: saved, it would pass a
// later check. It is left out, and the box says how many were.
TEST_F(Results, SavedDigestsLeaveTheFailedFilesOut)
{
    dir.Write("a.txt", "abc");
    dir.Write("b.txt", "changed since");
    dir.Write("c.txt", "changed too");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n" + std::string(64, '0') + "  b.txt\n" +
                                std::string(64, '1') + "  c.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Rows().Count(RowResult::Failed), 2u);
    BoxInfo box;
    wxTEST_DIALOG(ClickSave(window, dir / "SAVED"),
                  ExpectBox(wxID_OK).Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION).Record(&box));
    EXPECT_EQ(box.message.utf8_string(), "2 files FAILED their check: their digests were left out of the saved "
                                         "file, which lists the files found OK.");
    // The whole file is compared, so neither a failed file's new digest nor the old expected one
    // may appear, not even as a comment line.
    EXPECT_EQ(ReadAll(dir / "SAVED"), SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n");
}

// A sums file that names a FIFO nobody writes, devices and a folder: each row
// says what the name is, and the run ends by itself; stopped or closed while
// it runs, it ends too. A name with a right-to-left override shows it.
TEST_F(Results, ListedFifosDevicesAndFoldersAreNamedNeverWaitedFor)
{
    dir.Write("a.txt", "abc");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const std::string rlo = "invoice\xE2\x80\xAEgpj.exe";
    dir.Write(rlo, "not a picture");
    const std::string any(64, '0');
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n" + any + "  pipe\n" + any +
                                "  /dev/zero\n" + any + "  /dev/urandom\n" + any + "  folder\n" +
                                SumsDigest("SHA-256", dir / rlo) + "  " + rlo + "\nnot a line\nnor this\n");
    ChooseAlgorithm("SHA-256");
    enum class Then
    {
        LeftAlone,
        Stopped,
        Closed
    };
    for (const Then then : {Then::LeftAlone, Then::Stopped, Then::Closed})
    {
        SCOPED_TRACE(static_cast<int>(then));
        // Stop, or close the results window, as soon as it shows.
        wxTimer act;
        act.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!Window() || !Probe(frame).RunInProgress())
                return;
            act.Stop();
            if (then == Then::Stopped)
                frame->RequestStop();
            else if (then == Then::Closed)
                Window()->Close();
        });
        if (then != Then::LeftAlone)
            act.Start(5);
        // A run still waiting after a few seconds waits for the FIFO: a writer
        // that comes and goes lets it go, so that the test ends and fails.
        bool waitedForTheFifo = false;
        wxTimer release;
        release.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const int fd = ::open((dir / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                waitedForTheFifo = true;
                ::close(fd);
            }
        });
        release.Start(5000);
        CheckSums(dir / "SHA256SUMS");
        release.Stop();
        act.Stop();
        EXPECT_FALSE(waitedForTheFifo);
        EXPECT_TRUE(Idle());
        if (then != Then::LeftAlone)
            continue;
        const std::map<wxString, Row> rows = Shown();
        struct Case
        {
            const char* name;
            const char* result;
            const char* why;
        };
        const Case cases[] = {{"pipe", "unreadable", "not a regular file"},
                              {"/dev/zero", "unreadable", "not a regular file"},
                              {"/dev/urandom", "unreadable", "not a regular file"},
                              {"folder", "unreadable", "a folder"},
                              {"a.txt", "OK", nullptr}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(rows.count(c.name), 1u);
            EXPECT_EQ(rows.at(c.name).result.utf8_string(), c.result);
            if (c.why)
            {
                EXPECT_EQ(rows.at(c.name).digest.utf8_string(), c.why);
            }
        }
        EXPECT_EQ(rows.count("invoice<U+202E>gpj.exe"), 1u);
        EXPECT_EQ(Window()->Summary().utf8_string(), "4 unreadable, 2 lines not understood, 2 OK");
    }
}

// Verify reads the lists beside the chosen file off the window's thread: the
// window answers (a timer fires) before the prompt comes filled.
TEST_F(Results, SidecarListsAreReadWhileTheWindowAnswers)
{
    dir.Write("x.iso", "image");
    std::string big;
    for (int i = 0; i < 40000; ++i)
        big.append(64, 'e').append("  other-").append(std::to_string(i)).append(".iso\n");
    // Twenty lists, L10SUMS to L29SUMS, of about 3.3 MB each: some 65 MB to search in total,
    // enough for the 5 ms timer to fire while they are read.
    for (int i = 10; i < 30; ++i)
        dir.Write(std::string("L").append(std::to_string(i)).append("SUMS"), big);
    const std::string x = SumsDigest("SHA-256", dir / "x.iso");
    // The last list by name is written again with the wanted entry on its very last line, after
    // 40000 others, so a search in name order has to go through everything.
    dir.Write("L29SUMS", big + x + "  x.iso\n");
    ChooseAlgorithm("SHA-256");
    SetMode(ID_TOOL_VERIFY);
    Probe(frame).SetFiles(wxArrayString());
    Probe(frame).AddFile(dir.Wx("x.iso"));
    // Starts at -1, so a prompt that never opens fails the last check just as one that opens
    // before any tick does.
    int ticks = 0, ticksAtThePrompt = -1;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(5);
    wxString filled;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ExpectText(x, wxID_OK).Caption("Input Text").Then([&](wxTextEntryDialog* dlg) {
                      // Counted at the moment the prompt is up. Ticks that come while a dialog is
                      // open prove nothing about the reading before it.
                      ticksAtThePrompt = ticks;
                      filled = dlg->GetValue();
                  }),
                  ExpectBox(wxID_OK).Caption("Success..."));
    timer.Stop();
    EXPECT_EQ(filled, wxString(x));
    EXPECT_GT(ticksAtThePrompt, 0);
}

// Ctrl+A then Ctrl+C over many rows: every row is selected and copied, and the
// window answers (a timer fires) while the text is made.
TEST_F(Results, SelectAllAndCopyOfManyRowsLetTheWindowAnswer)
{
    dir.Write("a.txt", "abc");
    const std::string digest = SumsDigest("SHA-256", dir / "a.txt");
    dir.Write("SHA256SUMS", digest + "  a.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    constexpr int kRows = 200000;
    for (int i = 0; i < kRows; ++i)
        window->Rows().Add("row-" + std::to_string(i), FindAlgorithm("SHA-256"), RowResult::Ok, digest);
    window->RowsAdded();
    const auto key = [&](int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_controlDown = true;
        event.SetEventObject(window->List());
        window->List()->ProcessWindowEvent(event);
    };
    key('A');
    EXPECT_EQ(SelectedRows(window), kRows + 1);
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(2);
    key('C');
    timer.Stop();
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(RunWhilePumping("xclip -o -selection clipboard | wc -l"), std::to_string(kRows + 1) + "\n");
}

// The results window from the keyboard alone: the focus starts on the rows,
// the menus' keys sort, filter, select and copy, and Escape closes this
// window and nothing else; a click on a column's title sorts as its key does.
TEST_F(Results, KeysReachEveryCommandAndEscapeClosesTheWindow)
{
    dir.Write("a.txt", "abc");
    dir.Write("b.txt", "changed");
    dir.Write("SHA256SUMS", std::string(64, '1') + "  c.txt\n" + SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n" +
                                std::string(64, '0') + "  b.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    wxWeakRef<ResultsWindow> window = Window();
    ASSERT_NE(window.get(), nullptr);
    window->Raise();
    ASSERT_TRUE(PumpUntil([&] {
        return wxWindow::FindFocus() && wxGetTopLevelParent(wxWindow::FindFocus()) == window;
    }));
    EXPECT_EQ(wxWindow::FindFocus(), window->List());

    struct Case
    {
        int key, modifiers;
        std::vector<wxString> names; // after the key
    };
    const Case cases[] = {
        {'1', wxMOD_CONTROL, {"a.txt", "b.txt", "c.txt"}}, // sort by name
        {'1', wxMOD_CONTROL, {"c.txt", "b.txt", "a.txt"}}, // again: reversed
        {'4', wxMOD_CONTROL, {"a.txt", "b.txt", "c.txt"}}, // by result: OK, FAILED, missing
        // By digest: none for the missing file; b.txt's as read now (d6...) after a.txt's (ba...).
        {'3', wxMOD_CONTROL, {"c.txt", "a.txt", "b.txt"}},
    };
    wxUIActionSimulator sim;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        sim.Char(c.key, c.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return ShownNames() == c.names; }, 3000))
            << ShownNames()[0] << " " << ShownNames()[1] << " " << ShownNames()[2];
    }
    // The box's mnemonic shows the problems alone.
    sim.Char('p', wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return ListedRows(window) == 2; }, 3000));
    EXPECT_TRUE(window->ProblemsOnly()->IsChecked());
    // Every row selected and copied.
    sim.Char('a', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return SelectedRows(window) == 2; }, 3000));
    sim.Char('c', wxMOD_CONTROL);
    PumpEvents(200);
    const std::string copied = RunWhilePumping("xclip -o -selection clipboard");
    EXPECT_NE(copied.find("b.txt\tSHA-256\t"), std::string::npos) << copied;
    EXPECT_NE(copied.find("c.txt\tSHA-256\t"), std::string::npos) << copied;
    EXPECT_EQ(copied.find("a.txt"), std::string::npos) << copied;

    // A click on a column's title sorts by it once; a second reverses.
    window->ShowProblemsOnly(false);
    const wxRect list = window->List()->GetScreenRect();
    sim.MouseMove(list.GetPosition() + wxPoint(window->List()->GetColumn(0)->GetWidth() / 2, 8));
    PumpEvents(50);
    for (const std::vector<wxString>& names :
         {std::vector<wxString>{"a.txt", "b.txt", "c.txt"}, std::vector<wxString>{"c.txt", "b.txt", "a.txt"}})
    {
        sim.MouseClick();
        EXPECT_TRUE(PumpUntil([&] { return ShownNames() == names; }, 3000))
            << ShownNames()[0] << " " << ShownNames()[1] << " " << ShownNames()[2];
        PumpEvents(300); // no second click for a double one
    }

    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !window; }, 3000));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(Idle());
}

// Each result's colour reads on the list's background at 4.5:1 at least, in
// the theme the test runs under (also run with a dark one) and on the light
// and dark backgrounds themes use, and keeps its hue; the word stays.
TEST_F(Results, StatusColoursReadOnLightAndDarkBackgrounds)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n" + std::string(64, '0') + "  a.txt\n" +
                                std::string(64, '1') + "  gone.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const wxColour background = window->List()->GetBackgroundColour();
    if (const char* theme = std::getenv("GTK_THEME"); theme && std::strstr(theme, ":dark"))
    {
        EXPECT_LT(ContrastRatio(background, *wxBLACK), ContrastRatio(background, *wxWHITE)) << "not a dark list";
    }

    struct Case
    {
        long place;
        const char* word;
        StatusTone tone;
    };
    const Case cases[] = {
        {0, "OK", StatusTone::Quiet}, {1, "FAILED", StatusTone::Error}, {2, "missing", StatusTone::Error}};
    wxDataViewModel* model = window->List()->GetModel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(window->CellText(c.place, ResultsWindow::kResult), c.word);
        wxDataViewItemAttr attr;
        ASSERT_TRUE(model->GetAttr(ListedModel(window).GetItem(c.place), ResultsWindow::kResult, attr));
        EXPECT_EQ(attr.GetColour(), ToneColour(c.tone, background));
        EXPECT_GE(ContrastRatio(attr.GetColour(), background), 4.5);
        wxVariant value;
        model->GetValue(value, ListedModel(window).GetItem(c.place), ResultsWindow::kResult);
        wxDataViewIconText shown;
        shown << value;
        EXPECT_EQ(shown.GetText(), c.word);
        EXPECT_TRUE(shown.GetBitmapBundle().IsOk());
    }

    const wxColour backgrounds[] = {*wxWHITE,
                                    wxColour(0xF6, 0xF5, 0xF4),
                                    wxColour(0xFA, 0xFA, 0xFA),
                                    wxColour(0x24, 0x24, 0x24),
                                    wxColour(0x30, 0x30, 0x30),
                                    *wxBLACK};
    for (const wxColour& back : backgrounds)
    {
        SCOPED_TRACE(back.GetAsString(wxC2S_HTML_SYNTAX).utf8_string());
        const wxColour error = ToneColour(StatusTone::Error, back);
        const wxColour notice = ToneColour(StatusTone::Notice, back);
        const wxColour quiet = ToneColour(StatusTone::Quiet, back);
        for (const wxColour& colour : {error, notice, quiet})
            EXPECT_GE(ContrastRatio(colour, back), 4.5) << colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
        EXPECT_GT(error.Red(), std::max(error.Green(), error.Blue()));
        EXPECT_GT(quiet.Green(), std::max(quiet.Red(), quiet.Blue()));
        EXPECT_NE(error, notice);
    }
    // Every result has its tone: the audit's too.
    EXPECT_EQ(ToneOf(RowResult::Corrupt), StatusTone::Error);
    EXPECT_EQ(ToneOf(RowResult::Unreadable), StatusTone::Error);
    EXPECT_EQ(ToneOf(RowResult::Changed), StatusTone::Notice);
    EXPECT_EQ(ToneOf(RowResult::New), StatusTone::Notice);
}

// The results window laid out at the scale it runs at (also run at twice the
// scale): every control whole inside the window and none over another, the
// columns within the list, and the status icons drawn from pictures of the
// screen's own scale, not enlarged.
TEST_F(Results, ResultsWindowLayoutHoldsAtItsScale)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n" + std::string(64, '1') + "  gone.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    PumpEvents(200);
    if (const char* scale = std::getenv("GDK_SCALE"))
    {
        EXPECT_EQ(window->GetContentScaleFactor(), std::atof(scale));
    }

    wxWindow* panel = window->List()->GetParent();
    const wxRect inside(panel->GetClientSize());
    std::vector<wxWindow*> shown;
    for (wxWindow* child : panel->GetChildren())
        if (child->IsShown())
            shown.push_back(child);
    ASSERT_GE(shown.size(), 6u); // summary, list, box, three buttons
    for (wxWindow* a : shown)
    {
        SCOPED_TRACE(a->GetLabel().utf8_string());
        EXPECT_TRUE(inside.Contains(a->GetRect()))
            << a->GetRect().x << "," << a->GetRect().y << " " << a->GetRect().width << "x" << a->GetRect().height;
        EXPECT_GE(a->GetSize().y, a->GetBestSize().y / 2);
        for (wxWindow* b : shown)
            EXPECT_TRUE(a == b || !a->GetRect().Intersects(b->GetRect())) << b->GetLabel().utf8_string();
    }
    // A few rows' room at least, and the columns as wide as the list.
    EXPECT_GE(window->List()->GetSize().y, 5 * window->List()->GetCharHeight());
    int columns = 0;
    for (unsigned i = 0; i < window->List()->GetColumnCount(); ++i)
        columns += window->List()->GetColumn(i)->GetWidth();
    EXPECT_LE(columns, window->List()->GetClientSize().x);
    EXPECT_GE(columns, window->List()->GetClientSize().x * 3 / 4);

    const wxBitmapBundle icon = ToneIcon(StatusTone::Error);
    ASSERT_TRUE(icon.IsOk());
    const wxBitmap drawn = icon.GetBitmapFor(window->List());
    EXPECT_EQ(drawn.GetSize().x, std::lround(icon.GetDefaultSize().x * window->GetContentScaleFactor()));
}

// Escape in a results window closes that window alone: a run of the main
// window under way meanwhile goes on, and stops only at its own Stop.
TEST_F(Results, EscapeInTheResultsWindowLeavesTheMainWindowsRunGoing)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    wxWeakRef<ResultsWindow> window = Window();
    ASSERT_NE(window.get(), nullptr);
    // Sparse: reading it takes seconds, storing it takes nothing.
    fs::resize_file(dir.Write("huge.bin", ""), 10ull << 30);
    wxArrayString files;
    files.Add(dir.Wx("huge.bin"));
    Probe(frame).SetFiles(files);
    SetMode(ID_TOOL_HASH_ONLY);

    bool closed = false, runningAfter = false;
    int step = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        switch (step++)
        {
        case 0:
            window->Raise();
            window->List()->SetFocus();
            break;
        case 1:
            wxUIActionSimulator().Char(WXK_ESCAPE);
            break;
        default:
        {
            timer.Stop();
            closed = !window;
            runningAfter = Probe(frame).RunInProgress();
            wxButton* stop = Probe(frame).Progress().StopButton();
            wxCommandEvent click(wxEVT_BUTTON, stop->GetId());
            click.SetEventObject(stop);
            stop->ProcessWindowEvent(click);
        }
        }
    });
    timer.Start(300);
    Send(ID_PROCESS_BUTTON);
    EXPECT_GE(step, 3) << "the run ended before the keys";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(runningAfter);
    EXPECT_TRUE(PumpUntil([&] { return Idle(); }));
}

// Save Report... writes every row, whatever the list shows and in listing
// order, with the counts: read back by Python's csv, by a spreadsheet's rules
// and by json (tests/support/read_report.py), which must agree. Names with a
// comma, a quote and a line feed, and one that is not UTF-8, come out whole.
TEST_F(Results, SaveReportAsCsvOrJsonReadBackByOtherPrograms)
{
    const std::string odd = "co,m\"ma\nline";
    const std::string raw = "b\xff";
    dir.Write("a.txt", "abc");
    dir.Write("b.txt", "changed since");
    dir.Write(odd, "odd");
    dir.Write(raw, "raw");
    const std::string wrong(64, '0');
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n" + wrong + "  b.txt\n" +
                                SumsDigest("SHA-256", dir / "a.txt") + "  gone.txt\n" + "\\" +
                                SumsDigest("SHA-256", dir / odd) + "  co,m\"ma\\nline\n" +
                                SumsDigest("SHA-256", dir / raw) + "  " + raw + "\n" + "this is no line\n");
    ChooseAlgorithm("SHA-256");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Idle());
    // What the list shows does not matter: the report holds every row.
    window->SortBy(ResultsWindow::kName);
    window->ShowProblemsOnly(true);

    const auto hex = [](const std::string& bytes) {
        std::string text;
        for (const unsigned char c : bytes)
            text += wxString::Format("%02x", c).ToStdString();
        return text;
    };
    const std::string sha = SumsDigest("SHA-256", dir / "a.txt");
    const std::vector<std::string> expected = {
        hex("a.txt") + "\tSHA-256\t" + sha + "\tOK\t",
        hex("b.txt") + "\tSHA-256\t" + SumsDigest("SHA-256", dir / "b.txt") + "\tFAILED\t",
        hex("gone.txt") + "\tSHA-256\t\tMISSING\t",
        hex(odd) + "\tSHA-256\t" + SumsDigest("SHA-256", dir / odd) + "\tOK\t",
        hex(raw) + "\tSHA-256\t" + SumsDigest("SHA-256", dir / raw) + "\tOK\t",
        hex("SHA256SUMS, line 6") + "\t\t\tIMPROPER\t",
        "summary\t3 OK, 1 FAILED, 1 MISSING, 1 IMPROPER",
    };

    struct Case
    {
        const char* what;
        const char* csvName;
        const char* jsonName;
    };
    // The file type follows the name's extension, in any case.
    const Case cases[] = {
        {"by their usual names", "report.csv", "report.json"},
        {"an extension in capitals, CSV for any other", "REPORT.txt", "REPORT.JSON"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const char* name : {c.csvName, c.jsonName})
        {
            const fs::path target = dir / name;
            Probe(frame).SetChooseReportFile(*window, [target] { return target; });
            wxCommandEvent click(wxEVT_BUTTON, window->ReportButton()->GetId());
            click.SetEventObject(window->ReportButton());
            window->ReportButton()->ProcessWindowEvent(click);
            ASSERT_TRUE(fs::exists(target));
        }
        int status = -1;
        const std::string out = RunWhilePumping("python3 tests/support/read_report.py '" + (dir / c.csvName).string() +
                                                    "' '" + (dir / c.jsonName).string() + "' 2>&1",
                                                &status);
        ASSERT_EQ(status, 0) << out << ReadAll(dir / c.csvName) << ReadAll(dir / c.jsonName);
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(out.substr(at, end - at));
        EXPECT_EQ(lines, expected) << out;
    }
    EXPECT_EQ(ReadAll(dir / "report.csv").substr(0, 37), "name,algorithm,digest,result,reason\r\n");

    // A save that fails says why and leaves no file.
    const fs::path nowhere = dir / "no such folder" / "report.csv";
    Probe(frame).SetChooseReportFile(*window, [nowhere] { return nowhere; });
    BoxInfo box;
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_BUTTON, window->ReportButton()->GetId());
            click.SetEventObject(window->ReportButton());
            window->ReportButton()->ProcessWindowEvent(click);
        },
        ExpectBox(wxID_OK).Caption("Error...").Record(&box));
    EXPECT_TRUE(box.message.StartsWith("The report could not be saved in:\n")) << box.message;
    EXPECT_FALSE(fs::exists(nowhere));
}

// Save Report's real file dialog: a name typed without an extension takes
// the type chosen in the dialog; a typed extension wins over it.
TEST_F(Results, SaveReportsDialogTypeGivesTheExtensionOfANameTypedWithout)
{
    dir.Write("a.txt", "abc");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.txt") + "  a.txt\n");
    CheckSums(dir / "SHA256SUMS");
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    struct Case
    {
        const char* typed;
        int type; // 0 CSV, 1 JSON
        const char* saved;
        const char* starts;
        int replace = 0; // the answer when the name with its extension is taken; 0: not asked
    };
    dir.Write("taken.json", "kept");
    const Case cases[] = {
        {"typed", 1, "typed.json", "{\"rows\":["},
        {"plain", 0, "plain.csv", "name,algorithm"},
        {"other.csv", 1, "other.csv", "name,algorithm"},
        // The dialog asked about "taken", not "taken.json": asked here.
        {"taken", 1, "taken.json", "kept", wxID_NO},
        {"taken", 1, "taken.json", "{\"rows\":[", wxID_YES},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        BoxInfo box;
        const auto click = [&] {
            wxCommandEvent event(wxEVT_BUTTON, window->ReportButton()->GetId());
            event.SetEventObject(window->ReportButton());
            window->ReportButton()->ProcessWindowEvent(event);
        };
        const auto pick = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
            auto* files = dynamic_cast<wxFileDialog*>(dlg);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->GetMessage(), "Save Report");
            EXPECT_EQ(files->GetWildcard(), "CSV files (*.csv)|*.csv|JSON files (*.json)|*.json");
            EXPECT_TRUE(files->HasFlag(wxFD_SAVE));
            EXPECT_TRUE(files->HasFlag(wxFD_OVERWRITE_PROMPT));
            auto* chooser = GTK_FILE_CHOOSER(dlg->GetHandle());
            gtk_file_chooser_set_current_folder(chooser, dir.Path().c_str());
            files->SetFilterIndex(c.type);
            bool answered = false;
            int steady = 0;
            RunRealDialogLoop(
                dlg,
                [&] {
                    if (answered)
                        return !dlg->IsShown();
                    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
                    const bool there = folder && fs::path(folder) == dir.Path();
                    g_free(folder);
                    if (!there)
                        return false;
                    // Once the folder is loaded the name entry may complete a
                    // typed "taken" to the "taken.json" there: typed again
                    // until it stays as typed.
                    gchar* name = gtk_file_chooser_get_current_name(chooser);
                    const bool asTyped = name && std::string(name) == c.typed;
                    g_free(name);
                    if (!asTyped)
                    {
                        gtk_file_chooser_set_current_name(chooser, c.typed);
                        steady = 0;
                    }
                    else if (++steady == 5)
                    {
                        answered = true;
                        gtk_dialog_response(GTK_DIALOG(dlg->GetHandle()), GTK_RESPONSE_ACCEPT);
                    }
                    return false;
                },
                300);
        });
        if (c.replace)
        {
            wxTEST_DIALOG(click(), pick, ExpectBox(c.replace).Caption("Save Report...").Record(&box));
            EXPECT_EQ(box.message, WxPath(dir / c.saved) + " already exists.\n\nReplace it?");
        }
        else
        {
            wxTEST_DIALOG(click(), pick);
        }
        ASSERT_TRUE(fs::exists(dir / c.saved));
        EXPECT_EQ(ReadAll(dir / c.saved).substr(0, std::strlen(c.starts)), c.starts);
    }
}

} // namespace
