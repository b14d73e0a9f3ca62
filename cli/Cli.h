// The command line's options, the rules that read them from the arguments, and
// its four commands, one file each.
#pragma once

#include "digest/Algorithms.h"

#include <optional>
#include <string>
#include <vector>

namespace cli
{

// As the usual *sum tools: 0 all good, 1 anything else (a mismatch, a file
// that could not be read or shredded, an improperly formatted line under
// --strict, bad usage).
enum ExitStatus
{
    kExitOk = 0,
    kExitFailure = 1
};

struct Options
{
    // -a: one or several (-a sha256,md5); none: SHA-256 to hash, else the line
    // or the digest tells.
    std::vector<const DigestAlgorithm*> algorithms;
    // The one algorithm -a named, nullptr when none or several.
    const DigestAlgorithm* algorithm = nullptr;
    std::vector<std::string> files; // names as given: bytes on POSIX, UTF-8 on Windows
    bool tag = false;
    bool binary = false;               // -b: the binary marker '*' before each name
    bool zero = false;                 // -z: lines end with NUL, names are not escaped
    std::optional<std::string> string; // -s: hash this text instead of files
    bool recursive = false;            // -r: the files under folders
    bool follow = false;               // --follow: -r goes through symbolic links
    bool check = false;
    // --quiet, --status and --warn: at most one is set, the last one given.
    bool quiet = false;
    bool status = false;
    bool warn = false;
    bool strict = false;
    bool ignoreMissing = false;
    bool requireSignature = false; // --signed: only a list a trusted key signed is checked
    std::vector<std::string> keys; // --key FILE: trusted public keys, as given
    std::optional<std::string> verifyDigest;
    bool shred = false;
    int passes = 3;
    bool yes = false;
    std::optional<std::string> record;       // --record FILE: one line of JSON per shredded file, appended
    std::optional<std::string> manifest;     // --manifest FILE: write a manifest of the folders (FILES)
    std::optional<std::string> audit;        // --audit FILE: audit the manifest's folder against it
    bool update = false;                     // --update: with --audit, rewrite the manifest as the disk is now
    std::vector<std::string> accepted;       // --accept NAME: with --update, take in a CORRUPT file's new content
    bool verbose = false;                    // -v: with --audit, the new digest of a CHANGED file
    std::optional<std::string> folderDigest; // --folder-digest FOLDER
    unsigned jobs = 0;                       // 0: not given
    bool progress = false;
    bool list = false;
    bool json = false; // --json: one JSON object per line (ReportJsonObject) instead of the result lines
};

// What the arguments ask for: a command to run with the options, or a text to
// print (help, version) and leave with 0, or a usage error to report with 1.
struct ParsedArguments
{
    enum class Action
    {
        Run,
        Print,
        Usage
    };
    Action action = Action::Run;
    std::string text; // Print: the text; Usage: the message
};

// Reads the arguments after the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments, Options& options);

// One result line of the hash command for a digest text and a name (bytes as
// they are), with its line end, as the options ask: tagged, with the binary
// marker, NUL-ended, the name escaped unless NUL-ended.
std::string HashLine(const DigestAlgorithm& row, const std::string& digest, const std::string& name,
                     const Options& options);

int RunHash(const Options& options);
int RunCheck(const Options& options);
int RunVerify(const Options& options);
int RunShred(const Options& options);
int RunList();
int RunManifest(const Options& options);
int RunAudit(const Options& options);
int RunFolderDigest(const Options& options);

} // namespace cli
