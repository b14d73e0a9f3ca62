// The options tallyhash-cli takes and the rules between them. Where an option
// is also one of the usual *sum tools', it means what it means there, so that
// "tallyhash-cli -a ALG" can stand in for ALGsum in a script.
#include "cli/Cli.h"
#include "cli/Output.h"
#include "digest/AlgorithmNames.h"
#include "digest/Shredder.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#ifndef TALLYHASH_VERSION
#define TALLYHASH_VERSION "unknown"
#endif

namespace cli
{

namespace
{

constexpr const char* kFooter = R"help(Modes:
  (default)       print one line per FILE: "digest  name", with -b
                  "digest *name", with --tag "TAG (name) = digest". No FILE,
                  or -, reads standard input.
  -c SUMFILE...   check the files listed in each SUMFILE (GNU or BSD lines, as
                  the usual *sum tools write them, also "digest name" with one
                  blank or a tab). The algorithm comes from -a, else from the
                  line's tag, else from the digest's length; where a length
                  fits two algorithms (8, 40, 64 or 128 digits) the likeliest
                  is computed first, the other only on a mismatch, and the one
                  that matched is named: "name: OK (RIPEMD-160)".
                  A signature of the list is checked first, inline (a
                  clearsigned list, a signify list with its signature on top)
                  or beside it (SUMFILE.gpg, .asc, .sig, .sign, .minisig),
                  with the keys of --key, the GnuPG keyring ($GNUPGHOME, else
                  ~/.gnupg) and /usr/share/keyrings; who signed is said on
                  standard error. A signature that speaks against the list
                  (changed after signing, a revoked or expired key) makes the
                  exit status 1. No key is ever fetched.
  --signed        with -c: check the files only when a trusted key made a good
                  signature of the list; otherwise exit status 1.
  --key FILE      with -c, repeatable: trust the OpenPGP key or keyring, or
                  the minisign or signify public key, in FILE.
  --verify DIGEST FILE
                  compare FILE's digest with DIGEST (white space around it and
                  the case of its letters do not matter).
  --shred FILE... overwrite each FILE with --passes passes (2 to 15, default 3),
                  give it a name of eight digits and remove it. Asks first on a
                  terminal; elsewhere refuses unless --yes is given. Ctrl-C
                  ends the pass in hand and names what was left. Names first
                  what about each file's storage keeps an overwrite from
                  reaching the old data; a file whose old blocks were not
                  overwritten in place is "removed, not overwritten in place".
  --record FILE   with --shred: append one line of JSON per file to FILE (what
                  was found, done and read back; the SHA-256 of the content
                  before the first pass; never the data).
  --manifest MANIFEST [FOLDER...]
                  write MANIFEST: a sums list (-a, default SHA-256) of every
                  regular file under the FOLDERs (default: MANIFEST's own
                  folder; links left out), names relative to MANIFEST's
                  folder, each after a comment line with its size and
                  modification time, so that sha256sum -c still reads it.
  --audit MANIFEST
                  read every file under MANIFEST's folder and say for each
                  "name: OK", "CHANGED" (size or time differs: an edit; -v
                  shows the new digest), "CORRUPT" (same size and time, other
                  content: nobody wrote it), "new: MOVED from old", "NEW",
                  "MISSING" or "UNREADABLE (why)", then a summary. Exit
                  status 1 when anything is CORRUPT or unreadable.
  --update        with --audit: rewrite MANIFEST as the folder is now; a
                  CORRUPT file keeps its old entry unless --accept NAME.
  --accept NAME   with --update, repeatable: take in the new content of the
                  CORRUPT file NAME (as --audit names it).
                  --manifest and --audit that are interrupted continue where
                  they stopped when run again (MANIFEST.partial keeps track).
  --folder-digest FOLDER
                  print one digest of every file under FOLDER: "h1:" and the
                  base64 of the SHA-256 of its sorted "sha256  name" lines.
  -r FOLDER...    every regular file under the folders, sorted by name at
                  each level; links only with --follow. A pipe, FIFO or device
                  named as a FILE is read to its end.
  --json          with hashing, -c, --audit or --verify: one JSON object per
                  file on standard output in place of its line: {"name":
                  "a.txt", "algorithm": "SHA-256", "digest": "...",
                  "result": "OK", "reason": ""}; a name that is not UTF-8
                  comes as "name_bytes": [97, 255]. -c and --audit end with
                  {"summary": {"OK": 3, ...}}. Messages stay on standard error.

Without -j, files from 4 MiB on a disk that reports itself rotational are read
one at a time per disk; -j never goes past the cores or the open-file limit.

Of --quiet, --status and --warn the last one given counts. -b and -t change
nothing but the marker before the name; files are always read as bytes.

CRC32 is printed, checked and verified most significant byte first, as other
tools and SFV files write it ("abc" gives 352441c2); the window shows the same
value least significant byte first (c2412435). Every other algorithm prints as
the window shows it.

Exit status: 0 all good; 1 anything else: a digest that did not match, a file
that could not be read or was not shredded, an improperly formatted line with
--strict, an unknown algorithm, bad usage, output that could not be written;
130 an interrupted --shred.)help";

// The rules between options, in the usual tools' words where they have one.
std::string Conflict(const Options& options, bool textMode, bool binaryMode)
{
    const bool auditing = options.audit.has_value();
    const bool checking = options.check || options.verifyDigest || auditing;
    const int modes = int(options.check) + int(options.verifyDigest.has_value()) + int(options.shred) +
                      int(options.manifest.has_value()) + int(auditing) + int(options.folderDigest.has_value()) +
                      int(options.string.has_value());
    if (modes > 1)
        return "-c, --verify, --shred, --manifest, --audit, --folder-digest and --string go one at a time";
    if ((options.update || options.verbose) && !auditing)
        return "--update and --verbose are meaningful only with --audit";
    if (!options.accepted.empty() && !options.update)
        return "--accept is meaningful only with --audit --update";
    if (auditing && (!options.files.empty() || options.strict || options.warn || options.ignoreMissing))
        return "--audit takes one MANIFEST and no FILE, --strict, --warn or --ignore-missing";
    if (options.folderDigest && (!options.files.empty() || !options.algorithms.empty()))
        return "--folder-digest takes one FOLDER, and its algorithm is SHA-256";
    if ((options.manifest || auditing) && options.algorithms.size() > 1)
        return "a manifest keeps one algorithm";
    if ((options.manifest || auditing || options.folderDigest) &&
        (options.recursive || options.tag || options.zero || textMode || binaryMode))
        return "--recursive, --tag, --zero, --binary and --text do not go with manifests";
    if (!checking && (options.quiet || options.status || options.strict || options.warn || options.ignoreMissing))
        return "--quiet, --status, --strict, --warn and --ignore-missing are meaningful only when checking";
    if (options.tag && checking)
        return "--tag is meaningful only when hashing";
    if (options.check && (textMode || binaryMode))
        return "the --binary and --text options are meaningless when verifying checksums";
    if (options.check && options.zero)
        return "the --zero option is not supported when verifying checksums";
    if (options.tag && textMode)
        return "--tag does not support --text mode";
    if ((textMode || binaryMode || options.zero) && (options.verifyDigest || options.shred))
        return "--binary, --text and --zero are meaningful only when hashing";
    if (options.string && (checking || options.shred || !options.files.empty()))
        return "--string takes no FILE and goes with no other mode";
    if (options.algorithms.size() > 1 && (options.string || options.shred))
        return "several algorithms go with hashing files, checking and --verify only";
    if (options.string && (textMode || binaryMode))
        return "--binary and --text are meaningless with --string";
    if (options.recursive && (checking || options.shred || options.string))
        return "--recursive is meaningful only when hashing files";
    if (options.follow && !options.recursive)
        return "--follow is meaningful only with --recursive";
    if (options.yes && !options.shred)
        return "--yes is meaningful only with --shred";
    if ((options.requireSignature || !options.keys.empty()) && !options.check)
        return "--signed and --key are meaningful only when checking a sum file (-c)";
    if (options.record && !options.shred)
        return "--record is meaningful only with --shred";
    if (options.verifyDigest && options.files.size() != 1)
        return "--verify takes one DIGEST and one FILE";
    if (options.shred && options.files.empty())
        return "--shred needs at least one FILE";
    if (options.json && (options.string || options.shred || options.manifest || options.folderDigest))
        return "--json goes with hashing files, -c, --audit and --verify only";
    if (options.json && (options.tag || options.zero || textMode || binaryMode))
        return "--tag, --zero, --binary and --text do not go with --json";
    return {};
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments, Options& options)
{
    CLI::App app{"Compute, check and verify digests of files and text, and shred files,\n"
                 "with the Tallyhash engine.",
                 kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " TALLYHASH_VERSION);
    app.footer(kFooter);
    app.get_formatter()->column_width(26);

    options = Options{};
    options.passes = shredding::kDefaultPasses;
    std::string algorithm;
    std::string string;
    std::string verify;
    std::string manifest, audit, folderDigest;
    bool binaryFlag = false, textFlag = false, quietFlag = false, statusFlag = false, warnFlag = false;
    app.add_option("-a,--algorithm", algorithm,
                   "SHA-256 (default) or any other that --list shows, in any case; also sha256, sha3_256, "
                   "blake2b, b3sum, xxh128, rmd160...; several with commas (sha256,md5): each file is read once, "
                   "one BSD line per algorithm")
        ->type_name("NAME[,NAME...]");
    app.add_flag("--tag", options.tag, "print BSD lines: TAG (name) = digest");
    auto* binary = app.add_flag("-b,--binary", binaryFlag,
                                "mark each name with '*' (files are read as bytes in any mode)");
    auto* text = app.add_flag("-t,--text", textFlag,
                              "mark each name with ' ', the default (no effect on how files are read)");
    app.add_flag("-z,--zero", options.zero, "end each line with NUL, not a line feed, and do not escape names");
    app.add_flag("-r,--recursive", options.recursive,
                 "hash every file under each FOLDER named, sorted by name at each level");
    app.add_flag("--follow", options.follow, "-r: follow symbolic links to files and folders (left out otherwise)");
    app.add_option("-s,--string", string, "print the digest of STRING's UTF-8 bytes, as the window's text hashing does")
        ->type_name("STRING");
    auto* check = app.add_flag("-c,--check", options.check, "check the digests listed in SUMFILE(s)");
    auto* quiet = app.add_flag("--quiet", quietFlag, "check: do not print OK for each file that matched");
    auto* status = app.add_flag("--status", statusFlag, "check: print nothing, the exit status tells");
    app.add_flag("--strict", options.strict, "check: improperly formatted lines make the exit status 1");
    auto* warn = app.add_flag("-w,--warn", warnFlag, "check: warn about improperly formatted lines");
    app.add_flag("--signed", options.requireSignature,
                 "check: only a list with a good signature by a trusted key is checked");
    app.add_option("--key", options.keys, "check: trust the OpenPGP, minisign or signify public key in FILE")
        ->type_name("FILE");
    app.add_flag("--ignore-missing", options.ignoreMissing, "check: say nothing about listed files that do not exist");
    auto* verifyOption = app.add_option("--verify", verify,
                                        "compare FILE with DIGEST; exit status 0 on a match, 1 otherwise")
                             ->type_name("DIGEST");
    auto* shred = app.add_flag("--shred", options.shred, "overwrite, rename and remove FILE(s)");
    auto* passes = app.add_option("--passes", options.passes, "shred: passes per file, 2 to 15 (default 3)")
                       ->check(CLI::Range(shredding::kMinPasses, shredding::kMaxPasses))
                       ->type_name("N");
    app.add_option("--record", options.record, "shred: append one line of JSON per file to FILE");
    app.add_flag("-y,--yes", options.yes, "shred: do not ask (needed when standard input is not a terminal)");
    app.add_option("--manifest", manifest, "write a manifest of the FOLDERs' files (default: its own folder)")
        ->type_name("MANIFEST");
    app.add_option("--audit", audit, "audit MANIFEST's folder: OK, CHANGED, CORRUPT, MOVED, NEW, MISSING")
        ->type_name("MANIFEST");
    app.add_flag("--update", options.update, "audit: rewrite the manifest as the folder is now (CORRUPT files kept)");
    app.add_option("--accept", options.accepted, "audit --update: take in the CORRUPT file NAME's new content")
        ->type_name("NAME");
    app.add_flag("-v,--verbose", options.verbose, "audit: show the digest now of CHANGED, CORRUPT and NEW files");
    app.add_option("--folder-digest", folderDigest, "print the h1: digest of every file under FOLDER")
        ->type_name("FOLDER");
    app.add_option(
           "-j,--jobs", options.jobs,
           "hash up to N files at a time, at most the cores (default: the cores, one at a time per disk that seeks)")
        ->check(CLI::Range(1u, 1024u))
        ->type_name("N");
    app.add_flag("--progress", options.progress,
                 "show each file's progress and speed (and each shred pass's) on standard error (a terminal)");
    app.add_flag("--list", options.list, "list the algorithms with their digest lengths");
    app.add_flag("--json", options.json,
                 "hashing, -c, --audit, --verify: print one JSON object per file (name, algorithm, digest, result, "
                 "reason)");
    app.add_option("files", options.files, "files to hash, sum files to check, the file to verify or files to shred")
        ->type_name("FILE");

    check->excludes(verifyOption)->excludes(shred);
    verifyOption->excludes(shred);
    passes->needs(shred);

    try
    {
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(std::move(reversed));
    }
    catch (const CLI::CallForHelp&)
    {
        return {ParsedArguments::Action::Print, app.help()};
    }
    catch (const CLI::CallForVersion&)
    {
        return {ParsedArguments::Action::Print, app.version() + "\n"};
    }
    catch (const CLI::ParseError& error)
    {
        return {ParsedArguments::Action::Usage, error.what()};
    }

    // The last of each group given counts, as with the usual tools.
    bool textMode = false, binaryMode = false;
    for (const CLI::Option* option : app.parse_order())
    {
        if (option == binary || option == text)
        {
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
    options.binary = binaryMode;

    if (options.list)
        return {};
    if (!algorithm.empty() || app.count("--algorithm"))
    {
        std::size_t start = 0;
        for (;;)
        {
            const std::size_t comma = std::min(algorithm.find(',', start), algorithm.size());
            const std::string spelling = algorithm.substr(start, comma - start);
            const DigestAlgorithm* row = FindAlgorithmSpelling(spelling);
            if (!row)
                return {ParsedArguments::Action::Usage,
                        "unknown algorithm " + Quoted(spelling) + " (--list shows the algorithms)"};
            if (std::find(options.algorithms.begin(), options.algorithms.end(), row) == options.algorithms.end())
                options.algorithms.push_back(row);
            if (comma == algorithm.size())
                break;
            start = comma + 1;
        }
        options.algorithm = options.algorithms.size() == 1 ? options.algorithms.front() : nullptr;
    }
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
    if (std::string conflict = Conflict(options, textMode, binaryMode); !conflict.empty())
        return {ParsedArguments::Action::Usage, std::move(conflict)};
    return {};
}

} // namespace cli
