// tallyhash-cli --manifest, --audit and --folder-digest: lists of a folder's
// files that keep each file's size and time, the audit that tells an edit from
// damage, and one digest for a whole tree.
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "digest/AlgorithmNames.h"
#include "digest/FolderListing.h"
#include "digest/Manifest.h"
#include "digest/Report.h"
#include "digest/SafeSave.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>

namespace cli
{

namespace
{

namespace fs = std::filesystem;

// A manifest's folder as an absolute path, and the manifest in it.
struct Place
{
    fs::path manifest;
    fs::path folder;
};

// Made absolute first, so that a bare name has a folder too: "list.txt" given in /data becomes
// /data/list.txt, whose parent is /data and not an empty path.
Place PlaceOf(const std::string& name)
{
    std::error_code error;
    fs::path manifest = fs::absolute(console::PathFromName(name), error).lexically_normal();
    return {manifest, manifest.parent_path()};
}

// Names in a manifest are relative to its folder, while a job's name must open from the current
// directory, so the two are joined before each read.
std::string FullName(const fs::path& folder, const std::string& name)
{
    return console::NameFromPath(folder / PathOfListedName(name));
}

// A file of the tree as the reading of it goes: what was known before the
// read (its facts, a digest an interrupted run left) travels with its job.
struct Pending
{
    std::string name; // relative to the manifest's folder
    FileFacts facts;
    std::string known; // the digest carried over; empty: read now
    // When not empty, the entry stands for a folder that could not be read: nothing is hashed and
    // this text becomes the reading's problem.
    std::string folderProblem;
};

// Reads every file of the tree in order, N at a time, taking over what an
// earlier run of the same command read, and calls deliver for each with its
// reading (a folder that could not be read comes with its problem).
void ReadTree(const Options& options, const Place& place, const DigestAlgorithm& algorithm,
              const std::vector<TreeFile>& files, ManifestProgress& progress,
              const std::function<void(const Pending&, const FileReading&)>& deliver)
{
    // Touched by next alone, so it needs no lock even when next runs on a thread of its own. With
    // an empty tree the first call already returns false.
    std::size_t taken = 0;
    std::mutex mutex;
    // Jobs taken and not yet delivered, in list order. Results come back in the same order, so the
    // front always belongs to the result at hand. The mutex is needed because next may push on its
    // own thread while the delivery pops on the calling one.
    std::deque<Pending> pending;
    const JobSource next = [&](HashJob& job) {
        if (taken == files.size())
            return false;
        const TreeFile& file = files[taken++];
        Pending item;
        item.name = file.name;
        item.folderProblem = file.problem;
        job.name = FullName(place.folder, file.name);
        job.rows = {&algorithm};
        job.regularOnly = true;
        if (!file.problem.empty())
            job.skip = true;
        else if (progress.Holds(file.name))
        {
            // Only a file an earlier run read is looked at before the read.
            item.facts = FactsOfFile(console::PathFromName(job.name));
            // A digest is taken over only when Known gives one for the facts the file has now;
            // otherwise known stays empty and the file is read like the others.
            if (const std::string* known = progress.Known(file.name, item.facts))
            {
                item.known = *known;
                job.skip = true;
            }
        }
        // Pushed before next returns true, and once for each job, skipped ones included: the
        // delivery pops without looking whether the queue is empty, and one missing item would
        // pair every later result with the wrong file.
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(std::move(item));
        return true;
    };
    // Only the length is promised. quick stays false, and next may indeed go to the disk for a
    // file's facts.
    const JobList list{.count = files.size()};
    HashEach(next, options.jobs, options.progress, list, [&](std::size_t, const HashJob& job, const JobResult& result) {
        Pending item;
        {
            // Held for the pop alone, so that next is not kept waiting while a row is printed or a
            // digest recorded.
            std::lock_guard<std::mutex> lock(mutex);
            item = std::move(pending.front());
            pending.pop_front();
        }
        // One of three sources fills the reading: the folder's problem, the digest carried over
        // with the facts it was matched against, or the read just done. For the first two the job
        // was skipped, so result holds nothing of use.
        FileReading reading;
        if (!item.folderProblem.empty())
            reading.problem = item.folderProblem;
        else if (!item.known.empty())
        {
            reading.facts = item.facts;
            reading.digest = item.known;
        }
        else
        {
            // The path only serves to say why a read failed.
            const bool done = result.digests.status == FileDigestStatus::Done;
            reading = FinishFileReading(algorithm, done ? fs::path() : console::PathFromName(job.name), result.digests);
            // The system's own words, taken when the read failed.
            if (result.digests.status != FileDigestStatus::Done && !result.problem.empty() &&
                reading.problem == "could not be opened")
                reading.problem = result.problem;
            // A failed read is not recorded, so no digest is carried over for it. A digest carried
            // over does not come this way either, as the progress holds it already.
            if (reading.problem.empty())
                progress.Record(item.name, reading.facts, reading.digest);
        }
        // Called once for each file, failures included, so the caller decides what a problem
        // means.
        deliver(item, reading);
    });
}

void SayContinuing(const ManifestProgress& progress, std::size_t files)
{
    // Says nothing on a fresh start. The count is capped because the tree may have shrunk since
    // the earlier run: 12 carried over with 10 files listed now reads "10 of 10".
    if (progress.Carried())
        Error(Words(wxPLURAL("continuing: %zu of %zu file done", "continuing: %zu of %zu files done", files),
                    {std::to_string(std::min(progress.Carried(), files)), std::to_string(files)}));
}

// A row in the style of -c's: "name: STATUS", escaped names led by a backslash.
void PrintRow(const Options& options, const DigestAlgorithm& algorithm, const AuditRow& row)
{
    // The audit made the row before this call, so hiding it changes the output but not the counts
    // or the exit code.
    if (options.status || (options.quiet && row.status == AuditStatus::Ok))
        return;
    if (options.json)
    {
        // The digest now, where there is one; a folder's audit has one algorithm.
        Out(ReportJsonObject({.name = row.name,
                              .algorithm = algorithm.name,
                              .digest = row.digest,
                              .result = AuditStatusWord(row.status),
                              .reason = row.problem,
                              .from = row.from}) +
            "\n");
        return;
    }
    bool escaped = false;
    const std::string shown = CheckedName(row.name, escaped);
    std::string line = shown + ": " + AuditStatusWord(row.status);
    if (row.status == AuditStatus::Moved)
    {
        // CheckedName overwrites the flag it is given. With one flag for both, a plain old name
        // would clear what an escaped new name had set, and the line would lose its leading
        // backslash.
        bool fromEscaped = false;
        line += " from " + CheckedName(row.from, fromEscaped);
        escaped = escaped || fromEscaped;
    }
    else if (row.status == AuditStatus::Unreadable)
        line += " (" + row.problem + ")";
    else if (options.verbose && (row.status == AuditStatus::Changed || row.status == AuditStatus::Corrupt ||
                                 row.status == AuditStatus::New))
        line += " (now " + row.digest + ")";
    Out((escaped ? "\\" : "") + line + "\n");
}

// {"summary":{"OK":3,"CORRUPT":1}}: the statuses met, in the order of the
// audit's own summary line.
std::string AuditSummaryJson(const ManifestAudit& audit)
{
    // A status left out of this array would never appear in the JSON summary, so a new one has to
    // be added here as well.
    static constexpr AuditStatus kOrder[] = {AuditStatus::Ok,        AuditStatus::Corrupt, AuditStatus::Changed,
                                             AuditStatus::Moved,     AuditStatus::New,     AuditStatus::Missing,
                                             AuditStatus::Unreadable};
    std::string text = "{\"summary\":{";
    bool first = true;
    for (const AuditStatus status : kOrder)
        if (audit.Count(status))
        {
            // The comma goes before each pair but the first. Statuses with a count of zero are
            // left out, so an audit without rows gives {"summary":{}}. The words are put in
            // unescaped and must not hold quotes or backslashes.
            text += std::string(first ? "" : ",") + "\"" + AuditStatusWord(status) +
                    "\":" + std::to_string(audit.Count(status));
            first = false;
        }
    return text + "}}";
}

// An --accept NAME as the audit names it, or as a path to the file.
std::string AcceptedName(const std::string& given, const Place& place)
{
    std::error_code error;
    // Resolved against the current directory and by text alone, so links in the path are not
    // followed.
    const fs::path path = fs::absolute(console::PathFromName(given), error).lexically_normal();
    const fs::path relative = path.lexically_relative(place.folder);
    // Taken as a path only when something is there (a dangling link counts) and it lies below the
    // folder. With the folder /data, /data/sub/a.txt becomes sub/a.txt, while /other/x becomes
    // ../other/x and is turned down. What is turned down is returned as given, which lets a name
    // from the audit's own rows through from any directory.
    if (!error && fs::exists(fs::symlink_status(path, error)) && !relative.empty() && *relative.begin() != "..")
        return ListedNameOfPath(relative);
    return given;
}

} // namespace

int RunManifest(const Options& options)
{
    const Place place = PlaceOf(*options.manifest);
    // The fallback is dereferenced without a check, so "sha256" must stay a spelling the algorithm
    // table knows.
    const DigestAlgorithm& algorithm = options.algorithm ? *options.algorithm : *FindAlgorithmSpelling("sha256");
    std::vector<fs::path> folders;
    std::vector<std::string> named;
    for (const std::string& folder : options.files)
    {
        folders.push_back(console::PathFromName(folder));
        std::error_code error;
        // The progress key takes absolute, normalized names, so that "sub" and "./sub" given in
        // /data both count as /data/sub, and another spelling of the same folders does not change
        // the key.
        named.push_back(console::NameFromPath(fs::absolute(folders.back(), error).lexically_normal()));
    }
    std::vector<TreeFile> files;
    std::string problem;
    std::vector<std::string> scope;
    if (!ListTree(place.folder, folders, place.manifest, files, problem, &scope))
    {
        Error(problem);
        return kExitFailure;
    }
    ManifestProgress progress(place.manifest, ManifestProgressKey(algorithm, named));
    SayContinuing(progress, files.size());

    std::vector<ManifestEntry> entries;
    entries.reserve(files.size());
    unsigned long long unreadable = 0;
    // Runs on the calling thread, so entries and unreadable need no lock. A file or folder with a
    // problem is reported and left out, and the manifest is still written for the rest.
    ReadTree(options, place, algorithm, files, progress, [&](const Pending& item, const FileReading& reading) {
        if (!reading.problem.empty())
        {
            Error(Quoted(item.name) + ": " + EngineWords(reading.problem));
            ++unreadable;
            return;
        }
        entries.push_back({item.name, reading.digest, reading.facts, 0});
    });
    // Counted before the entries are moved into ManifestText, after which their size can no longer
    // be relied on.
    const std::size_t listed = entries.size();
    const SaveOutcome saved = SaveWhole(place.manifest, ManifestText(algorithm, std::move(entries), scope));
    if (!saved.saved)
    {
        // What was read stays beside it: the same command continues.
        progress.Flush();
        Error(Words(_("%s: cannot be written: %s"), {MessageName(*options.manifest), Words(saved.reason)}));
        return kExitFailure;
    }
    // Reached only when the manifest has been saved. Until then the progress is the only lasting
    // record of the digests read.
    progress.Finish();
    Out(Words(wxPLURAL("%s: %zu file listed (%s)\n", "%s: %zu files listed (%s)\n", listed),
              {*options.manifest, std::to_string(listed), algorithm.name}));
    // The manifest is in place at this point, yet the exit code tells a script that it does not
    // cover the whole tree.
    if (unreadable)
    {
        Error(Words(wxPLURAL("WARNING: %llu file could not be read and is not listed",
                             "WARNING: %llu files could not be read and are not listed", unreadable),
                    {std::to_string(unreadable)}));
        return kExitFailure;
    }
    return kExitOk;
}

int RunAudit(const Options& options)
{
    const Place place = PlaceOf(*options.audit);
    Manifest manifest;
    std::string problem;
    if (!ReadManifest(place.manifest, manifest, problem, options.algorithm))
    {
        Error(MessageName(*options.audit) + ": " + problem);
        return kExitFailure;
    }
    // Compared by address, so both pointers must come from the same algorithm table.
    if (options.algorithm && options.algorithm != manifest.algorithm)
    {
        Error(Words(_("%s: a manifest of %s digests, not %s"),
                    {MessageName(*options.audit), manifest.algorithm->name, options.algorithm->name}));
        return kExitFailure;
    }
    if (!options.status)
        for (const std::string& broken : manifest.problems)
            Error(MessageName(*options.audit) + ": " + broken);
    // The manifest's own size and time go into the progress key, which ties digests carried over
    // to this state of the manifest.
    const FileFacts manifestFacts = FactsOfFile(place.manifest);
    // Refers to the algorithm the manifest points to, not to the manifest, so it stays valid after
    // the move below.
    const DigestAlgorithm& algorithm = *manifest.algorithm;
    std::vector<TreeFile> files;
    if (!ListManifestTree(place.manifest, manifest, files, problem))
    {
        Error(problem);
        return kExitFailure;
    }
    ManifestProgress progress(place.manifest, AuditProgressKey(algorithm, manifestFacts));
    if (!options.status)
        SayContinuing(progress, files.size());

    // Taken before the manifest is moved into the audit; the closing warning needs it.
    const std::size_t improper = manifest.problems.size();
    ManifestAudit audit(std::move(manifest));
    // Found may give no row for a file, and then nothing is printed yet. The rows still owed come
    // from Finish, which must wait until the whole tree is read: only then is it known which
    // listed files are missing.
    ReadTree(options, place, algorithm, files, progress, [&](const Pending& item, const FileReading& reading) {
        if (!item.folderProblem.empty())
            PrintRow(options, algorithm, audit.Unreadable(item.name, reading.problem, true));
        else if (!reading.problem.empty())
            PrintRow(options, algorithm, audit.Unreadable(item.name, reading.problem));
        else if (const std::optional<AuditRow> row = audit.Found(item.name, reading.facts, reading.digest))
            PrintRow(options, algorithm, *row);
    });
    for (const AuditRow& row : audit.Finish())
        PrintRow(options, algorithm, row);
    progress.Finish();
    if (!options.status)
    {
        Out(options.json ? AuditSummaryJson(audit) + "\n" : audit.Summary() + "\n");
        if (improper)
            Error(Words(wxPLURAL("WARNING: %zu line of the manifest could not be taken",
                                 "WARNING: %zu lines of the manifest could not be taken", improper),
                        {std::to_string(improper)}));
    }
    if (!options.update)
        return audit.Failed() ? kExitFailure : kExitOk;

    // A set of names in the audit's form, so that one file given twice, as a name and as a path,
    // counts once.
    std::set<std::string> accepted;
    for (const std::string& given : options.accepted)
        accepted.insert(AcceptedName(given, place));
    const std::vector<std::string> corrupt = audit.CorruptNames();
    // Corrupt files nobody accepted. With three corrupt and one of them accepted, kept is 2, and
    // those two keep their old entries in the updated text.
    std::size_t kept = 0;
    for (const std::string& name : corrupt)
        kept += accepted.count(name) ? 0 : 1;
    const SaveOutcome saved = SaveWhole(place.manifest, audit.UpdatedText(accepted));
    if (!saved.saved)
    {
        Error(Words(_("%s: cannot be updated: %s"), {MessageName(*options.audit), Words(saved.reason)}));
        return kExitFailure;
    }
    if (!options.status)
    {
        Out(options.json ? std::string("{\"updated\":true}\n") : *options.audit + ": updated\n");
        // An accepted name that was not corrupt is only reported; it does not change the exit
        // code.
        for (const std::string& name : accepted)
            if (std::find(corrupt.begin(), corrupt.end(), name) == corrupt.end())
                Error(Words(_("--accept %s: not CORRUPT in this audit; nothing to accept"), {Quoted(name)}));
        if (kept)
            Error(Words(wxPLURAL("WARNING: %zu CORRUPT file keeps its old entry; --accept NAME takes one in",
                                 "WARNING: %zu CORRUPT files keep their old entries; --accept NAME takes one in", kept),
                        {std::to_string(kept)}));
    }
    // The condition covers both terms: either corrupt entries kept or unreadable files make the
    // run fail. Changed, new, moved and missing files do not, as the update has just been written.
    return kept || audit.Count(AuditStatus::Unreadable) ? kExitFailure : kExitOk;
}

// Goes its own way: no ReadTree, no progress and no choice of algorithm, just the bare digest on a
// line.
int RunFolderDigest(const Options& options)
{
    std::string digest, problem;
    if (!FolderDigest(console::PathFromName(*options.folderDigest), digest, problem))
    {
        Error(MessageName(*options.folderDigest) + ": " + problem);
        return kExitFailure;
    }
    Out(digest + "\n");
    return kExitOk;
}

} // namespace cli
