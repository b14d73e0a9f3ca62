// The rules of manifests: which status a file gets, which gone name a moved
// file came from, what an update keeps, how a hand-edited manifest is read,
// and what a resumed run may take over from an interrupted one.
#include "digest/AlgorithmNames.h"
#include "digest/Manifest.h"

#include "support/CatalogueRows.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;

// A digest that stands for some content: 64 hex digits from a letter.
std::string Content(char c)
{
    return std::string(64, c);
}

// The leading true sets the known flag. A default FileFacts{} leaves it false, which is how the
// tests below write an entry listed without size and time.
FileFacts Facts(std::uint64_t size, std::int64_t modified)
{
    return {true, size, modified};
}

// Builds a manifest in memory, so the audit tests need no file. The algorithm is held as a pointer
// to RowNamed's row, so that row must outlive the manifest; the read-back test further down
// compares the same pointer by address.
Manifest Listed(std::vector<ManifestEntry> entries)
{
    Manifest manifest;
    manifest.algorithm = &RowNamed("SHA-256");
    manifest.entries = std::move(entries);
    return manifest;
}

TEST(ManifestAudit, AListedFileIsCorruptOnlyWhenSizeAndTimeAreThoseListed)
{
    struct Case
    {
        const char* what;
        FileFacts listed;
        FileFacts now;
        char content; // 'a': the content listed
        AuditStatus expected;
    };
    // Content is decided first: a matching digest is Ok even when the time moved from 100 to 999.
    // With another digest, the facts decide: equal size and time mean Corrupt, any difference
    // means Changed. The time is compared for inequality, not for being newer, so 50 against 100
    // counts as an edit just as 101 does. Unknown facts can't prove that nobody wrote the file, so
    // they give Changed too.
    const Case cases[] = {
        {"untouched", Facts(10, 100), Facts(10, 100), 'a', AuditStatus::Ok},
        {"touched, same content", Facts(10, 100), Facts(10, 999), 'a', AuditStatus::Ok},
        {"same size and time, other content", Facts(10, 100), Facts(10, 100), 'b', AuditStatus::Corrupt},
        {"edited, new time", Facts(10, 100), Facts(10, 101), 'b', AuditStatus::Changed},
        {"edited, time set back", Facts(10, 100), Facts(10, 50), 'b', AuditStatus::Changed},
        {"grown, time put back", Facts(10, 100), Facts(11, 100), 'b', AuditStatus::Changed},
        {"listed without facts", FileFacts{}, Facts(10, 100), 'b', AuditStatus::Changed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManifestAudit audit(Listed({{"f", Content('a'), c.listed, 3}}));
        // A listed name gets its row at once. An unlisted one gets an empty optional, because
        // whether it is new or moved depends on which listed names turn out to be gone, and that
        // is known only at Finish.
        const std::optional<AuditRow> row = audit.Found("f", c.now, Content(c.content));
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->status, c.expected);
        EXPECT_EQ(audit.Count(c.expected), 1u);
        EXPECT_TRUE(audit.Finish().empty()) << "a file found is neither new nor missing";
    }
}

TEST(ManifestAudit, EachGoneNameIsClaimedByOneMovedFileAndTheRestAreNewOrMissing)
{
    // Two entries share content x, so a digest alone does not name one origin. Three unlisted
    // files with that content then compete for two gone names.
    ManifestAudit audit(Listed({{"old-1", Content('x'), Facts(5, 1), 1},
                                {"old-2", Content('x'), Facts(5, 2), 2},
                                {"stays", Content('s'), Facts(5, 3), 3},
                                {"gone", Content('g'), Facts(5, 4), 4}}));
    EXPECT_FALSE(audit.Found("copy-a", Facts(5, 9), Content('x')));
    EXPECT_TRUE(audit.Found("stays", Facts(5, 3), Content('s')));
    EXPECT_FALSE(audit.Found("copy-b", Facts(5, 9), Content('x')));
    EXPECT_FALSE(audit.Found("copy-c", Facts(5, 9), Content('x')));
    EXPECT_FALSE(audit.Found("other", Facts(5, 9), Content('o')));
    const std::vector<AuditRow> rows = audit.Finish();
    ASSERT_EQ(rows.size(), 5u);
    // Each pair is a row's name and the gone name it came from, empty where there is none. The
    // third copy finds both x entries claimed and so is New. "stays" has no row here because Found
    // already returned it. The files found come before the missing name.
    const std::pair<const char*, const char*> expected[] = {
        {"copy-a", "old-1"}, {"copy-b", "old-2"}, {"copy-c", ""}, {"other", ""}, {"gone", ""}};
    const AuditStatus statuses[] = {AuditStatus::Moved, AuditStatus::Moved, AuditStatus::New, AuditStatus::New,
                                    AuditStatus::Missing};
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        SCOPED_TRACE(rows[r].name);
        EXPECT_EQ(rows[r].name, expected[r].first);
        EXPECT_EQ(rows[r].from, expected[r].second);
        EXPECT_EQ(rows[r].status, statuses[r]);
    }
    // The counts cover the row Found returned as well as the five from Finish: 1 + 2 + 2 + 1 = 6.
    // Statuses that did not occur are left out of the text.
    EXPECT_EQ(audit.Summary(), "1 MISSING, 2 MOVED, 2 NEW, 1 OK");
    // Missing, moved and new files do not by themselves make an audit fail.
    EXPECT_FALSE(audit.Failed());
}

TEST(ManifestAudit, FilesBeneathAnUnreadableFolderAreNotCalledMissing)
{
    // "locked-not/b" begins with the letters of "locked" but is not beneath it. Matching the bare
    // prefix instead of "locked/" would wrongly excuse it from being missing.
    ManifestAudit audit(Listed({{"locked/a", Content('a'), Facts(1, 1), 1},
                                {"locked-not/b", Content('b'), Facts(1, 1), 2},
                                {"locked/deeper/c", Content('c'), Facts(1, 1), 3}}));
    // The true marks the name as a folder, so its status extends to the entries beneath it at any
    // depth. The update test below leaves it out for a single file.
    EXPECT_EQ(audit.Unreadable("locked", "Permission denied", true).status, AuditStatus::Unreadable);
    const std::vector<AuditRow> rows = audit.Finish();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "locked-not/b");
    EXPECT_EQ(rows[0].status, AuditStatus::Missing);
    // The unreadable folder causes this failure; the missing file would not, as the test above
    // shows.
    EXPECT_TRUE(audit.Failed());
    // An update keeps what nobody could look at.
    const std::vector<ManifestEntry> updated = audit.Updated({});
    // The missing "locked-not/b" is dropped from the update, while both entries beneath the locked
    // folder stay.
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0].name, "locked/a");
    EXPECT_EQ(updated[1].name, "locked/deeper/c");
}

TEST(ManifestAudit, AnUpdateTakesInEditsAndMovesButKeepsDamageUntilAccepted)
{
    const Manifest manifest = Listed({{"ok", Content('o'), Facts(1, 1), 1},
                                      {"edited", Content('e'), Facts(1, 1), 2},
                                      {"damaged", Content('d'), Facts(1, 1), 3},
                                      {"moved-from", Content('m'), Facts(1, 1), 4},
                                      {"gone", Content('g'), Facts(1, 1), 5},
                                      {"unreadable", Content('u'), Facts(1, 1), 6}});
    struct Case
    {
        const char* what;
        std::set<std::string> accepted;
        std::string damaged; // the digest the update keeps for it
    };
    // A lowercase letter is the content listed, its capital the content found. Without acceptance
    // the update keeps the old digest, so the damage is reported again next time; accepting the
    // name puts the found digest in its place.
    const Case cases[] = {{"routine", {}, Content('d')}, {"accepted", {"damaged"}, Content('D')}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManifestAudit audit(manifest);
        audit.Found("ok", Facts(1, 1), Content('o'));
        audit.Found("edited", Facts(1, 2), Content('E'));
        audit.Found("damaged", Facts(1, 1), Content('D'));
        audit.Found("moved-to", Facts(1, 7), Content('m'));
        audit.Found("new", Facts(1, 7), Content('n'));
        audit.Unreadable("unreadable", "read error");
        audit.Finish();
        EXPECT_EQ(audit.CorruptNames(), std::vector<std::string>{"damaged"});
        // Keyed by name, so the checks below do not depend on the order in which Updated returns
        // its entries.
        std::map<std::string, ManifestEntry> updated;
        for (ManifestEntry& entry : audit.Updated(c.accepted))
            updated.emplace(entry.name, std::move(entry));
        std::vector<std::string> names;
        for (const auto& [name, entry] : updated)
            names.push_back(name);
        // "gone" and "moved-from" have left the list, and "moved-to" stands in for the latter.
        EXPECT_EQ(names, (std::vector<std::string>{"damaged", "edited", "moved-to", "new", "ok", "unreadable"}));
        EXPECT_EQ(updated["damaged"].digest, c.damaged);
        EXPECT_EQ(updated["edited"].digest, Content('E'));
        EXPECT_EQ(updated["edited"].facts, Facts(1, 2));
        EXPECT_EQ(updated["unreadable"].digest, Content('u'));
    }
}

TEST(Manifest, TextReadsBackWithFactsAndEscapedNames)
{
    ScratchDir dir;
    // The entries are out of order on purpose, to show that they come back sorted. The negative
    // time needs a signed reading, and the 19-digit one would lose its last digits if it passed
    // through a double. An unescaped newline in a name would split its entry across two lines.
    const std::vector<ManifestEntry> entries = {{"z/last", Content('1'), Facts(3, -5), 0},
                                                {"new\nline", Content('2'), Facts(0, 1734530000123456789), 0},
                                                {"back\\slash", Content('3'), FileFacts{}, 0}};
    WriteAll(dir / "M", ManifestText(RowNamed("SHA-256"), entries));
    Manifest read;
    std::string problem;
    ASSERT_TRUE(ReadManifest(dir / "M", read, problem)) << problem;
    EXPECT_TRUE(read.problems.empty());
    // Compares addresses: reading must find the very row RowNamed returns, not an equal copy.
    EXPECT_EQ(read.algorithm, &RowNamed("SHA-256"));
    ASSERT_EQ(read.entries.size(), 3u);
    // Sorted bytewise: '\\' (0x5C) < 'n' < 'z'.
    EXPECT_EQ(read.entries[0].name, "back\\slash");
    EXPECT_FALSE(read.entries[0].facts.known);
    EXPECT_EQ(read.entries[1].name, "new\nline");
    EXPECT_EQ(read.entries[1].facts, Facts(0, 1734530000123456789));
    EXPECT_EQ(read.entries[2].facts, Facts(3, -5));
}

TEST(Manifest, AHandEditedManifestNamesEachBrokenLineAndKeepsTheRest)
{
    ScratchDir dir;
    const std::string a = Content('a'), b = Content('b');
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> problems;
        std::size_t entries;
    };
    const std::string header = "# Tallyhash manifest, version 1: SHA-256\n";
    const Case cases[] = {
        {"a broken line",
         header + "#= 1 1\n" + a + "  x\nnot a line\n" + b + "  y\n",
         {"line 4: improperly formatted"},
         2},
        {"a name twice",
         header + a + "  x\n" + b + "  x\n",
         {"line 3: listed again (first on line 2); the first is kept"},
         1},
        {"facts without a line",
         header + "#= 1 1\n#= 2 2\n" + a + "  x\n#= 3 3\n",
         {"line 2: a size and time without a file's line after them",
          "line 5: a size and time without a file's line after them"},
         1},
        {"facts in no form",
         header + "#= one 1\n" + a + "  x\n",
         {"line 2: a size and time line in no form this version reads"},
         1},
        {"a digest of another length",
         header + std::string(40, 'a') + "  x\n" + b + "  y\n",
         {"line 2: not a SHA-256 digest"},
         1},
        {"CRLF ends and a byte-order mark", "\xEF\xBB\xBF" + header + a + "  x\r\n", {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteAll(dir / "M", c.text);
        Manifest read;
        std::string problem;
        // Broken lines go into read.problems and the read still succeeds. The separate problem
        // string is for a manifest that can't be read at all, such as the unknown version and the
        // absent file below.
        ASSERT_TRUE(ReadManifest(dir / "M", read, problem)) << problem;
        EXPECT_EQ(read.problems, c.problems);
        EXPECT_EQ(read.entries.size(), c.entries);
    }
    // The first entry of a name twice is the one kept.
    WriteAll(dir / "M", header + a + "  x\n" + b + "  x\n");
    Manifest read;
    std::string problem;
    ASSERT_TRUE(ReadManifest(dir / "M", read, problem));
    EXPECT_EQ(read.entries.at(0).digest, a);

    WriteAll(dir / "M", "# Tallyhash manifest, version 2: SHA-256\n");
    EXPECT_FALSE(ReadManifest(dir / "M", read, problem));
    EXPECT_NE(problem.find("version 2"), std::string::npos) << problem;
    EXPECT_FALSE(ReadManifest(dir / "absent", read, problem));
    EXPECT_EQ(problem, "No such file or directory");
}

TEST(ManifestProgress, ARunTakesOverOnlyWholeLinesOfTheSameRunForUnchangedFiles)
{
    ScratchDir dir;
    const fs::path manifest = dir / "M";
    {
        // Leaving this scope without Finish keeps the state file on disk, which is what lets the
        // next run take over.
        ManifestProgress first(manifest, "run A");
        EXPECT_EQ(first.Carried(), 0u);
        first.Record("one", Facts(1, 10), Content('1'));
        first.Record("new\nline", Facts(2, 20), Content('2'));
        first.Flush();
        // Killed here: nothing more is written.
    }
    // A power cut in the middle of a line.
    {
        std::ofstream torn(ManifestStatePath(manifest), std::ios::binary | std::ios::app);
        // The line stops after 20 of 64 digits, with no name and no line end. It must be dropped
        // without costing the two whole lines before it.
        torn << "3 30 " << Content('3').substr(0, 20);
    }
    {
        ManifestProgress again(manifest, "run A");
        EXPECT_EQ(again.Carried(), 2u);
        ASSERT_NE(again.Known("one", Facts(1, 10)), nullptr);
        // Known gives a pointer to the recorded digest, or null when the name is not recorded or
        // its size or time differs.
        EXPECT_EQ(*again.Known("one", Facts(1, 10)), Content('1'));
        ASSERT_NE(again.Known("new\nline", Facts(2, 20)), nullptr);
        EXPECT_EQ(again.Known("one", Facts(1, 11)), nullptr) << "a file written since is read again";
        EXPECT_EQ(again.Known("three", Facts(3, 30)), nullptr);
    }
    {
        // The state is rewritten with what it carried: a second interruption
        // loses nothing.
        ManifestProgress third(manifest, "run A");
        EXPECT_EQ(third.Carried(), 2u);
    }
    {
        ManifestProgress other(manifest, "run B");
        EXPECT_EQ(other.Carried(), 0u) << "another run's state is not taken over";
        // Finish removes the state file, as the check below confirms; merely destroying the object
        // does not.
        other.Finish();
    }
    EXPECT_FALSE(fs::exists(ManifestStatePath(manifest)));
}

TEST(ManifestProgress, ALinkPutAtTheStatesNameIsReplacedNotWrittenThrough)
{
    ScratchDir dir;
    WriteAll(dir / "victim", "someone else's file\n");
    fs::create_symlink(dir / "victim", ManifestStatePath(dir / "M"));
    {
        ManifestProgress progress(dir / "M", "run A");
        progress.Record("one", Facts(1, 10), Content('1'));
        progress.Flush();
    }
    EXPECT_EQ(ReadAll(dir / "victim"), "someone else's file\n");
    EXPECT_FALSE(fs::is_symlink(ManifestStatePath(dir / "M")));
    ManifestProgress again(dir / "M", "run A");
    // The check above would also pass if nothing existed at that name. Reading one record back
    // shows that a real state file took the link's place.
    EXPECT_EQ(again.Carried(), 1u);
}

TEST(Manifest, TheTreeLeavesOutTheManifestItsStateAndSavesInProgress)
{
    ScratchDir dir;
    fs::create_directories(dir / "sub");
    // The first four are the manifest, its state, and a save in progress of each. The others come
    // close without matching: "sub/M" lies in another folder, "M2" only begins alike, and ".M.x"
    // lacks the .tmp ending.
    for (const char* name : {"M", "M.partial", ".M.123-0.tmp", ".M.partial.9-1.tmp", "a", "sub/M", "M2", ".M.x"})
        WriteAll(dir / name, "x");
    std::vector<TreeFile> files;
    std::string problem;
    ASSERT_TRUE(ListTree(dir.Path(), {}, dir / "M", files, problem)) << problem;
    std::vector<std::string> names;
    for (const TreeFile& file : files)
        names.push_back(file.name);
    // Bytewise order again: '.' (0x2E) < 'M' (0x4D) < 'a' (0x61) < 's' (0x73). The folder "sub"
    // gets no entry of its own.
    EXPECT_EQ(names, (std::vector<std::string>{".M.x", "M2", "a", "sub/M"}));
}

} // namespace
