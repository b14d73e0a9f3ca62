// The option rules of tallyhash-cli, one row per case: what the usual *sum
// tools accept means the same here, the last of --quiet/--status/--warn and
// of -b/-t counts, and what the peers refuse is refused with status 1.
#include "cli/Cli.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Each row of a table holds a command line, the action it should lead to and a check on the
// outcome. The single test splits the line into words, has cli::ParseArguments fill a new Options
// from them and compares the action first. A Run row then puts the options to its predicate, while
// a Print or Usage row looks for its message in the returned text. A new rule therefore needs only
// a new row.
TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

using cli::Options;
using Action = cli::ParsedArguments::Action;

// Splits at whitespace alone, with no shell quoting, so a row cannot express an empty argument or
// one with a blank inside. "-a SHA256 -- -s" gives four words, and no program name goes in front.
std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    // Extraction skips runs of blanks and fails at the end of the line, which ends the loop; an
    // empty line gives no words.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

struct Case
{
    const char* arguments;
    Action action;
    std::function<bool(const Options&)> holds; // for Run; for Usage, the message holds text
    // Print rows use this too. It is matched as a case-sensitive part of the text, and an empty
    // one would match anything, so only Run rows may leave it out.
    std::string message = {};
};

// Fills the predicate's place in Print and Usage rows, so that the message can follow it; the test
// does not call it for them.
bool Always(const Options&)
{
    return true;
}

// Rules about the last option given need a row for each order: "--status --warn" must leave only
// warn set, "--warn --status" only status.
const std::vector<Case> kCases = {
    // -t and --text are the text mode of the peers: a FILE follows, not a string.
    {"-t report.pdf", Action::Run,
     [](const Options& o) { return o.files == std::vector<std::string>{"report.pdf"} && !o.string && !o.binary; }},
    {"--text report.pdf", Action::Run, [](const Options& o) { return o.files.size() == 1 && !o.string; }},
    {"-b report.pdf", Action::Run, [](const Options& o) { return o.binary; }},
    {"--binary --text f", Action::Run, [](const Options& o) { return !o.binary; }},
    {"-t -b f", Action::Run, [](const Options& o) { return o.binary; }},
    {"-z f", Action::Run, [](const Options& o) { return o.zero; }},
    {"-s report.pdf", Action::Run, [](const Options& o) { return o.string == "report.pdf" && o.files.empty(); }},
    {"--string abc", Action::Run, [](const Options& o) { return o.string == "abc"; }},
    {"-z -s abc", Action::Run, [](const Options& o) { return o.zero && o.string; }},
    // --quiet, --status, --warn: the last one given counts alone.
    {"-c --status --warn s", Action::Run, [](const Options& o) { return o.warn && !o.status && !o.quiet; }},
    {"-c --warn --status s", Action::Run, [](const Options& o) { return o.status && !o.warn && !o.quiet; }},
    {"-c --quiet --warn s", Action::Run, [](const Options& o) { return o.warn && !o.quiet; }},
    {"-c --warn --quiet s", Action::Run, [](const Options& o) { return o.quiet && !o.warn; }},
    {"-c --status --quiet s", Action::Run, [](const Options& o) { return o.quiet && !o.status; }},
    {"-c -w --quiet --status s", Action::Run, [](const Options& o) { return o.status && !o.quiet && !o.warn; }},
    {"-cw s", Action::Run, [](const Options& o) { return o.check && o.warn; }},
    {"-a SHA256 -- -s", Action::Run,
     [](const Options& o) { return o.files == std::vector<std::string>{"-s"} && !o.string; }},
    {"-", Action::Run, [](const Options& o) { return o.files == std::vector<std::string>{"-"}; }},
    {"--help", Action::Print, Always, "--string"},
    {"--version", Action::Print, Always, "tallyhash-cli "},
    {"--list", Action::Run, [](const Options& o) { return o.list; }},
    // What the peers refuse, and our own modes' rules.
    {"--tag -t f", Action::Usage, Always, "--tag does not support --text mode"},
    {"--tag --binary f", Action::Run, [](const Options& o) { return o.tag && o.binary; }},
    {"-c -b s", Action::Usage, Always, "meaningless when verifying checksums"},
    {"-c --text s", Action::Usage, Always, "meaningless when verifying checksums"},
    {"-c -z s", Action::Usage, Always, "--zero option is not supported when verifying"},
    {"--status f", Action::Usage, Always, "meaningful only when checking"},
    {"-s abc f", Action::Usage, Always, "--string takes no FILE"},
    {"-s abc -b", Action::Usage, Always, "meaningless with --string"},
    {"--verify abc -z f", Action::Usage, Always, "meaningful only when hashing"},
    {"--shred -t f", Action::Usage, Always, "meaningful only when hashing"},
    // --record keeps a log of shredding only.
    {"--shred --record log.jsonl f", Action::Run,
     [](const Options& o) { return o.record == "log.jsonl" && o.files.size() == 1; }},
    {"--shred f", Action::Run, [](const Options& o) { return !o.record; }},
    {"--record log.jsonl f", Action::Usage, Always, "--record is meaningful only with --shred"},
    {"-c s --verify d f", Action::Usage, Always, "excludes"},
    {"-a sha3 f", Action::Usage, Always, "unknown algorithm sha3"},
    {"--frobnicate", Action::Usage, Always, "frobnicate"},
    {"-s", Action::Usage, Always, "string"},
};

TEST(Arguments, RulesAsThePeersHaveThem)
{
    for (const Case& c : kCases)
    {
        // All rows fail at the same source lines, so the trace is what tells which command line
        // was at fault.
        SCOPED_TRACE(c.arguments);
        // New for each row: a record left over from "--shred --record log.jsonl f" would fail the
        // "--shred f" row, which expects none.
        Options options;
        const cli::ParsedArguments parsed = cli::ParseArguments(Split(c.arguments), options);
        // With the wrong action the checks below would mean nothing, so this ends the whole test
        // and later rows do not run; a failed check below lets the loop go on.
        ASSERT_EQ(static_cast<int>(parsed.action), static_cast<int>(c.action)) << parsed.text;
        if (c.action == Action::Run)
            EXPECT_TRUE(c.holds(options));
        else
            EXPECT_NE(parsed.text.find(c.message), std::string::npos) << parsed.text;
    }
}

} // namespace
