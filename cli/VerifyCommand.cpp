// tallyhash-cli --verify DIGEST FILE: one file against one digest, compared as
// the window's Verify mode compares (trimmed, any case).
#include "cli/Cli.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "digest/AlgorithmNames.h"
#include "digest/Report.h"
#include "digest/SuppliedDigest.h"

namespace cli
{

namespace
{

// Why no algorithm can be told from the digest (trimmed, in lower case).
std::string VerifyDigestProblem(const std::string& digest)
{
    if (digest.empty())
        return Words(_("--verify: the digest is empty"));
    const std::size_t odd = digest.find_first_not_of("0123456789abcdef");
    if (odd != std::string::npos)
    {
        const char c = digest[odd];
        if (c == ' ' || c == '\t')
            return Words(_("--verify: the digest has a blank inside it, at character %zu"), {std::to_string(odd + 1)});
        return Words(_("--verify: the digest holds %s at character %zu, which is not a hexadecimal digit"),
                     {Quoted(std::string(1, c)), std::to_string(odd + 1)});
    }
    const std::size_t n = digest.size();
    return Words(wxPLURAL("no algorithm has a digest of %zu digit; name it with -a (--list shows the algorithms)",
                          "no algorithm has a digest of %zu digits; name it with -a (--list shows the algorithms)", n),
                 {std::to_string(n)});
}

} // namespace

int RunVerify(const Options& options)
{
    const std::string& supplied = *options.verifyDigest;
    const std::string& name = options.files.front();
    const wxString normalized = NormalizedSuppliedDigest(wxString::FromUTF8(supplied.data(), supplied.size()));

    HashJob job{name, {}, normalized.ToStdString()};
    job.rows = AlgorithmsOfTextLength(normalized.length());
    if (!options.algorithms.empty())
    {
        // -a names the candidates, whatever the digest's length.
        job.rows = options.algorithms;
        if (options.algorithms.size() > 1)
            std::erase_if(job.rows, [&](const DigestAlgorithm* row) {
                return 2 * std::size_t(row->digestSize) != normalized.length();
            });
    }
    // No file is read for a digest that nothing could match.
    if (job.rows.empty() || job.expected.empty() ||
        job.expected.find_first_not_of("0123456789abcdef") != std::string::npos)
    {
        Error(VerifyDigestProblem(normalized.ToStdString()));
        return kExitFailure;
    }

    int status = kExitOk;
    // --json: the row in place of the line, the algorithm the one that matched
    // (or, on a mismatch, the first one tried).
    const auto json = [&](const DigestAlgorithm& row, const std::string& digest, std::string_view result,
                          const std::string& reason) {
        if (!options.status && !(options.quiet && result == report_result::kOk))
            Out(ReportJsonObject(
                    {.name = name, .algorithm = row.name, .digest = digest, .result = result, .reason = reason}) +
                "\n");
    };
    HashAll({job}, 1, options.progress, [&](std::size_t, const HashJob& hashed, const JobResult& result) {
        if (result.digests.status != FileDigestStatus::Done)
        {
            Error(Quoted(name) + ": " + EngineWords(result.problem));
            status = kExitFailure;
            if (options.json)
                json(*hashed.rows.front(), {}, report_result::kUnreadable, result.problem);
            return;
        }
        bool escaped = false;
        const std::string shown = CheckedName(name, escaped);
        const std::string lead = escaped ? "\\" : "";
        for (std::size_t r = 0; r < hashed.rows.size(); ++r)
        {
            if (!SuppliedDigestMatches(PeerOrderDigest(*hashed.rows[r], result.digests.digests[r]), normalized))
                continue;
            if (options.json)
                json(*hashed.rows[r], PeerOrderDigest(*hashed.rows[r], result.digests.digests[r]).ToStdString(),
                     report_result::kOk, {});
            else if (!options.quiet && !options.status)
            {
                const std::string which = hashed.rows.size() > 1 ? std::string(" (") + hashed.rows[r]->name + ")" : "";
                Out(lead + shown + ": OK" + which + "\n");
            }
            return;
        }
        status = kExitFailure;
        if (options.json)
            json(*hashed.rows.front(), PeerOrderDigest(*hashed.rows.front(), result.digests.digests[0]).ToStdString(),
                 report_result::kFailed, {});
        else if (!options.status)
            Out(lead + shown + ": FAILED\n");
    });
    return status;
}

} // namespace cli
