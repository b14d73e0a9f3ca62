// tallyhash-cli -c SUMFILE...: the files a sum file lists, checked against it.
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "digest/SumsFile.h"
#include "cli/Tags.h"
#include "digest/AlgorithmNames.h"
#include "digest/SuppliedDigest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace cli
{

namespace
{

struct Counts
{
    unsigned long long improper = 0, mismatched = 0, unreadable = 0, verified = 0, proper = 0;
};

// The sum file's content; false with the reason when it cannot be read.
bool ReadAll(const std::string& name, std::string& content, std::string& problem)
{
    if (name == "-")
    {
        content.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        problem = "read error";
        return !std::cin.bad();
    }
    const std::filesystem::path path = console::PathFromName(name);
    problem = console::OpenProblem(path);
    if (!problem.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        problem = FileProblem(name, FileDigestStatus::OpenFailed);
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    problem = "read error";
    return !in.bad();
}

std::string Plural(unsigned long long count, const char* one, const char* many)
{
    return "WARNING: " + std::to_string(count) + " " + (count == 1 ? one : many);
}

int CheckSumFile(const Options& options, const std::string& sumFile)
{
    std::string content, problem;
    if (!ReadAll(sumFile, content, problem))
    {
        Error(MessageName(sumFile) + ": " + problem);
        return kExitFailure;
    }
    Counts counts;
    std::vector<HashJob> jobs;
    // The warnings about improperly formatted lines before each job, and after
    // the last one: they come out where their line is.
    std::vector<std::vector<std::string>> warnings(1);
    const std::string improper = options.algorithm
                                     ? ": improperly formatted " + TagOf(*options.algorithm) + " checksum line"
                                     : ": improperly formatted checksum line";
    for (SumsFileLine& read : ReadSumsText(std::move(content)))
    {
        SumLine& parsed = read.line;
        std::vector<const DigestAlgorithm*> rows;
        if (read.readable && !(sumFile == "-" && parsed.name == "-"))
            rows = SumLineAlgorithms(parsed, options.algorithms);
        if (rows.empty())
        {
            ++counts.improper;
            if (options.warn)
                warnings.back().push_back(MessageName(sumFile) + ": " + std::to_string(read.number) + improper);
            continue;
        }
        ++counts.proper;
        jobs.push_back({parsed.name, std::move(rows), NormalizedSuppliedDigest(wxString(parsed.digest)).ToStdString()});
        warnings.emplace_back();
    }

    const auto warn = [&](std::size_t before) {
        for (const std::string& warning : warnings[before])
            Error(warning);
    };
    HashAll(jobs, options.jobs, options.progress, [&](std::size_t i, const HashJob& job, const JobResult& result) {
        warn(i);
        bool escaped = false;
        const std::string shown = CheckedName(job.name, escaped);
        const std::string lead = escaped ? "\\" : "";
        if (result.digests.status != FileDigestStatus::Done)
        {
            std::error_code ignored;
            if (options.ignoreMissing && result.digests.status == FileDigestStatus::OpenFailed && job.name != "-" &&
                !std::filesystem::exists(std::filesystem::symlink_status(console::PathFromName(job.name), ignored)))
                return;
            Error(Quoted(job.name) + ": " + result.problem);
            ++counts.unreadable;
            if (!options.status)
                Out(lead + shown + ": FAILED open or read\n");
            return;
        }
        std::size_t matched = job.rows.size();
        for (std::size_t r = 0; r < job.rows.size() && matched == job.rows.size(); ++r)
            if (SuppliedDigestMatches(wxString(LineDigest(*job.rows[r], result.digests.digests[r])), job.expected))
                matched = r;
        if (matched == job.rows.size())
        {
            ++counts.mismatched;
            if (!options.status)
                Out(lead + shown + ": FAILED\n");
            return;
        }
        ++counts.verified;
        if (options.status || options.quiet)
            return;
        // Only a digest's length named the algorithm, and two fit it: say which.
        const std::string which = job.rows.size() > 1 ? std::string(" (") + job.rows[matched]->name + ")" : "";
        Out(lead + shown + ": OK" + which + "\n");
    });
    warn(jobs.size());

    if (counts.proper == 0)
    {
        Error(MessageName(sumFile) + ": no properly formatted checksum lines found");
        return kExitFailure;
    }
    if (!options.status)
    {
        if (counts.improper)
            Error(Plural(counts.improper, "line is improperly formatted", "lines are improperly formatted"));
        if (counts.unreadable)
            Error(Plural(counts.unreadable, "listed file could not be read", "listed files could not be read"));
        if (counts.mismatched)
            Error(Plural(counts.mismatched, "computed checksum did NOT match", "computed checksums did NOT match"));
        if (options.ignoreMissing && counts.verified == 0 && counts.mismatched == 0 && counts.unreadable == 0)
            Error(MessageName(sumFile) + ": no file was verified");
    }
    if (counts.unreadable || counts.mismatched || (options.strict && counts.improper) ||
        (options.ignoreMissing && counts.verified == 0))
        return kExitFailure;
    return kExitOk;
}

} // namespace

int RunCheck(const Options& options)
{
    int status = kExitOk;
    for (const std::string& sumFile : options.files.empty() ? std::vector<std::string>{"-"} : options.files)
        status = std::max(status, CheckSumFile(options, sumFile));
    return status;
}

} // namespace cli
