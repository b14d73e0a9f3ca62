// The sum-line reader: every form the usual tools write and read, one row per
// case; a case with several lines reads them in turn from one sum file.
#include "digest/SumsFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

// Feeds each case's lines in order to one SumLineReader and compares what it fills in with the
// expected digest, name and tag, or expects a refusal. The reader carries state from line to line:
// the first untagged line it accepts settles how the blanks and stars of later lines are read. The
// order of lines within a case therefore matters, and no two cases may share a reader.
const std::string d40 = "a9993e364706816aba3e25717850c26c9cd0d89d";
// The same digits in upper case; the reader is expected to hand them back as written, not lowered.
const std::string D40 = "A9993E364706816ABA3E25717850C26C9CD0D89D";

struct Expected
{
    // The name is the unescaped one, and the tag is empty for a line that is not in the BSD form.
    std::string digest, name, tag;
};

struct Case
{
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::optional<Expected>> read; // nullopt: improperly formatted
};

// Must stay below d40 and D40, which are initialised in order of definition and copied into the
// rows. With a marked line first, three blanks before "lead" are separator, marker and the name's
// own blank, giving " lead"; with a one-blank line first, two blanks already give " lead". The row
// that is not hexadecimal drops one digit and adds a g, so the length stays 40 and only the digit
// is wrong.
const std::vector<Case> kCases = {
    {"two blanks", {d40 + "  abc"}, {Expected{d40, "abc", ""}}},
    {"binary marker", {d40 + " *abc"}, {Expected{d40, "abc", ""}}},
    {"upper case digits", {D40 + "  abc"}, {Expected{D40, "abc", ""}}},
    {"one blank", {d40 + " abc"}, {Expected{d40, "abc", ""}}},
    {"a tab", {d40 + "\tabc"}, {Expected{d40, "abc", ""}}},
    {"a tab, then a marked name", {d40 + "\t*abc"}, {Expected{d40, "abc", ""}}},
    {"leading blanks", {"  \t" + d40 + "  abc"}, {Expected{d40, "abc", ""}}},
    {"name with blanks kept", {d40 + "  a b  "}, {Expected{d40, "a b  ", ""}}},
    {"name of one blank", {d40 + "  "}, {Expected{d40, " ", ""}}},
    {"nothing after one blank", {d40 + " "}, {std::nullopt}},
    {"no separator", {d40}, {std::nullopt}},
    {"not hexadecimal", {d40.substr(1) + "g  abc"}, {std::nullopt}},
    {"escaped name", {"\\" + d40 + "  a\\nb\\\\c\\rd"}, {Expected{d40, "a\nb\\c\rd", ""}}},
    {"bad escape", {"\\" + d40 + "  a\\qb"}, {std::nullopt}},
    {"escape at the end", {"\\" + d40 + "  ab\\"}, {std::nullopt}},
    {"BSD form", {"SHA1 (abc) = " + d40}, {Expected{d40, "abc", "SHA1"}}},
    {"BSD form, no blanks", {"SHA1(abc)=" + d40}, {Expected{d40, "abc", "SHA1"}}},
    {"BSD form, our tag", {"RIPEMD-160 (abc) = " + d40}, {Expected{d40, "abc", "RIPEMD-160"}}},
    {"BSD form, parentheses in the name", {"SHA1 (a (b)) = " + d40}, {Expected{d40, "a (b)", "SHA1"}}},
    {"BSD form, escaped", {"\\SHA1 (a\\nb) = " + d40}, {Expected{d40, "a\nb", "SHA1"}}},
    {"BSD form, no digest", {"SHA1 (abc) = "}, {std::nullopt}},
    {"BSD form, no equals sign", {"SHA1 (abc) " + d40}, {std::nullopt}},
    // The first line without a tag tells the file's form, as in the peers.
    {"marked first: a line with one blank is improper",
     {d40 + "  abc", d40 + " abc", d40 + "\tabc"},
     {Expected{d40, "abc", ""}, std::nullopt, std::nullopt}},
    {"marked first: names with a leading blank or star",
     {d40 + " *abc", d40 + "   lead", d40 + " **star"},
     {Expected{d40, "abc", ""}, Expected{d40, " lead", ""}, Expected{d40, "*star", ""}}},
    {"one blank first: blanks and stars belong to the name",
     {d40 + " abc", d40 + "  lead", d40 + " *star", d40 + "\tabc"},
     {Expected{d40, "abc", ""}, Expected{d40, " lead", ""}, Expected{d40, "*star", ""}, Expected{d40, "abc", ""}}},
    {"a BSD line does not tell the form",
     {"SHA1 (abc) = " + d40, d40 + " abc", d40 + "  lead"},
     {Expected{d40, "abc", "SHA1"}, Expected{d40, "abc", ""}, Expected{d40, " lead", ""}}},
    {"an improper line does not tell the form",
     {"garbage", d40 + "  abc", d40 + " abc"},
     {std::nullopt, Expected{d40, "abc", ""}, std::nullopt}},
};

TEST(SumLineReader, ReadsTheFormsThePeersRead)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Lines and results pair up by index, so a row with too few results must end the test
        // before c.read[i] runs past its end.
        ASSERT_EQ(c.lines.size(), c.read.size());
        // Made outside the line loop so that the form learnt from one line reaches the next, and
        // anew for each case.
        SumLineReader reader;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
        {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            SumLine parsed;
            const bool read = reader.Read(c.lines[i], parsed);
            // Fatal on purpose: past this point a line that was read has an expected value, so the
            // dereferences below never meet nullopt.
            ASSERT_EQ(read, c.read[i].has_value());
            if (!read)
                continue;
            EXPECT_EQ(parsed.digest, c.read[i]->digest);
            EXPECT_EQ(parsed.name, c.read[i]->name);
            EXPECT_EQ(parsed.tag, c.read[i]->tag);
        }
    }
}

} // namespace
