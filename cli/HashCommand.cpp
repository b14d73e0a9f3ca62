// tallyhash-cli [-a ALGORITHM] [--tag] [FILE|-]... and --text STRING.
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Tags.h"
#include "digest/Hasher.h"

namespace cli
{

namespace
{

int HashText(const DigestAlgorithm& row, const std::string& text)
{
    // The window's text path: UTF-8 up to the first NUL (an argument has none).
    const wxString wide = wxString::FromUTF8(text.data(), text.size());
    if (wide.empty() && !text.empty())
    {
        Error("--text: the text is not UTF-8");
        return kExitError;
    }
    Hasher hasher;
    Out(LineDigest(row, hasher.Hash(row, wide, false)) + "\n");
    return kExitOk;
}

} // namespace

int RunHash(const Options& options)
{
    const DigestAlgorithm& row = options.algorithm ? *options.algorithm : *FindAlgorithm("SHA-256");
    if (options.text)
        return HashText(row, *options.text);

    std::vector<HashJob> jobs;
    for (const std::string& name : options.files.empty() ? std::vector<std::string>{"-"} : options.files)
        jobs.push_back({name, {&row}});

    int status = kExitOk;
    HashAll(jobs, options.jobs, options.progress, [&](std::size_t, const HashJob& job, const FileDigests& result) {
        if (result.status != FileDigestStatus::Done)
        {
            Error(Quoted(job.name) + ": " + FileProblem(job.name, result.status));
            status = kExitError;
            return;
        }
        bool escaped = false;
        const std::string name = EscapedName(job.name, escaped);
        const std::string digest = LineDigest(row, result.digests.front());
        std::string line = escaped ? "\\" : "";
        if (options.tag)
            line += TagOf(row) + " (" + name + ") = " + digest + "\n";
        else
            line += digest + "  " + name + "\n";
        Out(line);
    });
    return status;
}

} // namespace cli
