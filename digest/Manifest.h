// Manifests: a sums list of every file under a folder that also keeps each
// file's size and modification time, so that an audit can tell an edit (the
// time or size moved with the content) from damage nobody wrote (same size,
// same time, other content).
//
// The file stays a plain sums file: the facts sit in comment lines, which
// the usual tools skip, so "sha256sum -c --strict MANIFEST" run in its folder
// reads it as it reads any list:
//
//   # Tallyhash manifest, version 1: SHA-256
//   # Each file's line follows "#= SIZE MODIFIED" (bytes; nanoseconds since 1970-01-01 UTC).
//   #= 5 1734530000123456789
//   2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824  photos/a.txt
//
// The engine decides everything here (what a file's status is, what an update
// keeps, what a resumed run may take over); front ends read the files with
// their own runners and word the results.
#pragma once

#include "digest/Algorithms.h"
#include "digest/FileDigest.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform
{
class NewFile;
}

// The facts of a regular file, links not followed; unknown for anything else.
FileFacts FactsOfFile(const std::filesystem::path& path);

struct ManifestEntry
{
    std::string name;   // relative to the manifest's folder, '/' between folders; bytes as listed
    std::string digest; // lower-case hexadecimal, in the order the usual tools print it
    FileFacts facts;
    unsigned long long line = 0; // where it was read (its digest line), 0 for a new entry
};

struct Manifest
{
    const DigestAlgorithm* algorithm = nullptr;
    std::vector<ManifestEntry> entries; // one per name, in the file's order
    // The folders it covers, relative to its folder ('/' between folders);
    // none: the whole of its folder.
    std::vector<std::string> folders;
    // Lines that could not be taken, each "line N: why"; the rest is whole.
    std::vector<std::string> problems;
};

// The names the manifest's own bookkeeping uses beside it: never listed in it.
std::filesystem::path ManifestStatePath(const std::filesystem::path& manifest);

// Reads a manifest. False with the system's reason when it cannot be read at
// all; broken lines, facts without a digest line and names listed twice (the
// first is kept) go to problems. A sums file without the header is taken with
// the algorithm its digests' length makes likeliest (or fallback when given).
bool ReadManifest(const std::filesystem::path& path, Manifest& manifest, std::string& problem,
                  const DigestAlgorithm* fallback = nullptr);
// The same for a manifest's text.
bool ReadManifestText(std::string_view content, Manifest& manifest, std::string& problem,
                      const DigestAlgorithm* fallback = nullptr);

// The manifest's text for entries, sorted by name (bytewise), covering the
// folders named (none: the whole of its folder).
std::string ManifestText(const DigestAlgorithm& algorithm, std::vector<ManifestEntry> entries,
                         const std::vector<std::string>& folders = {});

// Every regular file under the folders (links left out), as names relative to
// base, sorted bytewise; the manifest at skip, its state file and saves in
// progress beside it are left out. A folder that cannot be read comes with its
// reason (name: the folder's). False with why when a folder is not under base.
struct TreeFile
{
    std::string name;
    std::string problem; // a folder that could not be read
};
// scope, when given, receives the folders as a manifest names them (none
// when one of them is base itself).
bool ListTree(const std::filesystem::path& base, const std::vector<std::filesystem::path>& folders,
              const std::filesystem::path& skip, std::vector<TreeFile>& files, std::string& problem,
              std::vector<std::string>* scope = nullptr);
// The files a manifest at path covers now: the folders it names that are
// still there (the files of one that is gone are missing), or its whole
// folder.
bool ListManifestTree(const std::filesystem::path& path, const Manifest& manifest, std::vector<TreeFile>& files,
                      std::string& problem);

// One file read for a manifest: its facts while it was read, its digest, and
// why not when it could not be read (a file changed while it was read is not
// taken). Runs on any thread.
struct FileReading
{
    FileFacts facts;
    std::string digest; // as ManifestEntry keeps it; empty when not read
    std::string problem;
    bool stopped = false;
};
FileReading ReadFileForManifest(const DigestAlgorithm& algorithm, const std::filesystem::path& path,
                                ProgressObserver* observer = nullptr);
// The verdict on a file read with HashRegularFileRows: for runners that read
// the files themselves (the command line's).
FileReading FinishFileReading(const DigestAlgorithm& algorithm, const std::filesystem::path& path,
                              const FileDigests& read);

enum class AuditStatus : std::uint8_t
{
    Ok,
    Changed, // size or time differs: somebody wrote it
    Corrupt, // same size and time, other content: nobody wrote it
    Moved,   // an unlisted name with the content of a listed name that is gone
    New,
    Missing,
    Unreadable
};
constexpr std::size_t kAuditStatuses = 7;

// "OK", "CHANGED", ...: the word of the command line, the window and reports.
const char* AuditStatusWord(AuditStatus status);

struct AuditRow
{
    std::string name;
    AuditStatus status = AuditStatus::Ok;
    std::string digest; // now (empty for MISSING and UNREADABLE)
    std::string from;   // MOVED: the listed name it came from
    std::string problem;
};

// An audit of a manifest's folder: fed each file found as it is read, it
// gives the rows of those the manifest lists at once and, at the end, those
// it does not (MOVED or NEW) and those that are gone (MISSING).
class ManifestAudit
{
public:
    explicit ManifestAudit(Manifest manifest);
    // Its index looks into its own entries: moved, never copied.
    ManifestAudit(const ManifestAudit&) = delete;
    ManifestAudit& operator=(const ManifestAudit&) = delete;
    ManifestAudit(ManifestAudit&&) = default;
    ManifestAudit& operator=(ManifestAudit&&) = default;

    // A file found and read; its row, or none while it is not listed (its row
    // comes from Finish).
    std::optional<AuditRow> Found(const std::string& name, const FileFacts& facts, const std::string& digest);
    // A file or folder found that could not be read. A folder's problem also
    // stands for every listed file beneath it.
    AuditRow Unreadable(const std::string& name, const std::string& problem, bool folder = false);
    // The rows of unlisted files (in the order found) and then the missing
    // ones (in the manifest's order). Called once, after every file.
    std::vector<AuditRow> Finish();

    std::size_t Count(AuditStatus status) const { return m_counts[static_cast<std::size_t>(status)]; }
    // The order a summary names the statuses in: the worst first
    // (unreadable after missing), OK last and always.
    static constexpr AuditStatus kSummaryOrder[] = {AuditStatus::Corrupt, AuditStatus::Missing, AuditStatus::Unreadable,
                                                    AuditStatus::Changed, AuditStatus::Moved,   AuditStatus::New,
                                                    AuditStatus::Ok};
    // "3 CORRUPT, 2 MISSING, 3 CHANGED, 2 MOVED, 2 NEW, 1998 OK": the statuses
    // met, the worst first (unreadable after missing), OK last and always.
    std::string Summary() const;
    // Whether the audit calls for the user: something CORRUPT or unreadable.
    bool Failed() const { return Count(AuditStatus::Corrupt) || Count(AuditStatus::Unreadable); }

    // The manifest as the disk is now: edits, moves, new files taken in and
    // missing ones dropped; a CORRUPT file keeps its old entry unless its name
    // is accepted, and an unreadable one keeps its old entry. After Finish.
    std::vector<ManifestEntry> Updated(const std::set<std::string>& accepted) const;
    // The text of the manifest Updated gives, over the same folders.
    std::string UpdatedText(const std::set<std::string>& accepted) const;
    // The names found CORRUPT, in the order found.
    std::vector<std::string> CorruptNames() const;
    const DigestAlgorithm& Algorithm() const { return *m_manifest.algorithm; }
    const Manifest& Listed() const { return m_manifest; }

private:
    AuditRow Count(AuditRow row);

    Manifest m_manifest;
    std::unordered_map<std::string_view, std::size_t> m_byName; // entry index by name (views of the entries')
    std::vector<bool> m_seen; // per entry: found on disk (or under an unreadable folder)
    struct Now
    {
        std::string name;
        FileFacts facts;
        std::string digest;
        AuditStatus status;
        std::size_t entry; // the listed entry, or SIZE_MAX
    };
    std::vector<Now> m_now;              // every file found and read, in order
    std::vector<std::size_t> m_unlisted; // indexes into m_now
    std::vector<std::string> m_unreadableFolders;
    std::size_t m_counts[kAuditStatuses] = {};
};

// What a run that makes or audits a manifest keeps beside it while it reads,
// so that the same run started again after an interruption (Ctrl-C, Stop, a
// killed process, a power cut) takes over every file read since, unless its
// size or time changed, and reads only the rest. Removed when the run ends.
//
// Known and Holds may be called from any thread while one thread at a time
// records: what an earlier run left is read once, when the state is opened.
class ManifestProgress
{
public:
    // key: what the run is (its kind, algorithm and what it reads); a state
    // file of another run is not taken over.
    ManifestProgress(const std::filesystem::path& manifest, std::string key);
    ~ManifestProgress();
    ManifestProgress(const ManifestProgress&) = delete;
    ManifestProgress& operator=(const ManifestProgress&) = delete;

    // How many files an earlier run had read.
    std::size_t Carried() const { return m_known.size(); }
    // Whether an earlier run read a file of that name (its facts decide
    // whether its digest still holds).
    bool Holds(const std::string& name) const { return m_known.count(name) != 0; }
    // The digest an earlier run read for a file with these facts, or null.
    const std::string* Known(const std::string& name, const FileFacts& facts) const;
    // A file read now; kept on disk in batches, at least once a second.
    void Record(const std::string& name, const FileFacts& facts, const std::string& digest);
    // Writes out what is recorded (also done every so often by Record).
    void Flush();
    // The run is over: the state goes.
    void Finish();
    // Why the state could not be kept (a read-only folder...); empty when kept.
    const std::string& Problem() const { return m_problem; }

private:
    std::filesystem::path m_path;
    std::string m_key;
    std::map<std::string, std::pair<FileFacts, std::string>> m_known;
    std::unique_ptr<platform::NewFile> m_out;
    std::string m_pending;
    std::size_t m_pendingCount = 0;
    std::chrono::steady_clock::time_point m_lastWrite;
    std::string m_problem;
    bool m_finished = false;
};

// The keys of the runs whose state is kept: an audit of a manifest as it is
// now (a changed manifest starts over), and the making of one of the folders
// named (absolute, as the command line shows them; none: its own folder).
// The window and the command line continue each other's runs.
std::string AuditProgressKey(const DigestAlgorithm& algorithm, const FileFacts& manifest);
std::string ManifestProgressKey(const DigestAlgorithm& algorithm, const std::vector<std::string>& folders);

// The digest of a whole folder as the published "h1:" definition gives it:
// "h1:" and the base64 of the SHA-256 of the lines "SHA256HEX  name\n" of
// every file, names relative to the folder with '/', sorted bytewise. False
// with why: a folder or file that could not be read, a name with a line feed.
bool FolderDigest(const std::filesystem::path& folder, std::string& digest, std::string& problem,
                  ProgressObserver* observer = nullptr);
