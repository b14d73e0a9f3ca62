// tallyhash-cli -c SUMFILE...: the files a sum file lists, checked against it.
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "digest/SumsFile.h"
#include "digest/AlgorithmNames.h"
#include "digest/Report.h"
#include "digest/SignedList.h"
#include "digest/SuppliedDigest.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <mutex>
#include <system_error>

namespace cli
{

namespace
{

// The line forms (digest length and tag) whose algorithms are kept.
constexpr std::size_t kFormsKept = 64;

struct Counts
{
    unsigned long long improper = 0, mismatched = 0, unreadable = 0, verified = 0, proper = 0;
};

TrustedKeySources TrustedKeys(const Options& options)
{
    TrustedKeySources sources;
    for (const std::string& key : options.keys)
        sources.keyFiles.push_back(console::PathFromName(key));
    return sources;
}

int CheckSumFile(const Options& options, const std::string& sumFile)
{
    // The list is read a line at a time as the checking goes: its length
    // costs no memory, and a list still being written is checked as it comes.
    // A signed list is read whole first: the lines checked are then exactly
    // the text whose signature was checked.
    std::ifstream file;
    std::istringstream signedText;
    bool distrusted = false;
    // A regular file's next line never waits long, as a pipe's may.
    JobList list;
    if (sumFile != "-")
    {
        const std::filesystem::path path = console::PathFromName(sumFile);
        std::error_code error;
        list.quick = std::filesystem::is_regular_file(path, error);
        const std::string problem = console::OpenProblem(path);
        if (!problem.empty())
        {
            Error(MessageName(sumFile) + ": " + problem);
            return kExitFailure;
        }
        SignedList signedList = ReadSignedList(path, TrustedKeys(options));
        if (!signedList.signatureFound && options.requireSignature)
        {
            Error(Words(_("%s: no good signature from a trusted key (no signature found); no file is checked"),
                        {MessageName(sumFile)}));
            return kExitFailure;
        }
        if (signedList.signatureFound)
        {
            if (!signedList.listProblem.empty())
            {
                Error(MessageName(sumFile) + ": " + signedList.listProblem);
                return kExitFailure;
            }
            // --status: nothing is said; the exit status tells a distrusted list.
            if (!options.status)
            {
                for (const std::string& note : signedList.notes)
                    Error(MessageName(sumFile) + ": " + note);
                for (const SignatureCheck& check : signedList.checks)
                    Error(MessageName(sumFile) + ": " + DescribeSignature(check));
            }
            if (options.requireSignature && !signedList.Genuine())
            {
                Error(Words(_("%s: no good signature from a trusted key; no file is checked"), {MessageName(sumFile)}));
                return kExitFailure;
            }
            distrusted = signedList.Distrusted();
            signedText.str(std::move(signedList.signedText));
        }
        else
        {
            file.open(path, std::ios::binary);
            if (!file)
            {
                Error(MessageName(sumFile) + ": " + FileProblem(sumFile, FileDigestStatus::OpenFailed));
                return kExitFailure;
            }
        }
    }
    else if (options.requireSignature)
    {
        Error(Words(_("%s: no good signature from a trusted key (a list on standard input has none); no file is "
                      "checked"),
                    {MessageName(sumFile)}));
        return kExitFailure;
    }
    SumsLineStream lines(sumFile == "-" ? std::cin : file.is_open() ? static_cast<std::istream&>(file) : signedText);

    Counts counts;
    ReportCounts reported; // --json: the summary's counts
    // The warnings about improperly formatted lines go with the next job, and
    // those after the last one come at the end: each comes out where its line is.
    std::vector<std::string> warnings;
    std::mutex mutex;
    std::deque<std::vector<std::string>> before; // the warnings before each job read and not yet delivered
    const wxString improper = options.algorithm ? _("%s: %s: improperly formatted %s checksum line")
                                                : _("%s: %s: improperly formatted checksum line");
    const std::string tag = options.algorithm ? options.algorithm->bsdTag : "";
    std::map<std::pair<std::size_t, std::string>, std::vector<const DigestAlgorithm*>> rowsOf;
    // Called for one job at a time (on the reading thread when several read),
    // and done before HashEach returns.
    const JobSource next = [&](HashJob& job) {
        SumsFileLine read;
        while (lines.Next(read))
        {
            SumLine& parsed = read.line;
            std::vector<const DigestAlgorithm*> rows;
            if (read.readable && !(sumFile == "-" && parsed.name == "-"))
            {
                // The same few forms line after line: each worked out once
                // (a few dozen at most, whatever the list holds).
                const auto known = rowsOf.find({parsed.digest.size(), parsed.tag});
                if (known != rowsOf.end())
                    rows = known->second;
                else
                {
                    rows = SumLineAlgorithms(parsed, options.algorithms);
                    if (rowsOf.size() < kFormsKept)
                        rowsOf.emplace(std::make_pair(parsed.digest.size(), parsed.tag), rows);
                }
            }
            if (rows.empty())
            {
                ++counts.improper;
                if (options.warn)
                    warnings.push_back(Words(improper, {MessageName(sumFile), std::to_string(read.number), tag}));
                continue;
            }
            ++counts.proper;
            job.name = std::move(parsed.name);
            job.rows = std::move(rows);
            // Hexadecimal digits (the reader checked them): in lower case,
            // as the digests are made.
            job.expected = std::move(parsed.digest);
            for (char& c : job.expected)
                if (c >= 'A' && c <= 'F')
                    c = char(c - 'A' + 'a');
            {
                std::lock_guard<std::mutex> lock(mutex);
                before.push_back(std::move(warnings));
            }
            warnings.clear();
            return true;
        }
        return false;
    };

    const auto warn = [](const std::vector<std::string>& before) {
        for (const std::string& warning : before)
            Error(warning);
    };
    HashEach(next, options.jobs, options.progress, list, [&](std::size_t, const HashJob& job, const JobResult& result) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            const std::vector<std::string> mine = std::move(before.front());
            before.pop_front();
            lock.unlock();
            warn(mine);
        }
        bool escaped = false;
        const std::string shown = CheckedName(job.name, escaped);
        const std::string lead = escaped ? "\\" : "";
        // --json: the row in place of the line.
        const auto json = [&](const DigestAlgorithm& row, std::string_view digest, std::string_view result,
                              std::string_view reason) {
            reported.Add(result);
            if (!options.status && !(options.quiet && result == report_result::kOk))
                Out(ReportJsonObject({.name = job.name,
                                      .algorithm = row.name,
                                      .digest = digest,
                                      .result = result,
                                      .reason = reason}) +
                    "\n");
        };
        if (result.digests.status != FileDigestStatus::Done)
        {
            std::error_code ignored;
            const bool missing = result.digests.status == FileDigestStatus::OpenFailed && job.name != "-" &&
                                 !std::filesystem::exists(
                                     std::filesystem::symlink_status(console::PathFromName(job.name), ignored));
            if (options.ignoreMissing && missing)
                return;
            Error(Quoted(job.name) + ": " + EngineWords(result.problem));
            ++counts.unreadable;
            if (options.json)
                json(*job.rows.front(), {}, missing ? report_result::kMissing : report_result::kUnreadable,
                     result.problem);
            else if (!options.status)
                Out(lead + shown + ": FAILED open or read\n");
            return;
        }
        std::size_t matched = job.rows.size();
        for (std::size_t r = 0; r < job.rows.size() && matched == job.rows.size(); ++r)
            if (DigestMatches(*job.rows[r], result.digests.digests[r], job.expected))
                matched = r;
        if (matched == job.rows.size())
        {
            ++counts.mismatched;
            if (options.json)
                json(*job.rows.front(), PeerOrderDigest(*job.rows.front(), result.digests.digests[0]).ToStdString(),
                     report_result::kFailed, {});
            else if (!options.status)
                Out(lead + shown + ": FAILED\n");
            return;
        }
        ++counts.verified;
        if (options.json)
            json(*job.rows[matched], PeerOrderDigest(*job.rows[matched], result.digests.digests[matched]).ToStdString(),
                 report_result::kOk, {});
        if (options.status || options.quiet || options.json)
            return;
        // Only a digest's length named the algorithm, and two fit it: say which.
        const std::string which = job.rows.size() > 1 ? std::string(" (") + job.rows[matched]->name + ")" : "";
        Out(lead + shown + ": OK" + which + "\n");
    });
    warn(warnings);
    if (lines.Failed())
    {
        // What was read before is checked and told; the list is not whole.
        Error(Words(_("%s: read error"), {MessageName(sumFile)}));
        return kExitFailure;
    }

    if (counts.proper == 0)
    {
        Error(Words(_("%s: no properly formatted checksum lines found"), {MessageName(sumFile)}));
        return kExitFailure;
    }
    if (options.json && !options.status)
    {
        // The lines in no form read count as the window's report counts them.
        for (unsigned long long i = 0; i < counts.improper; ++i)
            reported.Add(report_result::kImproper);
        Out(reported.JsonObject() + "\n");
    }
    if (!options.status)
    {
        const auto warning = [](const wxString& words, unsigned long long count) {
            Error(Words(words, {std::to_string(count)}));
        };
        if (counts.improper)
            warning(wxPLURAL("WARNING: %llu line is improperly formatted",
                             "WARNING: %llu lines are improperly formatted", counts.improper),
                    counts.improper);
        if (counts.unreadable)
            warning(wxPLURAL("WARNING: %llu listed file could not be read",
                             "WARNING: %llu listed files could not be read", counts.unreadable),
                    counts.unreadable);
        if (counts.mismatched)
            warning(wxPLURAL("WARNING: %llu computed checksum did NOT match",
                             "WARNING: %llu computed checksums did NOT match", counts.mismatched),
                    counts.mismatched);
        if (options.ignoreMissing && counts.verified == 0 && counts.mismatched == 0 && counts.unreadable == 0)
            Error(Words(_("%s: no file was verified"), {MessageName(sumFile)}));
    }
    // A list whose signature speaks against it cannot be trusted, whatever its
    // files say: said again after them, where a long run ends.
    if (distrusted && !options.status)
        Error(Words(_("WARNING: %s cannot be trusted: its signature speaks against it"), {MessageName(sumFile)}));
    if (distrusted || counts.unreadable || counts.mismatched || (options.strict && counts.improper) ||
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
