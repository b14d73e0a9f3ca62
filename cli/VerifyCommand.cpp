// tallyhash-cli --verify DIGEST FILE: one file against one digest, compared as
// the window's Verify mode compares (trimmed, any case).
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Tags.h"
#include "digest/AlgorithmNames.h"
#include "digest/SuppliedDigest.h"

namespace cli
{

int RunVerify(const Options& options)
{
    const std::string& supplied = *options.verifyDigest;
    const std::string& name = options.files.front();
    const wxString normalized = NormalizedSuppliedDigest(wxString::FromUTF8(supplied.data(), supplied.size()));

    HashJob job{name, {}};
    if (options.algorithm)
        job.rows = {options.algorithm};
    else
        job.rows = AlgorithmsOfTextLength(normalized.length());
    if (job.rows.empty())
    {
        Error("cannot tell the algorithm of a digest of " + std::to_string(normalized.length()) +
              " characters; name it with -a (--list shows the algorithms)");
        return kExitError;
    }

    int status = kExitOk;
    HashAll({job}, 1, options.progress, [&](std::size_t, const HashJob& hashed, const FileDigests& result) {
        if (result.status != FileDigestStatus::Done)
        {
            Error(Quoted(name) + ": " + FileProblem(name, result.status));
            status = kExitError;
            return;
        }
        bool escaped = false;
        const std::string shown = CheckedName(name, escaped);
        const std::string lead = escaped ? "\\" : "";
        for (std::size_t r = 0; r < hashed.rows.size(); ++r)
        {
            if (!SuppliedDigestMatches(wxString(LineDigest(*hashed.rows[r], result.digests[r])), normalized))
                continue;
            if (!options.quiet && !options.status)
            {
                const std::string which = hashed.rows.size() > 1 ? std::string(" (") + hashed.rows[r]->name + ")" : "";
                Out(lead + shown + ": OK" + which + "\n");
            }
            return;
        }
        status = kExitMismatch;
        if (!options.status)
            Out(lead + shown + ": FAILED\n");
    });
    return status;
}

} // namespace cli
