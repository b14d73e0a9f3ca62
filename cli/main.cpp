// tallyhash-cli: the digest engine from the command line, in the conventions of
// the usual *sum tools. Parses the arguments and hands over to one command.
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Tags.h"
#include "digest/AlgorithmNames.h"
#include "digest/Console.h"
#include "digest/Shredder.h"

#include <CLI/CLI.hpp>

#include <wx/init.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>

#ifndef TALLYHASH_VERSION
#define TALLYHASH_VERSION "unknown"
#endif

namespace
{

using namespace cli;

constexpr const char* kFooter = R"help(Modes:
  (default)       print one line per FILE: "digest  name", or with --tag
                  "TAG (name) = digest". No FILE, or -, reads standard input.
  -c SUMFILE...   check the files listed in each SUMFILE (GNU or BSD lines, as
                  the usual *sum tools write them). The algorithm comes from -a,
                  else from the line's tag, else from the digest's length; where
                  a length fits two algorithms (8, 40, 64 or 128 digits) both
                  are computed in one read and the one that matched is named:
                  "name: OK (RIPEMD-160)".
  --verify DIGEST FILE
                  compare FILE's digest with DIGEST (white space around it and
                  the case of its letters do not matter).
  --shred FILE... overwrite each FILE with --passes passes (2 to 15, default 3),
                  give it a name of eight digits and remove it. Asks first on a
                  terminal; elsewhere refuses unless --yes is given.

CRC32 is printed, checked and verified most significant byte first, as other
tools and SFV files write it ("abc" gives 352441c2); the window shows the same
value least significant byte first (c2412435). Every other algorithm prints as
the window shows it.

Exit status: 0 all good; 1 a digest did not match (or, with --strict, a line
was improperly formatted) or a file was not shredded; 2 an error: a file that
could not be read, an unknown algorithm, bad usage.)help";

int ListAlgorithms()
{
    Out("Algorithm    Bits  Digits  Tag\n");
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        char line[80];
        std::snprintf(line, sizeof line, "%-11s %5u %7u  %s\n", row.name, 8 * row.digestSize, 2 * row.digestSize,
                      TagOf(row).c_str());
        Out(line);
    }
    return kExitOk;
}

int Usage(const std::string& message)
{
    Error(message);
    std::fputs("Try 'tallyhash-cli --help' for more information.\n", stderr);
    return kExitError;
}

int Run(int argc, char** argv)
{
    CLI::App app{"Compute, check and verify digests of files and text, and shred files,\n"
                 "with the Tallyhash engine.",
                 kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " TALLYHASH_VERSION);
    app.footer(kFooter);
    app.get_formatter()->column_width(26);

    Options options;
    options.passes = shredding::kDefaultPasses;
    std::string algorithm;
    std::string text;
    std::string verify;
    bool list = false;
    app.add_option("-a,--algorithm", algorithm,
                   "SHA-256 (default) or any other that --list shows, in any case; also sha256, sha3_256, "
                   "blake2b, b3sum, xxh128, rmd160...")
        ->type_name("NAME");
    app.add_flag("--tag", options.tag, "print BSD lines: TAG (name) = digest");
    app.add_option("--text", text, "print the digest of STRING's UTF-8 bytes, as the window's text hashing does")
        ->type_name("STRING");
    auto* check = app.add_flag("-c,--check", options.check, "check the digests listed in SUMFILE(s)");
    app.add_flag("--quiet", options.quiet, "check: do not print OK for each file that matched");
    app.add_flag("--status", options.status, "check: print nothing, the exit status tells");
    app.add_flag("--strict", options.strict, "check: improperly formatted lines make the exit status 1");
    app.add_flag("-w,--warn", options.warn, "check: warn about improperly formatted lines");
    app.add_flag("--ignore-missing", options.ignoreMissing, "check: say nothing about listed files that do not exist");
    auto* verifyOption =
        app.add_option("--verify", verify, "compare FILE with DIGEST; exit status 0 on a match, 1 otherwise")
            ->type_name("DIGEST");
    auto* shred = app.add_flag("--shred", options.shred, "overwrite, rename and remove FILE(s)");
    auto* passes = app.add_option("--passes", options.passes, "shred: passes per file, 2 to 15 (default 3)")
                       ->check(CLI::Range(shredding::kMinPasses, shredding::kMaxPasses))
                       ->type_name("N");
    app.add_flag("-y,--yes", options.yes, "shred: do not ask (needed when standard input is not a terminal)");
    unsigned jobs = 0;
    app.add_option("-j,--jobs", jobs, "hash N files at a time (default: the number of cores)")
        ->check(CLI::Range(1u, 1024u))
        ->type_name("N");
    app.add_flag("--progress", options.progress, "show each file's progress and speed (and each shred pass's) on standard error (a terminal)");
    app.add_flag("--list", list, "list the algorithms with their digest lengths");
    app.add_option("files", options.files, "files to hash, sum files to check, the file to verify or files to shred")
        ->type_name("FILE");

    check->excludes(verifyOption)->excludes(shred);
    verifyOption->excludes(shred);
    passes->needs(shred);

    try
    {
        std::vector<std::string> arguments = console::Arguments(argc, argv);
        std::reverse(arguments.begin(), arguments.end());
        app.parse(std::move(arguments));
    }
    catch (const CLI::CallForHelp&)
    {
        Out(app.help());
        return kExitOk;
    }
    catch (const CLI::CallForVersion&)
    {
        Out(app.version() + "\n");
        return kExitOk;
    }
    catch (const CLI::ParseError& error)
    {
        return Usage(error.what());
    }

    if (list)
        return ListAlgorithms();
    if (!algorithm.empty() || app.count("--algorithm"))
    {
        options.algorithm = FindAlgorithmSpelling(algorithm);
        if (!options.algorithm)
            return Usage("unknown algorithm " + Quoted(algorithm) + " (--list shows the algorithms)");
    }
    options.jobs = jobs ? jobs : DefaultWorkers();
    options.progress = options.progress && console::IsTerminal(console::StandardStream::Error);
    if (app.count("--text"))
        options.text = text;
    if (app.count("--verify"))
        options.verifyDigest = verify;

    const bool checking = options.check || options.verifyDigest;
    if (!checking && (options.quiet || options.status || options.strict || options.warn || options.ignoreMissing))
        return Usage("--quiet, --status, --strict, --warn and --ignore-missing are meaningful only when checking");
    if (options.tag && checking)
        return Usage("--tag is meaningful only when hashing");
    if (options.text && (checking || options.shred || !options.files.empty()))
        return Usage("--text takes no FILE and goes with no other mode");
    if (options.yes && !options.shred)
        return Usage("--yes is meaningful only with --shred");
    if (options.verifyDigest && options.files.size() != 1)
        return Usage("--verify takes one DIGEST and one FILE");
    if (options.shred && options.files.empty())
        return Usage("--shred needs at least one FILE");

    int status = kExitOk;
    if (options.check)
        status = RunCheck(options);
    else if (options.verifyDigest)
        status = RunVerify(options);
    else if (options.shred)
        status = RunShred(options);
    else
        status = RunHash(options);
    if (!FlushOut())
    {
        Error("write error on standard output");
        return kExitError;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Names and texts arrive in the user's encoding; the toolkit's base is
    // started as the window starts it, without any window.
    std::setlocale(LC_ALL, "");
    console::Prepare();
    wxInitializer toolkit;
    if (!toolkit.IsOk())
    {
        Error("cannot start the toolkit's base library");
        return kExitError;
    }
#ifndef _WIN32
    // File names as the window's toolkit reads them: in the locale's encoding,
    // UTF-8 when it has none, and names that are not in it (bytes that are not
    // UTF-8) kept as they are, so that every file can be named.
    wxString encoding = wxLocale::GetSystemEncodingName().Upper();
    if (encoding.empty() || encoding == "US-ASCII" || encoding == "ANSI_X3.4-1968")
        encoding = "UTF-8";
    static wxConvBrokenFileNames fileNames(encoding);
    wxConvFileName = &fileNames;
#endif
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& error)
    {
        Error(error.what());
        return kExitError;
    }
}
