// Sums files as a whole: the text's lines (line ends, comments, a byte-order
// mark), the algorithms a line may name, and lines written that read back to
// the same name and digest, also under sha256sum -c.
#include "digest/AlgorithmNames.h"
#include "digest/SumsFile.h"
#include "tests/support/CatalogueRows.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Feeds small texts to the sums-file readers and compares line numbers, names, digests and
// algorithm rows with values written out by hand. The reading tests are tables whose rows carry a
// label for SCOPED_TRACE, so a failure says which row it came from. The writing tests share one
// table: first each line is produced, compared and read back, then the untagged ones go to the
// real sha256sum over files made for them. That last step works only because kSha256Abc is the
// true digest of the content "abc"; elsewhere the constants serve just as well-formed digests.
const std::string kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";

TEST(SumsText, LinesWithTheirNumbersWhateverTheLineEnds)
{
    struct Case
    {
        const char* what;
        std::string text;
        // Counted from 1 over the raw text, skipped lines included: a comment and an empty line
        // put the first entry at 3.
        std::vector<unsigned long long> numbers;
        std::vector<std::string> names; // "": not readable
    };
    const std::vector<Case> cases = {
        {"LF", kMd5Abc + "  a\n" + kMd5Abc + "  b\n", {1, 2}, {"a", "b"}},
        {"CRLF, no name keeps the CR", kMd5Abc + "  a\r\n" + kMd5Abc + "  b\r\n", {1, 2}, {"a", "b"}},
        {"comments and empty lines skipped, numbers kept", "# made by hand\n\n" + kMd5Abc + "  a\n", {3}, {"a"}},
        {"byte-order mark", "\xEF\xBB\xBF" + kMd5Abc + "  a\n", {1}, {"a"}},
        {"malformed line kept as not readable", "hello\n" + kMd5Abc + "  a", {1, 2}, {"", "a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<SumsFileLine> lines = ReadSumsText(c.text);
        // Stops the test here, since the loop indexes numbers and names by the position in lines.
        ASSERT_EQ(lines.size(), c.numbers.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].number, c.numbers[i]);
            EXPECT_EQ(lines[i].readable, !c.names[i].empty());
            if (lines[i].readable)
            {
                EXPECT_EQ(lines[i].line.name, c.names[i]);
            }
        }
    }
}

TEST(SumsText, SfvListsNameThenCrc)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> names;   // "": not readable
        // Shorter than names when a row has unreadable lines, so it is walked with its own index,
        // which moves on readable lines only.
        std::vector<std::string> digests; // of the readable lines
    };
    // Digits keep the case they were written in. In the last row "352441c" is one digit short,
    // while "352441cz" has eight characters but one is not hexadecimal.
    const std::vector<Case> cases = {
        {"plain, CRLF", "abc.txt 352441C2\r\nb.bin 00000000\r\n", {"abc.txt", "b.bin"}, {"352441C2", "00000000"}},
        {"comments skipped", "; made by hand\n;\nabc.txt 352441c2\n", {"abc.txt"}, {"352441c2"}},
        {"a name with blanks, several blanks and a tab before the CRC",
         "my file.txt  \t352441c2  \n",
         {"my file.txt"},
         {"352441c2"}},
        {"no CRC, a short CRC, a CRC that is not hexadecimal, no name",
         "abc.txt\nabc.txt 352441c\nabc.txt 352441cz\n 352441c2\n",
         {"", "", "", ""},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<SumsFileLine> lines = ReadSfvText(c.text);
        ASSERT_EQ(lines.size(), c.names.size());
        std::size_t digest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].readable, !c.names[i].empty());
            if (!lines[i].readable)
                continue;
            EXPECT_EQ(lines[i].line.name, c.names[i]);
            EXPECT_EQ(lines[i].line.digest, c.digests.at(digest++));
            // Nothing is chosen here, yet the eight digits must lead to CRC32 alone.
            const std::vector<const DigestAlgorithm*> rows = SumLineAlgorithms(lines[i].line, {});
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_STREQ(rows[0]->name, "CRC32");
        }
    }
}

TEST(SumsText, AlgorithmsALineMayName)
{
    struct Case
    {
        const char* what;
        std::string line;
        std::vector<const DigestAlgorithm*> chosen;
        std::vector<std::string> names; // empty: not a line of ours
    };
    const std::string d64(64, 'a');
    // Length has to agree even when the algorithm is named: 32 digits after a SHA256 tag, or with
    // SHA-256 chosen, give no row at all instead of falling back to another algorithm of that
    // length.
    const std::vector<Case> cases = {
        {"tag", "SHA256 (x) = " + d64, {}, {"SHA-256"}},
        {"tag of another length", "SHA256 (x) = " + kMd5Abc, {}, {}},
        {"unknown tag", "NOPE (x) = " + d64, {}, {}},
        {"untagged: every row of the length, likeliest first", d64 + "  x", {}, {}},
        {"untagged, chosen", d64 + "  x", {&RowNamed("BLAKE3")}, {"BLAKE3"}},
        {"untagged, chosen of another length", kMd5Abc + "  x", {&RowNamed("SHA-256")}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<SumsFileLine> lines = ReadSumsText(c.line);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<const DigestAlgorithm*> rows = SumLineAlgorithms(lines[0].line, c.chosen);
        // The label itself selects this check: if its opening words change, the row falls through
        // and is compared with its empty names list.
        if (std::string(c.what).starts_with("untagged: every"))
        {
            EXPECT_EQ(rows, AlgorithmsOfTextLength(64));
            ASSERT_FALSE(rows.empty());
            EXPECT_STREQ(rows.front()->name, "SHA-256");
            continue;
        }
        std::vector<std::string> names;
        for (const DigestAlgorithm* row : rows)
            names.push_back(row->name);
        EXPECT_EQ(names, c.names);
    }
}

struct WrittenCase
{
    const char* what;
    std::string name;
    bool tagged;
    std::string line;
};

// A name with a line feed, carriage return or backslash is escaped, and a backslash opening the
// whole line says so, before the tag if there is one. The name back\slash is thus written
// back\\slash.
const std::vector<WrittenCase> kWritten = {
    {"plain", "a.txt", false, kSha256Abc + "  a.txt\n"},
    {"in a folder", "sub/a b.txt", false, kSha256Abc + "  sub/a b.txt\n"},
    {"line feed", "new\nline", false, "\\" + kSha256Abc + "  new\\nline\n"},
    {"backslash", "back\\slash", false, "\\" + kSha256Abc + "  back\\\\slash\n"},
    {"carriage return", "cr\rx", false, "\\" + kSha256Abc + "  cr\\rx\n"},
    {"tagged", "a.txt", true, "SHA256 (a.txt) = " + kSha256Abc + "\n"},
    {"tagged, escaped", "a\nb", true, "\\SHA256 (a\\nb) = " + kSha256Abc + "\n"},
};

TEST(SumsLines, WrittenAsThePeersWriteAndReadBack)
{
    for (const WrittenCase& c : kWritten)
    {
        SCOPED_TRACE(c.what);
        const std::string line = SumsLineText(RowNamed("SHA-256"), kSha256Abc, c.name, c.tagged);
        EXPECT_EQ(line, c.line);
        const std::vector<SumsFileLine> read = ReadSumsText(line);
        ASSERT_EQ(read.size(), 1u);
        ASSERT_TRUE(read[0].readable);
        EXPECT_EQ(read[0].line.name, c.name);
        EXPECT_EQ(read[0].line.digest, kSha256Abc);
        // An untagged line must read back with an empty tag, leaving the algorithm to the digest's
        // length or the caller's choice.
        EXPECT_EQ(read[0].line.tag, c.tagged ? "SHA256" : "");
    }
}

TEST(SumsLines, Sha256sumChecksWhatWasWritten)
{
    ScratchDir dir;
    std::string sums;
    for (const WrittenCase& c : kWritten)
    {
        // Tagged rows add neither a file nor a line, so five of the seven rows are checked.
        if (c.tagged)
            continue;
        // Needed for "sub/a b.txt"; for the other names the parent is the scratch folder, and an
        // existing folder is no error.
        std::filesystem::create_directories((dir / c.name).parent_path());
        dir.Write(c.name, "abc");
        sums += SumsLineText(RowNamed("SHA-256"), kSha256Abc, c.name, false);
    }
    dir.Write("SHA256SUMS", sums);
    // The names are relative, hence the cd first. Without --strict, a badly formatted line would
    // only be warned about and the exit status could still be 0.
    const std::string command = "cd '" + dir.Path().string() + "' && sha256sum --strict -c SHA256SUMS >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << sums;
}

} // namespace
