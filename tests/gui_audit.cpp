// Folder manifests in the window, on real files: Audit Folder words each
// file as the engine's audit finds it (edited, damaged, moved, added,
// removed), Update Manifest takes the edits in but not the damage, a stopped
// audit is continued by the next one, and a hashed folder's results save a
// manifest that reads back whole.
#include "support/CatalogueRows.h"
#include "support/GuiTest.h"

#include "digest/AlgorithmNames.h"
#include "digest/Manifest.h"
#include "ui/results/ManyFiles.h"
#include "ui/window/Ids.h"
#include "ui/results/ResultsWindow.h"

#include <wx/checkbox.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A row as the list shows it.
struct Shown
{
    // The order of these fields matters: rows are built from braces such as {"a.txt", digest,
    // "OK"}. The digest is the text shown beside the result, so a MOVED row holds "from
    // old-name.txt" there and a MISSING one is blank.
    wxString name, digest, result;
    // Lets whole lists of rows be compared with EXPECT_EQ, which then checks their order too.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown;
// without it a failed comparison would print raw bytes.
void PrintTo(const Shown& row, std::ostream* out)
{
    *out << row.name.utf8_string() << " | " << row.digest.utf8_string() << " | " << row.result.utf8_string();
}

// Each test gets a folder and a manifest of its own, changes the files behind the manifest's back,
// runs the audit through the menu command and compares the rows of the newest results window with
// what the engine reads from the disk.
class Audit : public FrameTest
{
protected:
    ManyFiles& Many() { return Probe(frame).Many(); }
    // Asked anew at each use, because an audit opens a new window: tests keep the old pointer and
    // compare it to know that the next one is there. Null as long as no window has opened.
    ResultsWindow* Window() { return Many().LatestResults(); }
    // One level below the temporary directory, so that reports and other folders can be written
    // beside the audited tree without turning up in it as NEW files.
    fs::path Root() const { return dir / "photos"; }
    fs::path ManifestPath() const { return Root() / "MANIFEST.sha256"; }

    // The digest the engine reads for a file now.
    std::string DigestNow(const std::string& name) const
    {
        // Reads the disk at the moment of the call, so the answer for a changed file depends on
        // whether it is asked before or after the change.
        return ReadFileForManifest(RowNamed("SHA-256"), Root() / name).digest;
    }

    // A folder and its manifest, then the changes each status stands for.
    void MakeChangedFolder()
    {
        // Makes sub as well, since the rename below does not create the directory it moves into.
        fs::create_directories(Root() / "sub");
        // Every content is different, so a digest belongs to one name and the moved file can be
        // matched to one entry alone.
        const std::map<std::string, std::string> files = {
            {"keep1.txt", "kept as it was"}, {"keep2.txt", "also kept"},     {"corrupt.bin", "bits that will rot"},
            {"changed.txt", "first draft"},  {"old-name.txt", "moved away"}, {"gone.txt", "deleted later"}};
        std::vector<ManifestEntry> entries;
        for (const auto& [name, content] : files)
        {
            WriteAll(Root() / name, content);
            const FileReading reading = ReadFileForManifest(RowNamed("SHA-256"), Root() / name);
            ASSERT_TRUE(reading.problem.empty()) << reading.problem;
            entries.push_back({name, reading.digest, reading.facts, 0});
            // Kept from before the damage: the update test needs the old digest of corrupt.bin,
            // which can no longer be read from the disk.
            listed[name] = reading.digest;
        }
        // Has to come before the changes below, so that the manifest describes the folder as it
        // was.
        WriteAll(ManifestPath(), ManifestText(RowNamed("SHA-256"), entries));

        // Damage nobody wrote: one byte other, size and time as they were.
        const fs::path corrupt = Root() / "corrupt.bin";
        // Taken before the write, which sets a new time, and put back after it. With another time
        // the file would look edited and not damaged.
        const auto time = fs::last_write_time(corrupt);
        std::string bytes = ReadAll(corrupt);
        // Turns the fourth character, the "s" of "bits" (0x73), into "S" (0x53); the length stays
        // 18 bytes.
        bytes[3] ^= 0x20;
        WriteAll(corrupt, bytes);
        fs::last_write_time(corrupt, time);
        // An edit: longer, and later.
        const fs::path changed = Root() / "changed.txt";
        const auto before = fs::last_write_time(changed);
        WriteAll(changed, "first draft, and more");
        // Set forward by hand, because two writes in quick succession may get the same time. The
        // size differs as well, 21 bytes after 11.
        fs::last_write_time(changed, before + std::chrono::seconds(10));
        // The content goes along unchanged, so the audit can pair the unlisted new name with the
        // entry of the old one, which then gets no MISSING row.
        fs::rename(Root() / "old-name.txt", Root() / "sub" / "new-name.txt");
        WriteAll(Root() / "added.txt", "new here");
        fs::remove(Root() / "gone.txt");
    }

    // Tests read the window as soon as this returns, so the command has to carry the audit to its
    // end. Events are handled meanwhile: the timers of the tests below fire inside this call.
    void AuditFolder(const fs::path& manifest)
    {
        // Captured by value: the chooser stays set after this function returns, while the argument
        // is often a temporary.
        Probe(frame).SetChooseManifest([manifest] { return manifest; });
        Send(ID_MENU_AUDIT_FOLDER);
    }
    std::vector<Shown> Rows()
    {
        std::vector<Shown> rows;
        ResultsWindow* window = Window();
        // Counts the rows as listed, so the problems filter applies here too. With no window the
        // result is empty.
        for (long i = 0; window && i < ListedRows(window); ++i)
            rows.push_back({window->CellText(i, ResultsWindow::kName), window->CellText(i, ResultsWindow::kDigest),
                            window->CellText(i, ResultsWindow::kResult)});
        return rows;
    }
    // Sends the event straight to the button, without a pointer or a check of its state; whether a
    // user could press it is asserted apart, with IsEnabled.
    static void Click(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        // A real click names its button as the source, and a handler in a parent window may ask
        // for it.
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    // Made from the manifest file's facts as they are now, so it must be asked for after the
    // manifest is written.
    std::string ProgressKey() const { return AuditProgressKey(RowNamed("SHA-256"), FactsOfFile(ManifestPath())); }

    TempDir dir;
    std::map<std::string, std::string> listed; // digests as the manifest was made
};

TEST_F(Audit, EachChangeHasItsStatusAndUpdateTakesInAllButTheDamage)
{
    MakeChangedFolder();
    // Read after the damage, so this is the digest of the bad bytes, which the row shows and the
    // updated manifest must not hold.
    const std::string corruptNow = DigestNow("corrupt.bin");
    AuditFolder(ManifestPath());
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);

    struct Case
    {
        const char* name;
        const char* result;
        std::string digest; // the text beside the result
    };
    const Case cases[] = {
        {"keep1.txt", "OK", DigestNow("keep1.txt")},
        {"keep2.txt", "OK", DigestNow("keep2.txt")},
        {"corrupt.bin", "CORRUPT", corruptNow},
        {"changed.txt", "CHANGED", DigestNow("changed.txt")},
        {"sub/new-name.txt", "MOVED", "from old-name.txt"},
        {"added.txt", "NEW", DigestNow("added.txt")},
        {"gone.txt", "MISSING", ""},
    };
    // Keyed by name because the order of the rows is not the point here. The size check finds rows
    // that nobody expected, the loop those that are absent.
    std::map<wxString, Shown> byName;
    for (const Shown& row : Rows())
        byName[row.name] = row;
    EXPECT_EQ(byName.size(), std::size(cases));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to stop the test here, as the lookups below would add an empty row for an absent
        // name.
        ASSERT_TRUE(byName.count(c.name));
        EXPECT_EQ(byName[c.name].result, c.result);
        EXPECT_EQ(byName[c.name].digest, c.digest);
    }
    EXPECT_EQ(window->Summary(), "1 CORRUPT, 1 MISSING, 1 CHANGED, 1 MOVED, 1 NEW, 2 OK");
    EXPECT_EQ(window->NoteText(), "");

    // Problems only: every row but the OK ones.
    window->ShowProblemsOnly(true);
    std::vector<wxString> problems;
    for (const Shown& row : Rows())
        problems.push_back(row.result);
    // Seven rows less the two OK ones leave five.
    EXPECT_EQ(problems.size(), std::size(cases) - 2);
    EXPECT_EQ(std::count(problems.begin(), problems.end(), "OK"), 0);
    window->ShowProblemsOnly(false);

    ASSERT_TRUE(window->UpdateButton()->IsShown());
    ASSERT_TRUE(window->UpdateButton()->IsEnabled());
    BoxInfo box;
    // The click opens a modal box that would wait for a person; the macro presses OK, records the
    // text and fails the test if no box comes.
    wxTEST_DIALOG(Click(window->UpdateButton()), ExpectBox(wxID_OK).Caption("Update Manifest...").Record(&box));
    EXPECT_TRUE(box.message.StartsWith("The manifest was updated.")) << box.message;
    EXPECT_TRUE(box.message.Contains("1 CORRUPT file kept its old entry")) << box.message;
    EXPECT_TRUE(box.message.Contains("--accept NAME")) << box.message;

    Manifest updated;
    std::string problem;
    // Read back from the disk, so the test sees what the next audit will see and not what the
    // window holds.
    ASSERT_TRUE(ReadManifest(ManifestPath(), updated, problem)) << problem;
    EXPECT_TRUE(updated.problems.empty());
    std::map<std::string, ManifestEntry> entries;
    for (const ManifestEntry& entry : updated.entries)
        entries[entry.name] = entry;
    // Taken in as the disk is now, facts and all; the damage keeps what was listed.
    for (const char* name : {"keep1.txt", "keep2.txt", "changed.txt", "sub/new-name.txt", "added.txt"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(entries.count(name));
        EXPECT_EQ(entries[name].digest, DigestNow(name));
        EXPECT_EQ(entries[name].facts, FactsOfFile(Root() / name));
    }
    ASSERT_TRUE(entries.count("corrupt.bin"));
    // Both checks are needed: the entry differs from the damaged bytes and equals the old listing.
    // Were the damage taken in, the next audit would call the file OK.
    EXPECT_NE(entries["corrupt.bin"].digest, corruptNow);
    EXPECT_EQ(entries["corrupt.bin"].digest, listed["corrupt.bin"]);
    EXPECT_FALSE(entries.count("gone.txt"));
    EXPECT_FALSE(entries.count("old-name.txt"));
    // Of six entries, gone.txt and old-name.txt leave, sub/new-name.txt and added.txt come in: six
    // again.
    EXPECT_EQ(entries.size(), 6u);
}

// An audit's report: the engine's status words, the digest now where there
// is one, a MOVED row's listed name in a field of its own (JSON) or its reason
// (CSV), read back by Python (tests/support/read_report.py).
TEST_F(Audit, SaveReportGivesEachStatusWithItsDigestAndWhereAMoveCameFrom)
{
    MakeChangedFolder();
    AuditFolder(ManifestPath());
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ReportButton()->IsEnabled());
    for (const char* name : {"audit.csv", "audit.json"})
    {
        const fs::path target = dir / name;
        Probe(frame).SetChooseReportFile(*window, [target] { return target; });
        Click(window->ReportButton());
    }
    // Starts as a failure, so a command that gives no status is not taken for a success.
    int status = -1;
    // The script's error output is joined to its normal output, so that a Python error shows in
    // the failure message.
    const std::string out = RunWhilePumping("python3 tests/support/read_report.py '" + (dir / "audit.csv").string() +
                                                "' '" + (dir / "audit.json").string() + "' 2>&1",
                                            &status);
    ASSERT_EQ(status, 0) << out;
    // Goes through unsigned char, since a negative char would be widened to "ffffffc3" where "c3"
    // is meant. "a" becomes "61".
    const auto hex = [](const std::string& bytes) {
        std::string text;
        for (const unsigned char c : bytes)
            text += wxString::Format("%02x", c).ToStdString();
        return text;
    };
    std::vector<std::string> lines;
    // Takes a line only when its line feed is found; "x\ny\n" gives "x" and "y", with no empty
    // line at the end.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    ASSERT_FALSE(lines.empty());
    // The summary is the last line, so it must be taken off before the sort mixes it with the
    // rows.
    const std::string summary = lines.back();
    lines.pop_back();
    std::sort(lines.begin(), lines.end());
    // The closing tab leaves an empty fifth field. The MOVED row adds a sixth, the listed name in
    // hex, and MISSING is written out by hand because it has no algorithm either.
    const auto row = [&](const std::string& name, const std::string& digest, const std::string& result) {
        return hex(name) + "\tSHA-256\t" + digest + "\t" + result + "\t";
    };
    std::vector<std::string> expected = {
        row("keep1.txt", DigestNow("keep1.txt"), "OK"),
        row("keep2.txt", DigestNow("keep2.txt"), "OK"),
        row("corrupt.bin", DigestNow("corrupt.bin"), "CORRUPT"),
        row("changed.txt", DigestNow("changed.txt"), "CHANGED"),
        row("sub/new-name.txt", "", "MOVED") + "\t" + hex("old-name.txt"),
        row("added.txt", DigestNow("added.txt"), "NEW"),
        hex("gone.txt") + "\t\t\tMISSING\t",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << out;
    EXPECT_EQ(summary.substr(0, 8), "summary\t");
    for (const char* count : {"2 OK", "1 CORRUPT", "1 CHANGED", "1 MOVED", "1 NEW", "1 MISSING"})
        EXPECT_NE(summary.find(count), std::string::npos) << summary;
}

TEST_F(Audit, AManifestThatCannotBeReadIsSaidSoAndNoWindowOpens)
{
    // The folder exists, so the error can come from the absent manifest alone.
    fs::create_directories(Root());
    BoxInfo box;
    wxTEST_DIALOG(AuditFolder(Root() / "no-such-manifest"),
                  ExpectBox(wxID_OK).Caption("File error...").Style(wxOK | wxICON_ERROR).Record(&box));
    EXPECT_TRUE(box.message.StartsWith("The manifest could not be read:\n")) << box.message;
    EXPECT_TRUE(box.message.Contains("No such file")) << box.message;
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(Audit, LinesOfAHandEditedManifestThatWereNotTakenAreNamedAboveTheRows)
{
    fs::create_directories(Root());
    WriteAll(Root() / "a.txt", "a");
    const std::string digest = ReadFileForManifest(RowNamed("SHA-256"), Root() / "a.txt").digest;
    WriteAll(ManifestPath(),
             "# Tallyhash manifest, version 1: SHA-256\n" + digest + "  a.txt\nnot a line\n" + digest + "  a.txt\n");
    AuditFolder(ManifestPath());
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->NoteText(), "2 lines of the manifest were not taken: line 3: improperly formatted; line 4: "
                                    "listed again (first on line 2); the first is kept");
    EXPECT_EQ(Rows(), (std::vector<Shown>{{"a.txt", wxString(digest), "OK"}}));
}

// What an earlier run left beside the manifest is taken over: the files it
// read are not read again.
TEST_F(Audit, AnEarlierRunsStateIsTakenOverAndGoesWhenTheAuditEnds)
{
    MakeChangedFolder();
    AuditFolder(ManifestPath());
    const std::vector<Shown> whole = Rows();
    ASSERT_EQ(whole.size(), 7u);

    struct Case
    {
        const char* what;
        std::string keep1; // the digest the state holds for keep1.txt
        const char* keep1Result;
    };
    const Case cases[] = {
        {"as read then", DigestNow("keep1.txt"), "OK"},
        // Taken on trust: a file read again would be OK.
        {"a state that lies", std::string(64, '0'), "CORRUPT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // The inner block ends this object before the audit opens the same state for itself.
            ManifestProgress state(ManifestPath(), ProgressKey());
            // Recorded with the file's true facts, so that the entry fits the file as it is now
            // and its digest is used without a new reading.
            state.Record("keep1.txt", FactsOfFile(Root() / "keep1.txt"), c.keep1);
            state.Record("changed.txt", FactsOfFile(Root() / "changed.txt"), DigestNow("changed.txt"));
            state.Flush();
        }
        // Shows that there is a state to continue from; its absence at the end of the pass then
        // proves that the audit removed it.
        ASSERT_TRUE(fs::exists(ManifestStatePath(ManifestPath())));
        AuditFolder(ManifestPath());
        ASSERT_NE(Window(), nullptr);
        // Two files were recorded. The six are those on the disk beside the manifest: keep1,
        // keep2, corrupt, changed, sub/new-name and added.
        EXPECT_EQ(Window()->NoteText(), "Continuing: 2 of 6 files done");
        std::vector<Shown> expected = whole;
        // Only the row of keep1.txt may differ from a whole audit. With zeros for its digest and
        // its facts as listed, it looks like damage: CORRUPT.
        for (Shown& row : expected)
            if (row.name == "keep1.txt")
                row = {"keep1.txt", wxString(c.keep1), c.keep1Result};
        EXPECT_EQ(Rows(), expected);
        EXPECT_FALSE(fs::exists(ManifestStatePath(ManifestPath())));
    }
}

TEST_F(Audit, StopKeepsWhatWasReadForTheNextAuditWhichEndsAsAWholeOne)
{
    MakeChangedFolder();
    // Listed last, and long to read: the stop comes while it is read.
    WriteAll(Root() / "zz-big.bin", "");
    // Grows the file to 1 GiB of zeros without writing them, which gives the timer time to fire
    // during the read.
    fs::resize_file(Root() / "zz-big.bin", 1u << 30);
    AuditFolder(ManifestPath());
    const std::vector<Shown> whole = Rows();
    ASSERT_EQ(whole.size(), 8u);

    // Stop once every listed file has its row in the new window.
    ResultsWindow* first = Window();
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Four rows are keep1, keep2, corrupt and changed. The entries of gone.txt and
        // old-name.txt cannot be settled yet, as a file still unread might be either of them,
        // moved.
        if (Window() != first && Window()->Rows().Size() >= 4 && Probe(frame).RunInProgress())
            frame->RequestStop();
    });
    poll.Start(5);
    // Set up before the audit, because that call blocks until the run ends.
    HangGuard guard(60000);
    AuditFolder(ManifestPath());
    // Must come before the next audit: its window also differs from the first, so a timer still
    // running would stop that one too.
    poll.Stop();
    ASSERT_FALSE(guard.Fired());
    ResultsWindow* stopped = Window();
    ASSERT_NE(stopped, nullptr);
    EXPECT_TRUE(stopped->Summary().StartsWith("Stopped after ")) << stopped->Summary();
    const std::vector<Shown> rows = Rows();
    const auto big = std::find_if(rows.begin(), rows.end(), [](const Shown& row) { return row.name == "zz-big.bin"; });
    ASSERT_NE(big, rows.end());
    EXPECT_EQ(big->result, "stopped");
    // A stopped run has not seen every file, so it cannot say that a listed one is gone.
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const Shown& row) { return row.result == "MISSING"; }));
    // An update from half an audit would work from rows that are not settled, so the button stays
    // off until a whole one.
    EXPECT_FALSE(stopped->UpdateButton()->IsEnabled());
    EXPECT_TRUE(fs::exists(ManifestStatePath(ManifestPath())));
    EXPECT_TRUE(StatusText().Contains("\nStopped by the user after ")) << StatusText();

    AuditFolder(ManifestPath());
    ASSERT_NE(Window(), stopped);
    EXPECT_TRUE(Window()->NoteText().StartsWith("Continuing: ")) << Window()->NoteText();
    // Seven files on the disk now, with zz-big.bin. The number done is left open, since it depends
    // on when the stop took hold.
    EXPECT_TRUE(Window()->NoteText().EndsWith(" of 7 files done")) << Window()->NoteText();
    EXPECT_EQ(Rows(), whole);
    // The two NEW files are added.txt and zz-big.bin, which the manifest does not list.
    EXPECT_EQ(Window()->Summary(), "1 CORRUPT, 1 MISSING, 1 CHANGED, 1 MOVED, 2 NEW, 2 OK");
    EXPECT_TRUE(Window()->UpdateButton()->IsEnabled());
    EXPECT_FALSE(fs::exists(ManifestStatePath(ManifestPath())));
}

TEST_F(Audit, AboutOpenInItsOwnLoopAcrossTheLastReadLetsTheAuditEndWhole)
{
    // A manifest that lists a long file last (taken in by Update Manifest).
    MakeChangedFolder();
    WriteAll(Root() / "zz-big.bin", "");
    fs::resize_file(Root() / "zz-big.bin", 1u << 30);
    AuditFolder(ManifestPath());
    ASSERT_NE(Window(), nullptr);
    // Takes zz-big.bin into the manifest and drops the two old names, so the next audit has seven
    // rows, all from listed files, where the one before had eight.
    wxTEST_DIALOG(Click(Window()->UpdateButton()), ExpectBox(wxID_OK).Caption("Update Manifest..."));
    AuditFolder(ManifestPath());
    ResultsWindow* alone = Window();
    const std::vector<Shown> whole = Rows();
    const wxString wholeSummary = alone->Summary();
    ASSERT_EQ(whole.size(), 7u);

    // About keeps a loop of its own from early in the next audit until every
    // listed file, the long one too, has its row: the rest of the audit waits
    // for that loop, then ends as the one with nothing open did.
    bool openDuringRun = false, everyRowWhileOpen = false, sent = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!sent && Window() != alone && Window()->Rows().Size() >= 1 && Probe(frame).RunInProgress())
        {
            // Set before the command is sent: Send does not return until About closes, and the
            // timer goes on firing in the dialog's loop, where it would open a second one.
            sent = true;
            Send(ID_MENU_ABOUT);
        }
    });
    poll.Start(5);
    auto about = ExpectDialog(wxID_OK, [&](wxDialog* dlg) {
        // Noted before the loop starts. Fewer rows than the whole audit had means that files were
        // still to be read when About opened.
        openDuringRun = Probe(frame).RunInProgress() && Window() != alone && Window()->Rows().Size() < whole.size();
        RunRealDialogLoop(
            dlg,
            [&] {
                everyRowWhileOpen = Window() != alone && Window()->Rows().Size() == whole.size();
                return everyRowWhileOpen;
            },
            200, 45000);
    });
    HangGuard guard(60000);
    // The dialog is expected around the whole audit, because the timer opens it from inside this
    // call.
    wxTEST_DIALOG(AuditFolder(ManifestPath()), about);
    poll.Stop();
    ASSERT_FALSE(guard.Fired()) << "the audit never ended";
    EXPECT_TRUE(openDuringRun) << "About opened after the audit's reads, not during them";
    EXPECT_TRUE(everyRowWhileOpen);
    ASSERT_NE(Window(), alone);
    EXPECT_FALSE(Probe(frame).RunInProgress());
    EXPECT_EQ(Rows(), whole);
    EXPECT_EQ(Window()->Summary(), wholeSummary);
    EXPECT_TRUE(Window()->UpdateButton()->IsEnabled());
    EXPECT_FALSE(fs::exists(ManifestStatePath(ManifestPath())));
}

TEST_F(Audit, AFoldersResultsSaveAManifestInOrAboveItThatReadsBack)
{
    // A level below Root, so that there is a place above the hashed folder for a manifest as well
    // as one in it.
    const fs::path folder = Root() / "album";
    fs::create_directories(folder / "sub");
    // In the order in which the entries are expected, as the loop below compares them by index.
    const std::vector<std::string> names = {"a.jpg", "b.jpg", "sub/c.jpg"};
    for (const std::string& name : names)
        WriteAll(folder / name, "picture " + name);
    // Made beforehand, so that the refusal comes from where the folder lies and not from its
    // absence.
    fs::create_directories(dir / "elsewhere");
    ChooseAlgorithm("SHA-256");
    Probe(frame).SetChooseFolder([folder] { return folder; });
    Send(ID_MENU_ADD_FOLDER);
    ResultsWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ManifestButton()->IsShown());
    EXPECT_FALSE(window->UpdateButton()->IsShown());

    struct Case
    {
        fs::path manifest;
        // Names are listed relative to the manifest's own folder: a.jpg is "album/a.jpg" seen from
        // photos and "a.jpg" seen from album.
        std::string prefix; // of each listed name
        const char* box;    // the box's text starts with it
    };
    const Case cases[] = {
        {Root() / "MANIFEST.sha256", "album/", "The manifest lists 3 files:\n"},
        {folder / "MANIFEST.sha256", "", "The manifest lists 3 files:\n"},
        {dir / "elsewhere" / "MANIFEST.sha256", "", "The manifest was not saved:\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.manifest.string());
        Probe(frame).SetChooseManifestFile(*window, [&c] { return c.manifest; });
        BoxInfo box;
        wxTEST_DIALOG(Click(window->ManifestButton()), ExpectBox(wxID_OK).Record(&box));
        EXPECT_TRUE(box.message.StartsWith(c.box)) << box.message;
        Manifest saved;
        std::string problem;
        // A refusal must leave no file behind. The check of the box's text above has already
        // failed if this happens in a case that should save.
        if (box.message.StartsWith("The manifest was not saved"))
        {
            EXPECT_FALSE(fs::exists(c.manifest));
            continue;
        }
        ASSERT_TRUE(ReadManifest(c.manifest, saved, problem)) << problem;
        EXPECT_EQ(saved.algorithm, &RowNamed("SHA-256"));
        ASSERT_EQ(saved.entries.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            const ManifestEntry& entry = saved.entries[i];
            EXPECT_EQ(entry.name, c.prefix + names[i]);
            EXPECT_EQ(entry.digest, ReadFileForManifest(RowNamed("SHA-256"), folder / names[i]).digest);
            EXPECT_EQ(entry.facts, FactsOfFile(folder / names[i]));
            // Checked apart from the equality, which two sets of unknown facts might also meet.
            EXPECT_TRUE(entry.facts.known);
        }
    }
}

} // namespace
