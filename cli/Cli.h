// The command line's options and its four commands, one file each.
#pragma once

#include "digest/Algorithms.h"

#include <optional>
#include <string>
#include <vector>

namespace cli
{

// 0 all good, 1 a mismatch (or a file not shredded), 2 an error: what scripts
// test, as with the usual *sum tools.
enum ExitStatus
{
    kExitOk = 0,
    kExitMismatch = 1,
    kExitError = 2
};

struct Options
{
    const DigestAlgorithm* algorithm = nullptr; // -a; none: SHA-256 to hash, else the line or digest tells
    std::vector<std::string> files;             // names as given: bytes on POSIX, UTF-8 on Windows
    bool tag = false;
    std::optional<std::string> text;
    bool check = false;
    bool quiet = false;
    bool status = false;
    bool strict = false;
    bool warn = false;
    bool ignoreMissing = false;
    std::optional<std::string> verifyDigest;
    bool shred = false;
    int passes = 3;
    bool yes = false;
    unsigned jobs = 1;
    bool progress = false;
};

int RunHash(const Options& options);
int RunCheck(const Options& options);
int RunVerify(const Options& options);
int RunShred(const Options& options);

} // namespace cli
