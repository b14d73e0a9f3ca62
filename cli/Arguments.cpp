// The options tallyhash-cli takes and the rules between them. Where an option
// is also one of the usual *sum tools', it means what it means there, so that
// "tallyhash-cli -a ALG" can stand in for ALGsum in a script.
#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "digest/AlgorithmNames.h"
#include "digest/Shredder.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

#ifndef TALLYHASH_VERSION
// Must stay a string literal, also when the build defines it: --version joins it to the blank
// before it by placing the two literals side by side, which a variable or a function call could
// not do.
#define TALLYHASH_VERSION "unknown"
#endif

namespace cli
{

namespace
{

// The help's end: how the modes work, then notes. Each entry is translated on
// its own, so that a change to one leaves the others translated.
constexpr const char* kModeEntries[] = {
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  (default)       print one line per FILE: \"digest  name\", with -b\n"
                "                  \"digest *name\", with --tag \"TAG (name) = digest\". No FILE,\n"
                "                  or -, reads standard input."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  -c SUMFILE...   check the files listed in each SUMFILE (GNU or BSD lines, as\n"
                "                  the usual *sum tools write them, also \"digest name\" with one\n"
                "                  blank or a tab). The algorithm comes from -a, else from the\n"
                "                  line's tag, else from the digest's length; where a length\n"
                "                  fits two algorithms (8, 40, 64 or 128 digits) the likeliest\n"
                "                  is computed first, the other only on a mismatch, and the one\n"
                "                  that matched is named: \"name: OK (RIPEMD-160)\".\n"
                "                  A signature of the list is checked first, inline (a\n"
                "                  clearsigned list, a signify list with its signature on top)\n"
                "                  or beside it (SUMFILE.gpg, .asc, .sig, .sign, .minisig),\n"
                "                  with the keys of --key, the GnuPG keyring ($GNUPGHOME, else\n"
                "                  ~/.gnupg) and /usr/share/keyrings; who signed is said on\n"
                "                  standard error. A signature that speaks against the list\n"
                "                  (changed after signing, a revoked or expired key) makes the\n"
                "                  exit status 1. No key is ever fetched."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --signed        with -c: check the files only when a trusted key made a good\n"
                "                  signature of the list; otherwise exit status 1."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --key FILE      with -c, repeatable: trust the OpenPGP key or keyring, or\n"
                "                  the minisign or signify public key, in FILE."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --verify DIGEST FILE\n"
                "                  compare FILE's digest with DIGEST (white space around it and\n"
                "                  the case of its letters do not matter)."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --shred FILE... overwrite each FILE with --passes passes (2 to 15, default 3),\n"
                "                  give it a name of eight digits and remove it. Asks first on a\n"
                "                  terminal; elsewhere refuses unless --yes is given. Ctrl-C\n"
                "                  ends the pass in hand and names what was left. Names first\n"
                "                  what about each file's storage keeps an overwrite from\n"
                "                  reaching the old data; a file whose old blocks were not\n"
                "                  overwritten in place is \"removed, not overwritten in place\"."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --record FILE   with --shred: append one line of JSON per file to FILE (what\n"
                "                  was found, done and read back; the SHA-256 of the content\n"
                "                  before the first pass; never the data)."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --manifest MANIFEST [FOLDER...]\n"
                "                  write MANIFEST: a sums list (-a, default SHA-256) of every\n"
                "                  regular file under the FOLDERs (default: MANIFEST's own\n"
                "                  folder; links left out), names relative to MANIFEST's\n"
                "                  folder, each after a comment line with its size and\n"
                "                  modification time, so that sha256sum -c still reads it."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --audit MANIFEST\n"
                "                  read every file under MANIFEST's folder and say for each\n"
                "                  \"name: OK\", \"CHANGED\" (size or time differs: an edit; -v\n"
                "                  shows the new digest), \"CORRUPT\" (same size and time, other\n"
                "                  content: nobody wrote it), \"new: MOVED from old\", \"NEW\",\n"
                "                  \"MISSING\" or \"UNREADABLE (why)\", then a summary. Exit\n"
                "                  status 1 when anything is CORRUPT or unreadable."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --update        with --audit: rewrite MANIFEST as the folder is now; a\n"
                "                  CORRUPT file keeps its old entry unless --accept NAME."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --accept NAME   with --update, repeatable: take in the new content of the\n"
                "                  CORRUPT file NAME (as --audit names it).\n"
                "                  --manifest and --audit that are interrupted continue where\n"
                "                  they stopped when run again (MANIFEST.partial keeps track)."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --folder-digest FOLDER\n"
                "                  print one digest of every file under FOLDER: \"h1:\" and the\n"
                "                  base64 of the SHA-256 of its sorted \"sha256  name\" lines."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  -r FOLDER...    every regular file under the folders, sorted by name at\n"
                "                  each level; links only with --follow. A pipe, FIFO or device\n"
                "                  named as a FILE is read to its end."),
    // TRANSLATORS: keep the option names and the layout: 18 columns for the option,
    // lines of at most 80.
    wxTRANSLATE("  --json          with hashing, -c, --audit or --verify: one JSON object per\n"
                "                  file on standard output in place of its line: {\"name\":\n"
                "                  \"a.txt\", \"algorithm\": \"SHA-256\", \"digest\": \"...\",\n"
                "                  \"result\": \"OK\", \"reason\": \"\"}; a name that is not UTF-8\n"
                "                  comes as \"name_bytes\": [97, 255]. -c and --audit end with\n"
                "                  {\"summary\": {\"OK\": 3, ...}}. Messages stay on standard error."),
};
// wxTRANSLATE marks these for the catalogue and leaves them in English; the lookup waits for
// Footer, since a constexpr array is made before any language is chosen.
constexpr const char* kNotes[] = {
    wxTRANSLATE("Without -j, files from 4 MiB on a disk that reports itself rotational are read\n"
                "one at a time per disk; -j never goes past the cores or the open-file limit."),
    wxTRANSLATE("Of --quiet, --status and --warn the last one given counts. -b and -t change\n"
                "nothing but the marker before the name; files are always read as bytes."),
    wxTRANSLATE("CRC32 is printed, checked and verified most significant byte first, as other\n"
                "tools and SFV files write it (\"abc\" gives 352441c2); the window shows the same\n"
                "value least significant byte first (c2412435). Every other algorithm prints as\n"
                "the window shows it."),
    wxTRANSLATE("Exit status: 0 all good; 1 anything else: a digest that did not match, a file\n"
                "that could not be read or was not shredded, an improperly formatted line with\n"
                "--strict, an unknown algorithm, bad usage, output that could not be written;\n"
                "130 an interrupted --shred."),
};

// Looks the translations up anew when called, so the language must be set before ParseArguments
// runs. An entry without a translation comes out in English among the translated ones.
std::string Footer()
{
    std::string footer = Words(_("Modes:"));
    // Mode entries follow one another on the next line, as rows of one table; the notes below get
    // a blank line before each, as paragraphs. The entries carry no line feed at their ends, so
    // one added there would show as a gap.
    for (const char* entry : kModeEntries)
        footer.append("\n").append(Words(wxGetTranslation(entry)));
    for (const char* note : kNotes)
        footer.append("\n\n").append(Words(wxGetTranslation(note)));
    return footer;
}

// The rules between options, in the usual tools' words where they have one.
std::string Conflict(const Options& options, bool textMode, bool binaryMode)
{
    // Works on the finished options: the optional values set, the algorithms looked up and the
    // last of -b/-t and of --quiet/--status/--warn chosen. The rules are tried from the top and
    // the first broken one is told, so a later rule may count on the earlier ones having held.
    const bool auditing = options.audit.has_value();
    // Three modes compare against a known digest; the rules below that let --quiet and --status
    // through, or turn --tag and --recursive away, ask for this and not for -c alone.
    const bool checking = options.check || options.verifyDigest || auditing;
    // Adds one for each mode asked for: --manifest with --audit gives 2 and is refused, plain
    // hashing gives 0 and passes. A new mode has to be added to this sum, or it could be combined
    // with the others unnoticed.
    const int modes = int(options.check) + int(options.verifyDigest.has_value()) + int(options.shred) +
                      int(options.manifest.has_value()) + int(auditing) + int(options.folderDigest.has_value()) +
                      int(options.string.has_value());
    if (modes > 1)
        return Words(_("-c, --verify, --shred, --manifest, --audit, --folder-digest and --string go one at a time"));
    if ((options.update || options.verbose) && !auditing)
        return Words(_("--update and --verbose are meaningful only with --audit"));
    // --update has been tied to --audit just above, so asking for --update here is enough to ask
    // for both.
    if (!options.accepted.empty() && !options.update)
        return Words(_("--accept is meaningful only with --audit --update"));
    // warn is what was left after the last of its group won: "--audit M --warn --quiet" passes,
    // "--audit M --quiet --warn" is refused. --quiet and --status are left out of this rule
    // because an audit takes them.
    if (auditing && (!options.files.empty() || options.strict || options.warn || options.ignoreMissing))
        return Words(_("--audit takes one MANIFEST and no FILE, --strict, --warn or --ignore-missing"));
    // Naming the algorithm is refused even when it is SHA-256: what is tested is whether -a gave
    // anything, not what it gave.
    if (options.folderDigest && (!options.files.empty() || !options.algorithms.empty()))
        return Words(_("--folder-digest takes one FOLDER, and its algorithm is SHA-256"));
    if ((options.manifest || auditing) && options.algorithms.size() > 1)
        return Words(_("a manifest keeps one algorithm"));
    // Stands before the general rules for --tag and --recursive, so that "--audit M -r" is
    // answered in terms of manifests. Text and binary mode come as parameters because the options
    // keep the binary one alone.
    if ((options.manifest || auditing || options.folderDigest) &&
        (options.recursive || options.tag || options.zero || textMode || binaryMode))
        return Words(_("--recursive, --tag, --zero, --binary and --text do not go with manifests"));
    if (!checking && (options.quiet || options.status || options.strict || options.warn || options.ignoreMissing))
        return Words(_("--quiet, --status, --strict, --warn and --ignore-missing are meaningful only when checking"));
    // In effect for -c and --verify, as --tag with --audit has been answered above.
    if (options.tag && checking)
        return Words(_("--tag is meaningful only when hashing"));
    if (options.check && (textMode || binaryMode))
        return Words(_("the --binary and --text options are meaningless when verifying checksums"));
    if (options.check && options.zero)
        return Words(_("the --zero option is not supported when verifying checksums"));
    // Looks at the marker that won: "--tag -b -t" is refused, while "--tag -t -b" ends in binary
    // mode and passes.
    if (options.tag && textMode)
        return Words(_("--tag does not support --text mode"));
    if ((textMode || binaryMode || options.zero) && (options.verifyDigest || options.shred))
        return Words(_("--binary, --text and --zero are meaningful only when hashing"));
    // Another checking mode or --shred beside --string already made the mode count 2, so what
    // reaches this rule in practice is a FILE named along with the text.
    if (options.string && (checking || options.shred || !options.files.empty()))
        return Words(_("--string takes no FILE and goes with no other mode"));
    // Tests the number of distinct algorithms, so "-a md5,md5" counts as one and passes here.
    if (options.algorithms.size() > 1 && (options.string || options.shred))
        return Words(_("several algorithms go with hashing files, checking and --verify only"));
    if (options.string && (textMode || binaryMode))
        return Words(_("--binary and --text are meaningless with --string"));
    if (options.recursive && (checking || options.shred || options.string))
        return Words(_("--recursive is meaningful only when hashing files"));
    // With the rule above, this also keeps --follow out of checking, shredding and --string, since
    // --recursive has been refused there.
    if (options.follow && !options.recursive)
        return Words(_("--follow is meaningful only with --recursive"));
    if (options.yes && !options.shred)
        return Words(_("--yes is meaningful only with --shred"));
    if ((options.requireSignature || !options.keys.empty()) && !options.check)
        return Words(_("--signed and --key are meaningful only when checking a sum file (-c)"));
    if (options.record && !options.shred)
        return Words(_("--record is meaningful only with --shred"));
    // DIGEST is the option's own value, so the list must hold FILE alone. An empty list is refused
    // too: standard input is not assumed here, as it is for -c without a SUMFILE.
    if (options.verifyDigest && options.files.size() != 1)
        return Words(_("--verify takes one DIGEST and one FILE"));
    if (options.shred && options.files.empty())
        return Words(_("--shred needs at least one FILE"));
    if (options.json && (options.string || options.shred || options.manifest || options.folderDigest))
        return Words(_("--json goes with hashing files, -c, --audit and --verify only"));
    if (options.json && (options.tag || options.zero || textMode || binaryMode))
        return Words(_("--tag, --zero, --binary and --text do not go with --json"));
    // An empty text means no conflict, and the caller tests for just that; a rule whose message
    // came out empty would be passed over.
    return {};
}

// The argument parser's own messages, as it words them in English: each is
// told in the user's language with the parser's values put in. A message
// that fits none (or not exactly) stays as the parser wrote it.
constexpr const char* kParserMessages[] = {
    // TRANSLATORS: the option parser's messages; the values are option names, values and ranges.
    wxTRANSLATE("The following argument was not expected: %s"),
    wxTRANSLATE("The following arguments were not expected: %s"),
    wxTRANSLATE("%s requires %s"),
    wxTRANSLATE("%s excludes %s"),
    wxTRANSLATE("%s: Value %s not in range %s to %s"),
    wxTRANSLATE("%s: %s required %s missing"),
    wxTRANSLATE("Could not convert: %s = %s"),
};

// The values of message for an English pattern of literal pieces around %s,
// each piece taken at its first place; false when it does not fit.
bool ValuesOf(std::string_view pattern, std::string_view message, std::vector<std::string>& values)
{
    // A pattern with n marks gives n + 1 pieces, empty ones included: "%s requires %s" becomes "",
    // " requires " and "". A pattern needs at least one mark, since a single piece would have to
    // be both the start and the end of the message and would not fit its own text.
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;)
    {
        const std::size_t mark = pattern.find("%s", at);
        pieces.push_back(pattern.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
        if (mark == std::string_view::npos)
            break;
        at = mark + 2;
    }
    // The size test keeps the first and last piece from claiming the same characters: "aba" starts
    // with "ab" and ends with "ba", yet is too short for "ab%sba".
    if (!message.starts_with(pieces.front()) || !message.ends_with(pieces.back()) ||
        message.size() < pieces.front().size() + pieces.back().size())
        return false;
    // Filled as the walk goes on, so after a false from further down it may hold some values; they
    // count only when true is returned.
    values.clear();
    // With "--passes requires --shred", at starts at 0 and end is 25. The middle piece is found at
    // 8, giving "--passes"; at moves on to 18, and the rest up to 25 gives "--shred".
    std::size_t at = pieces.front().size();
    const std::size_t end = message.size() - pieces.back().size();
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
    {
        const std::size_t found = message.find(pieces[i], at);
        // A piece found past end lies within the closing piece, which has been claimed already, so
        // the message does not fit.
        if (found == std::string_view::npos || found > end)
            return false;
        values.emplace_back(message.substr(at, found - at));
        at = found + pieces[i].size();
    }
    // A middle piece may start before end and still run over it. Without this test end - at would
    // wrap round to a huge length, and the last value would take in the closing text.
    if (at > end)
        return false;
    values.emplace_back(message.substr(at, end - at));
    return true;
}

// A pattern may fit by its pieces and still split the values wrongly, for instance when a value
// holds the words of a piece. Hence the two steps: take the values out, then put them back into
// the English pattern and compare, before the translation is used.
std::string ParserMessage(const std::string& message)
{
    std::vector<std::string> values;
    for (const char* pattern : kParserMessages)
    {
        // Moving on to the next pattern is enough, as the values are cleared before they are
        // filled again.
        if (!ValuesOf(pattern, message, values))
            continue;
        // Words takes its values as a braced list, whose length is fixed in the source, so each
        // count needs its own case. The default stands for four, the most a pattern above has; one
        // with five marks needs another case here.
        const auto fill = [&](const wxString& words) {
            switch (values.size())
            {
            case 1:
                return Words(words, {values[0]});
            case 2:
                return Words(words, {values[0], values[1]});
            case 3:
                return Words(words, {values[0], values[1], values[2]});
            default:
                return Words(words, {values[0], values[1], values[2], values[3]});
            }
        };
        // Said again in English, it must be the parser's message exactly.
        if (fill(wxString::FromUTF8(pattern)) == message)
            return fill(wxGetTranslation(pattern));
    }
    // Reached when no pattern gave the message back exactly, such as after the parser library has
    // changed its wording: the user then reads English and loses nothing of the message.
    return message;
}

} // namespace

// Gives back a text to print, a usage error, or an empty result when the run can go on. In the
// first two cases options may be half filled, since the parser writes into it as it reads, so it
// is to be used after an empty result alone.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments, Options& options)
{
    CLI::App app{Words(_("Compute, check and verify digests of files and text, and shred files,\n"
                         "with the Tallyhash engine.")),
                 kProgram};
    app.set_help_flag("-h,--help", Words(_("Print this help message and exit")));
    app.set_version_flag("--version", std::string(kProgram) + " " TALLYHASH_VERSION,
                         Words(_("Display program version information and exit")));
    app.footer(Footer());
    // The parser copies these defaults into an option when it is added, so the group has to be set
    // before the options below.
    app.option_defaults()->group(Words(_("Options")));
    // The parser's own words in its help.
    const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
    formatter->column_width(26);
    // wxTRANSLATE yields the English word itself, which serves twice: as the key the formatter
    // knows the label by, and as the text looked up for the translation.
    for (const char* label : {wxTRANSLATE("Usage"), wxTRANSLATE("OPTIONS"), wxTRANSLATE("Positionals"),
                              wxTRANSLATE("Excludes"), wxTRANSLATE("Needs"), wxTRANSLATE("REQUIRED")})
        formatter->label(label, Words(wxGetTranslation(label)));

    // Clears what an earlier call left, which matters for the lists. It has to come before the
    // default passes are set and before the options are bound to these fields by reference.
    options = Options{};
    options.passes = shredding::kDefaultPasses;
    std::string algorithm;
    std::string string;
    std::string verify;
    std::string manifest, audit, folderDigest;
    // The parser needs somewhere to write these flags, but they are not read again: which one
    // counts depends on their order, and that is worked out from parse_order after parsing.
    bool binaryFlag = false, textFlag = false, quietFlag = false, statusFlag = false, warnFlag = false;
    app.add_option(
           "-a,--algorithm", algorithm,
           Words(_("SHA-256 (default) or any other that --list shows, in any case; also sha256, sha3_256, "
                   "blake2b, b3sum, xxh128, rmd160...; several with commas (sha256,md5): each file is read once, "
                   "one BSD line per algorithm")))
        ->type_name("NAME[,NAME...]");
    app.add_flag("--tag", options.tag, Words(_("print BSD lines: TAG (name) = digest")));
    // The pointers kept from here on are compared with the entries of parse_order later, or used
    // to declare which options exclude or need one another.
    auto* binary = app.add_flag("-b,--binary", binaryFlag,
                                Words(_("mark each name with '*' (files are read as bytes in any mode)")));
    auto* text = app.add_flag("-t,--text", textFlag,
                              Words(_("mark each name with ' ', the default (no effect on how files are read)")));
    app.add_flag("-z,--zero", options.zero,
                 Words(_("end each line with NUL, not a line feed, and do not escape names")));
    app.add_flag("-r,--recursive", options.recursive,
                 Words(_("hash every file under each FOLDER named, sorted by name at each level")));
    app.add_flag("--follow", options.follow,
                 Words(_("-r: follow symbolic links to files and folders (left out otherwise)")));
    app.add_option("-s,--string", string,
                   Words(_("print the digest of STRING's UTF-8 bytes, as the window's text hashing does")))
        ->type_name("STRING");
    auto* check = app.add_flag("-c,--check", options.check, Words(_("check the digests listed in SUMFILE(s)")));
    auto* quiet = app.add_flag("--quiet", quietFlag, Words(_("check: do not print OK for each file that matched")));
    auto* status = app.add_flag("--status", statusFlag, Words(_("check: print nothing, the exit status tells")));
    app.add_flag("--strict", options.strict, Words(_("check: improperly formatted lines make the exit status 1")));
    auto* warn = app.add_flag("-w,--warn", warnFlag, Words(_("check: warn about improperly formatted lines")));
    app.add_flag("--signed", options.requireSignature,
                 Words(_("check: only a list with a good signature by a trusted key is checked")));
    app.add_option("--key", options.keys, Words(_("check: trust the OpenPGP, minisign or signify public key in FILE")))
        ->type_name("FILE");
    app.add_flag("--ignore-missing", options.ignoreMissing,
                 Words(_("check: say nothing about listed files that do not exist")));
    auto* verifyOption = app.add_option("--verify", verify,
                                        Words(_("compare FILE with DIGEST; exit status 0 on a match, 1 otherwise")))
                             ->type_name("DIGEST");
    auto* shred = app.add_flag("--shred", options.shred, Words(_("overwrite, rename and remove FILE(s)")));
    // The range is checked while parsing, so "--passes 1" ends as a usage error and no later code
    // meets a number outside the limits.
    auto* passes = app.add_option("--passes", options.passes, Words(_("shred: passes per file, 2 to 15 (default 3)")))
                       ->check(CLI::Range(shredding::kMinPasses, shredding::kMaxPasses))
                       ->type_name("N");
    app.add_option("--record", options.record, Words(_("shred: append one line of JSON per file to FILE")));
    app.add_flag("-y,--yes", options.yes, Words(_("shred: do not ask (needed when standard input is not a terminal)")));
    app.add_option("--manifest", manifest, Words(_("write a manifest of the FOLDERs' files (default: its own folder)")))
        ->type_name("MANIFEST");
    app.add_option("--audit", audit, Words(_("audit MANIFEST's folder: OK, CHANGED, CORRUPT, MOVED, NEW, MISSING")))
        ->type_name("MANIFEST");
    app.add_flag("--update", options.update,
                 Words(_("audit: rewrite the manifest as the folder is now (CORRUPT files kept)")));
    app.add_option("--accept", options.accepted,
                   Words(_("audit --update: take in the CORRUPT file NAME's new content")))
        ->type_name("NAME");
    app.add_flag("-v,--verbose", options.verbose,
                 Words(_("audit: show the digest now of CHANGED, CORRUPT and NEW files")));
    app.add_option("--folder-digest", folderDigest, Words(_("print the h1: digest of every file under FOLDER")))
        ->type_name("FOLDER");
    // 0 is refused while parsing, so a number given here is at least 1. The upper bound limits
    // what may be typed, not how many jobs really run.
    app.add_option(
           "-j,--jobs", options.jobs,
           Words(_(
               "hash up to N files at a time, at most the cores (default: the cores, one at a time per disk that seeks)")))
        ->check(CLI::Range(1u, 1024u))
        ->type_name("N");
    app.add_flag(
        "--progress", options.progress,
        Words(_("show each file's progress and speed (and each shred pass's) on standard error (a terminal)")));
    app.add_flag("--list", options.list, Words(_("list the algorithms with their digest lengths")));
    app.add_flag(
        "--json", options.json,
        Words(_("hashing, -c, --audit, --verify: print one JSON object per file (name, algorithm, digest, result, "
                "reason)")));
    // A name without dashes makes this the positional list. It takes whatever no option claimed,
    // whether files, sum files or the FOLDERs of --manifest; how many are allowed depends on the
    // mode and is left to Conflict.
    app.add_option("files", options.files,
                   Words(_("files to hash, sum files to check, the file to verify or files to shred")))
        ->type_name("FILE");

    // These three pairs are refused by the parser, before Conflict is reached, and are told
    // through the "%s excludes %s" pattern. The other pairs of modes are caught by the count in
    // Conflict.
    check->excludes(verifyOption)->excludes(shred);
    verifyOption->excludes(shred);
    // Declared here because Conflict could not tell: options.passes holds the default from the
    // start, so "--passes 3" without --shred would look the same as no --passes.
    passes->needs(shred);

    try
    {
        // The parser takes a vector from its back, so the arguments go in last first: "-a md5 f"
        // is handed over as "f", "md5", "-a". The program's name must not be among them, as it
        // would be taken for a FILE.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(std::move(reversed));
    }
    catch (const CLI::CallForHelp&)
    {
        // Help and version arrive as exceptions derived from ParseError, so their handlers have to
        // stand before the general one, or asking for help would end as a usage error.
        return {ParsedArguments::Action::Print, app.help()};
    }
    catch (const CLI::CallForVersion&)
    {
        return {ParsedArguments::Action::Print, app.version() + "\n"};
    }
    catch (const CLI::ParseError& error)
    {
        return {ParsedArguments::Action::Usage, ParserMessage(error.what())};
    }

    // The last of each group given counts, as with the usual tools.
    bool textMode = false, binaryMode = false;
    // Lists the options in the order they were given, repeats included, so "-b -t -b" ends in
    // binary mode. Options outside the two groups are passed over.
    for (const CLI::Option* option : app.parse_order())
    {
        if (option == binary || option == text)
        {
            // Both are set on each turn, so that the marker given later also clears the earlier
            // one; the second group does the same with its three flags.
            binaryMode = option == binary;
            textMode = option == text;
        }
        if (option == quiet || option == status || option == warn)
        {
            options.quiet = option == quiet;
            options.status = option == status;
            options.warn = option == warn;
        }
    }
    // Text mode is not stored: its marker is the default one, and what is left of -t matters to
    // Conflict alone.
    options.binary = binaryMode;

    // Leaves before the algorithm is looked up and before Conflict, so --list still answers when
    // -a holds an unknown name or the other options do not go together.
    if (options.list)
        return {};
    // The count catches -a with an empty value, which is then looked up like any other spelling
    // and not taken for a missing -a. Without -a the list stays empty, which --folder-digest
    // relies on.
    if (!algorithm.empty() || app.count("--algorithm"))
    {
        std::size_t start = 0;
        for (;;)
        {
            // Where no comma is left, min turns npos into the text's end. "sha256,md5" gives 0 to
            // 6, then 7 to 10, where the loop ends. A comma at the very end leaves an empty last
            // piece, which is looked up as well.
            const std::size_t comma = std::min(algorithm.find(',', start), algorithm.size());
            const std::string spelling = algorithm.substr(start, comma - start);
            const DigestAlgorithm* row = FindAlgorithmSpelling(spelling);
            if (!row)
                return {ParsedArguments::Action::Usage,
                        Words(_("unknown algorithm %s (--list shows the algorithms)"), {Quoted(spelling)})};
            // Two spellings that lead to the same row are kept once, at the place of the first.
            // The order given is otherwise preserved, and the size of the list is what the
            // one-algorithm rules test.
            if (std::find(options.algorithms.begin(), options.algorithms.end(), row) == options.algorithms.end())
                options.algorithms.push_back(row);
            if (comma == algorithm.size())
                break;
            start = comma + 1;
        }
        // Set for exactly one algorithm and null for several. CheckSumFile picks its warning's
        // wording by it, naming the algorithm when there is one, while the rows for each line come
        // from the whole list.
        options.algorithm = options.algorithms.size() == 1 ? options.algorithms.front() : nullptr;
    }
    // Asks whether the option was given, not whether its text is empty: --string "" asks for the
    // digest of no bytes and has to count as a mode. The four options below are handled alike.
    if (app.count("--string"))
        options.string = string;
    if (app.count("--verify"))
        options.verifyDigest = verify;
    if (app.count("--manifest"))
        options.manifest = manifest;
    if (app.count("--audit"))
        options.audit = audit;
    if (app.count("--folder-digest"))
        options.folderDigest = folderDigest;
    // Comes last because it needs all that was settled above: the flags that won, the distinct
    // algorithms and the optional values.
    if (std::string conflict = Conflict(options, textMode, binaryMode); !conflict.empty())
        return {ParsedArguments::Action::Usage, std::move(conflict)};
    return {};
}

} // namespace cli
