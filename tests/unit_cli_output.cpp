// How the command line writes names: on sum lines escaped as the usual *sum
// tools escape them, in messages quoted so that no control character reaches
// the terminal, and the progress line cut to the terminal's width.
#include "cli/Output.h"
#include "cli/Progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks how names and the progress line come out as text, from two tables of literal cases. A
// name passes through cli::EscapedName, cli::CheckedName and cli::Quoted in turn, and the first
// two report through one shared flag whether a backslash belongs before the text. The progress
// cases go straight to cli::ProgressBoard::Line.
struct NameCase
{
    std::string name, line, checked, quoted;
};

const std::vector<NameCase> kNames = {
    {"plain.txt", "plain.txt", "plain.txt", "plain.txt"},
    {"a b", "a b", "a b", "'a b'"},
    {"new\nline", "\\new\\nline", "\\new\\nline", "'new'$'\\n''line'"},
    {"back\\slash", "\\back\\\\slash", "back\\slash", "'back\\slash'"},
    {"cr\rhere", "\\cr\\rhere", "cr\rhere", "'cr'$'\\r''here'"},
    {"esc\x1b[2Kline", "esc\x1b[2Kline", "esc\x1b[2Kline", "'esc'$'\\033''[2Kline'"},
    {"tab\there", "tab\there", "tab\there", "'tab'$'\\t''here'"},
    {"it's", "it's", "it's", "'it'\\''s'"},
    {"not utf-8 \xff", "not utf-8 \xff", "not utf-8 \xff", "'not utf-8 '$'\\377'"},
    {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    {"", "", "", "''"},
};

TEST(Names, EscapedAndQuotedAsThePeersDo)
{
    for (const NameCase& c : kNames)
    {
        SCOPED_TRACE(c.quoted);
        bool escaped = false;
        const std::string line = cli::EscapedName(c.name, escaped);
        // Read only after the call has returned, since the operands of + have no fixed order of
        // evaluation.
        EXPECT_EQ((escaped ? "\\" : "") + line, c.line);
        // The flag has to be written afresh here: back\slash raises it in EscapedName, yet its
        // checked form has no leading backslash.
        const std::string checked = cli::CheckedName(c.name, escaped);
        EXPECT_EQ((escaped ? "\\" : "") + checked, c.checked);
        EXPECT_EQ(cli::Quoted(c.name), c.quoted);
    }
}

struct LineCase
{
    const char* what;
    // Keyed by argument index, so the map itself puts 2 before 7.
    std::map<std::size_t, std::string> entries;
    std::size_t width;
    std::string line;
};

TEST(ProgressLine, ArgumentOrderCutToTheWidth)
{
    // Width does not count bytes: at width 2 the last row keeps two of its three two-byte letters,
    // four bytes in all.
    const std::vector<LineCase> cases = {
        {"one file", {{0, "a 50%"}}, 20, "a 50%"},
        {"files in argument order, whatever started first", {{7, "late"}, {2, "early"}}, 40, "early  |  late"},
        {"cut to the width", {{0, "0123456789"}, {1, "abcdef"}}, 12, "0123456789  "},
        {"a UTF-8 character is never cut in two", {{0, "\xc3\xa9\xc3\xa9\xc3\xa9"}}, 2, "\xc3\xa9\xc3\xa9"},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli::ProgressBoard::Line(c.entries, c.width), c.line);
    }
}

} // namespace
