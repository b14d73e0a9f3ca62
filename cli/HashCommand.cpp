// tallyhash-cli [-a ALGORITHM] [--tag] [-b|-t] [-z] [FILE|-]..., -s STRING and
// --list.
#include "cli/Cli.h"
#include "digest/FolderListing.h"
#include "digest/SuppliedDigest.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "digest/Hasher.h"
#include "digest/Report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace cli
{

namespace
{

int HashString(const DigestAlgorithm& row, const std::string& text, char end)
{
    // The window's text path: UTF-8 up to the first NUL (an argument has none).
    const wxString wide = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 gives an empty string for malformed input, so empty from non-empty means bad UTF-8.
    // A text that was empty to begin with passes and is hashed.
    if (wide.empty() && !text.empty())
    {
        Error(Words(_("--string: the text is not UTF-8")));
        return kExitFailure;
    }
    Hasher hasher;
    Out(PeerOrderDigest(row, hasher.Hash(row, wide, false)).ToStdString() + end);
    return kExitOk;
}

} // namespace

// With --tag the line reads "TAG (a.txt) = DIGEST", otherwise "DIGEST  a.txt", or "DIGEST *a.txt"
// with -b; a tagged line never carries the marker. A backslash in front tells the reader that the
// name was escaped and must be turned back. Under -z escaped stays false, so no backslash appears.
std::string HashLine(const DigestAlgorithm& row, const std::string& digest, const std::string& name,
                     const Options& options)
{
    bool escaped = false;
    const std::string shown = options.zero ? name : EscapedName(name, escaped);
    std::string line = escaped ? "\\" : "";
    if (options.tag)
        line += std::string(row.bsdTag) + " (" + shown + ") = " + digest;
    else
        line += digest + (options.binary ? " *" : "  ") + shown;
    // Appended as a single char, so the NUL becomes part of the string and counts in its length.
    line += options.zero ? '\0' : '\n';
    return line;
}

// Builds one job per file and lets HashAll deliver the results to the callback below, which prints
// them. A file or folder that fails sets the exit status to failure, but the remaining ones are
// still hashed.
int RunHash(const Options& options)
{
    const std::vector<const DigestAlgorithm*> rows = options.algorithms.empty()
                                                         ? std::vector<const DigestAlgorithm*>{FindAlgorithm("SHA-256")}
                                                         : options.algorithms;
    const DigestAlgorithm& row = *rows.front();
    // Several digests of a file: only the tag tells them apart.
    Options lines = options;
    lines.tag = options.tag || rows.size() > 1;
    // Tests whether -s was given, not whether its text is empty: an empty text is hashed too.
    if (options.string)
        return HashString(row, *options.string, options.zero ? '\0' : '\n');

    const std::vector<std::string> names = options.files.empty() ? std::vector<std::string>{"-"} : options.files;
    std::vector<HashJob> jobs;
    // Folders that could not be read, before the job they come before: they
    // are named in their place among the lines.
    std::vector<std::vector<ListedFile>> problems(1);
    for (ListedFile& walked : options.recursive ? ListFiles(names, options.follow) : std::vector<ListedFile>{})
    {
        if (!walked.problem.empty())
        {
            problems.back().push_back(std::move(walked));
            continue;
        }
        jobs.push_back({std::move(walked.name), rows, {}});
        // Keeps problems one longer than jobs: slot i holds what comes before job i, the last slot
        // what follows them all. File A, unreadable folder P, file B give the slots {}, {P}, {}.
        // Every new job must open a slot, or report would index past the end.
        problems.emplace_back();
    }
    if (!options.recursive)
        for (const std::string& name : names)
        {
            jobs.push_back({name, rows, {}});
            problems.emplace_back();
        }

    int status = kExitOk;
    const auto report = [&](std::size_t before) {
        for (const ListedFile& problem : problems[before])
        {
            Error(Quoted(problem.name) + ": " + EngineWords(problem.problem));
            status = kExitFailure;
            if (options.json)
                Out(ReportJsonObject(
                        {.name = problem.name, .result = report_result::kUnreadable, .reason = problem.problem}) +
                    "\n");
        }
    };
    // Names alone (no standard input to wait for): lines may go out in batches.
    std::optional<OutputBatch> batch;
    if (std::none_of(jobs.begin(), jobs.end(), [](const HashJob& job) { return job.name == "-"; }))
        batch.emplace();
    // The callback changes status and prints without a lock, and report(i) puts folder problems in
    // their place, so it counts on deliveries coming one at a time and in the order of jobs.
    HashAll(jobs, options.jobs, options.progress, [&](std::size_t i, const HashJob& job, const JobResult& result) {
        report(i);
        if (result.digests.status != FileDigestStatus::Done)
        {
            Error(Quoted(job.name) + ": " + EngineWords(result.problem));
            status = kExitFailure;
            // Two algorithms on an unreadable file give one message but two JSON objects, so each
            // pair of file and algorithm has its result.
            if (options.json)
                for (const DigestAlgorithm* row : rows)
                    Out(ReportJsonObject({.name = job.name,
                                          .algorithm = row->name,
                                          .result = report_result::kUnreadable,
                                          .reason = result.problem}) +
                        "\n");
            // After a failure digests may be empty, so the loop below, which takes one per row,
            // must not run.
            return;
        }
        std::string text;
        for (std::size_t r = 0; r < rows.size(); ++r)
        {
            // Digest r belongs to row r: both follow the order of the job's rows.
            const std::string digest = PeerOrderDigest(*rows[r], result.digests.digests[r]).ToStdString();
            // HashLine gets lines, not options, for the tag forced on when there are several
            // algorithms.
            text += options.json ? ReportJsonObject({.name = job.name,
                                                     .algorithm = rows[r]->name,
                                                     .digest = digest,
                                                     .result = report_result::kOk}) +
                                       "\n"
                                 : HashLine(*rows[r], digest, job.name, lines);
        }
        // The file's lines together, in one write.
        Out(text);
    });
    // The slot after the last job; when no file was found it is slot 0, and this call alone
    // reports the problems.
    report(jobs.size());
    return status;
}

int RunList()
{
    Out("Algorithm    Bits  Digits  Tag\n");
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        char line[80];
        // digestSize is in bytes: 32 gives 256 bits and 64 hex digits. The widths line up with the
        // heading above, so change both together.
        std::snprintf(line, sizeof line, "%-11s %5u %7u  %s\n", row.name, 8 * row.digestSize, 2 * row.digestSize,
                      row.bsdTag);
        Out(line);
    }
    return kExitOk;
}

} // namespace cli
