/*
 * Reads and writes a text list of files with one digest each, lists the folder tree it covers, and
 * sorts what is found there into audit statuses. Text becomes entries in ReadManifestText and goes
 * back through ManifestText; ListTree gives the names, FinishFileReading turns a read into a
 * digest or a problem, and ManifestAudit matches these against the entries. Finish must follow the
 * last Found and Unreadable, because only then is it known which names are gone. ManifestProgress
 * keeps digests already computed in a state file beside the manifest, for a later run with the
 * same key. FolderDigest puts the same listing and reading to use for one digest over a whole
 * folder.
 */
#include "digest/Manifest.h"

#include "digest/AlgorithmNames.h"
#include "digest/FileProblem.h"
#include "digest/FolderListing.h"
#include "digest/PathText.h"
#include "digest/SumsFile.h"
#include "digest/SuppliedDigest.h"
#include "digest/private/Platform.h"

#include <wx/translation.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>
#include <system_error>

namespace
{

namespace fs = std::filesystem;

// The version number, ": " and the algorithm's name complete this line; ManifestText writes it and
// ReadManifestText takes it apart, so the two must change together.
constexpr std::string_view kHeader = "# Tallyhash manifest, version ";
constexpr int kVersion = 1;
// This lead and the next begin with '#', so that checkers which skip '#' lines as comments still
// read the digest lines between them.
constexpr std::string_view kFactsLead = "#= ";
constexpr std::string_view kFolderLead = "#> ";
// The state file is written out after this many files, so that a killed run
// loses little and a run of small files does not write for each one.
constexpr std::size_t kRecordsPerWrite = 256;
// ...and at least this often, so that a run of large files keeps each one.
constexpr std::chrono::milliseconds kLongestBetweenWrites{1000};

// Only A to F change, which is enough for hex digits. Entries, fresh readings and digests from the
// state file all pass through here, so they can be compared as plain strings.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
    return text;
}

// The whole text must be the number: "12x" fails because parsing ends before the x, and an empty
// text or a value too large for Number fails through the error code.
template <typename Number> bool ParseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "SIZE MODIFIED"
bool ParseFacts(std::string_view text, FileFacts& facts)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return false;
    // The size may already be set when the time does not parse, so the numbers count only when
    // known is true.
    facts.known = ParseNumber(text.substr(0, blank), facts.size) && ParseNumber(text.substr(blank + 1), facts.modified);
    return facts.known;
}

// The form ParseFacts reads back: size 12 and time 34 give "12 34". A change here also makes the
// lines in existing state files unreadable.
std::string FactsText(const FileFacts& facts)
{
    return std::to_string(facts.size) + " " + std::to_string(facts.modified);
}

// The lines of a text, without their ends (LF or CRLF), a byte-order mark
// before the first left out.
std::vector<std::string_view> Lines(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The lines are views into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        // Without a further line feed find gives npos, and the minimum turns that into the rest of
        // the text. For "a\nb" the ends are 1 and 1, giving "a" and "b"; a line feed at the very
        // end adds no empty line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// Gives paths one form, so that ListTree can compare them element by element. The work is on the
// text alone: "." and ".." are resolved, symbolic links are not.
fs::path Clean(const fs::path& path)
{
    std::error_code error;
    fs::path clean = fs::absolute(path, error).lexically_normal();
    if (error)
        clean = path.lexically_normal();
    // A trailing slash leaves an empty last element: "/a/b/" becomes "/a/b". The root "/" has no
    // relative part and stays as it is.
    if (!clean.has_filename() && clean.has_relative_path())
        clean = clean.parent_path();
    return clean;
}

// A name as EscapedSumName writes it, with the leading backslash of an
// escaped one; false for a bad escape or a NUL, which no name holds.
bool Unescaped(std::string_view text, std::string& name)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    if (text.empty() || text.front() != '\\')
    {
        name = text;
        return true;
    }
    return UnescapeSumName(text.substr(1), name);
}

// Returns the digest's raw bytes (32 of them), not hex digits; FolderDigest encodes them itself.
std::string Sha256Hex(const std::string& bytes)
{
    const DigestAlgorithm* sha256 = FindAlgorithmSpelling("sha256");
    const auto hash = sha256->make();
    std::string digest(hash->DigestSize(), '\0');
    hash->CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                          reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return digest;
}

} // namespace

// A missing path, a folder or a link gives facts that are not known, and those never count as a
// match in Known or as untouched in Found.
FileFacts FactsOfFile(const fs::path& path)
{
    const platform::PathInfo info = platform::Inspect(PathText(path));
    FileFacts facts;
    if (info.exists && info.isRegular && !info.isLink)
    {
        facts.known = true;
        facts.size = info.size;
        facts.modified = info.modified;
    }
    return facts;
}

// The suffix goes after the whole name, extension included: "sums.txt" gives "sums.txt.partial".
// ListTree uses the same function to leave the state file out of the listing.
fs::path ManifestStatePath(const fs::path& manifest)
{
    fs::path state = manifest;
    state += ".partial";
    return state;
}

bool ReadManifest(const fs::path& path, Manifest& manifest, std::string& problem, const DigestAlgorithm* fallback)
{
    manifest = Manifest{};
    std::string content;
    {
        std::error_code error;
        // Some systems open a folder as a stream and fail only when it is read, so this is asked
        // first to give the right reason.
        if (fs::is_directory(path, error))
        {
            problem = std::make_error_code(std::errc::is_a_directory).message();
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            // The stream does not tell why it could not be opened, so the path is looked at again
            // to choose the message.
            const FileProblem kind = ProblemOfPath(path);
            problem = kind == FileProblem::Missing
                          ? std::make_error_code(std::errc::no_such_file_or_directory).message()
                      : kind == FileProblem::NotRegular ? "not a regular file"
                                                        : std::make_error_code(std::errc::permission_denied).message();
            return false;
        }
        std::ostringstream whole;
        whole << in.rdbuf();
        if (in.bad())
        {
            problem = "read error";
            return false;
        }
        content = std::move(whole).str();
    }
    return ReadManifestText(content, manifest, problem, fallback);
}

// Returns false only for a later version or an unknown algorithm in the header. Other faults are
// noted with their line number in manifest.problems, and reading goes on with the next line.
bool ReadManifestText(std::string_view content, Manifest& manifest, std::string& problem,
                      const DigestAlgorithm* fallback)
{
    manifest = Manifest{};
    SumLineReader reader;
    // The size and time from a "#= " line, waiting for the file's line they belong to; pendingLine
    // is where they stood, for the note when no such line comes.
    std::optional<FileFacts> pending;
    unsigned long long pendingLine = 0;
    unsigned long long number = 0;
    std::vector<std::pair<unsigned long long, std::string>> problems;
    // Line numbers stay numbers until the end, because some faults are found only after later
    // lines and the notes have to be sorted.
    const auto note = [&](unsigned long long line, std::string why) { problems.emplace_back(line, std::move(why)); };
    for (const std::string_view line : Lines(content))
    {
        ++number;
        // The header counts on the first line only; further down the same text is passed over as a
        // comment.
        if (number == 1 && line.substr(0, kHeader.size()) == kHeader)
        {
            const std::string_view rest = line.substr(kHeader.size());
            // For "1: SHA-256" the colon is at 1, so the version is "1" and the algorithm's name
            // starts at 3.
            const std::size_t colon = rest.find(": ");
            int version = 0;
            // The list can still be used: reading goes on, and the first digest line then settles
            // the algorithm.
            if (colon == std::string_view::npos || !ParseNumber(rest.substr(0, colon), version))
            {
                note(number, "a manifest header in no form this version reads");
                continue;
            }
            if (version > kVersion)
            {
                problem = "a manifest of version " + std::to_string(version) +
                          ", made by a later Tallyhash; this one reads version " + std::to_string(kVersion);
                return false;
            }
            manifest.algorithm = FindAlgorithmSpelling(rest.substr(colon + 2));
            if (!manifest.algorithm)
            {
                problem = "an unknown algorithm in the manifest's header: " + std::string(rest.substr(colon + 2));
                return false;
            }
            continue;
        }
        if (line.substr(0, kFolderLead.size()) == kFolderLead)
        {
            std::string folder;
            if (!Unescaped(line.substr(kFolderLead.size()), folder) || folder.empty())
                note(number, "a folder line in no form this version reads");
            else
                manifest.folders.push_back(std::move(folder));
            continue;
        }
        if (line.substr(0, kFactsLead.size()) == kFactsLead)
        {
            // Two such lines in a row: the earlier one has no file, is noted under its own number,
            // and gives way to the later one.
            if (pending)
                note(pendingLine, "a size and time without a file's line after them");
            FileFacts facts;
            if (!ParseFacts(line.substr(kFactsLead.size()), facts))
            {
                note(number, "a size and time line in no form this version reads");
                // Without this, the facts of an earlier line would be attached to the next file,
                // though a different line stood directly before it.
                pending.reset();
                continue;
            }
            pending = facts;
            pendingLine = number;
            continue;
        }
        // Blank and comment lines leave pending alone, so facts still reach the file's line after
        // them.
        if (line.empty() || line.front() == '#')
            continue;
        SumLine parsed;
        // The facts are taken before the line is parsed, so that a malformed line uses them up and
        // they cannot pass to the file after it.
        const std::optional<FileFacts> facts = std::exchange(pending, std::nullopt);
        if (!reader.Read(line, parsed))
        {
            note(number, "improperly formatted");
            continue;
        }
        if (!manifest.algorithm)
        {
            // A list made elsewhere: its first digest's length tells.
            const std::vector<const DigestAlgorithm*> rows = SumLineAlgorithms(
                parsed,
                fallback ? std::vector<const DigestAlgorithm*>{fallback} : std::vector<const DigestAlgorithm*>{});
            if (rows.empty())
            {
                note(number, "improperly formatted");
                continue;
            }
            manifest.algorithm = rows.front();
        }
        // Every entry must be of the one algorithm: SHA-256 has 32 bytes, so 64 hex digits. Length
        // alone cannot tell algorithms of equal size apart, so a line that names its algorithm is
        // checked by that too.
        if (parsed.digest.size() != manifest.algorithm->digestSize * 2 ||
            (!parsed.tag.empty() && FindAlgorithmSpelling(parsed.tag) != manifest.algorithm))
        {
            note(number, std::string("not a ") + manifest.algorithm->name + " digest");
            continue;
        }
        ManifestEntry entry;
        entry.name = std::move(parsed.name);
        entry.digest = Lower(std::move(parsed.digest));
        entry.facts = facts.value_or(FileFacts{});
        entry.line = number;
        manifest.entries.push_back(std::move(entry));
    }
    if (pending)
        note(pendingLine, "a size and time without a file's line after them");

    // A name listed twice: the first entry is kept. A manifest is written
    // sorted, so the entries are looked at in name order without a copy of
    // the names.
    std::vector<std::size_t> order(manifest.entries.size());
    for (std::size_t e = 0; e < order.size(); ++e)
        order[e] = e;
    // Equal names are ordered by index, so the entry listed first leads its group; std::sort alone
    // promises no order among equals.
    const auto byName = [&](std::size_t a, std::size_t b) {
        const int compared = manifest.entries[a].name.compare(manifest.entries[b].name);
        return compared < 0 || (compared == 0 && a < b);
    };
    if (!std::is_sorted(order.begin(), order.end(), byName))
        std::sort(order.begin(), order.end(), byName);
    std::vector<bool> again(manifest.entries.size(), false);
    // first marks the start of the current group of equal names. For the names a, a, b the second
    // a is marked as listed again, and at b the group starts anew.
    for (std::size_t o = 1, first = 0; o < order.size(); ++o)
    {
        const ManifestEntry& entry = manifest.entries[order[o]];
        if (entry.name != manifest.entries[order[first]].name)
        {
            first = o;
            continue;
        }
        again[order[o]] = true;
        note(entry.line, "listed again (first on line " + std::to_string(manifest.entries[order[first]].line) +
                             "); the first is kept");
    }
    if (std::find(again.begin(), again.end(), true) != again.end())
    {
        std::size_t kept = 0;
        // Closes the gaps in place and keeps the order. With entry 1 of three marked, entry 0
        // stays, entry 2 moves to slot 1 and kept ends at 2. The test against e avoids moving an
        // entry onto itself.
        for (std::size_t e = 0; e < manifest.entries.size(); ++e)
            if (!again[e] && kept++ != e)
                manifest.entries[kept - 1] = std::move(manifest.entries[e]);
        manifest.entries.resize(kept);
    }
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [line, why] : problems)
        manifest.problems.push_back("line " + std::to_string(line) + ": " + why);
    // No header and no usable line, as in an empty file. The algorithm must still be set, because
    // UpdatedText dereferences it without a test.
    if (!manifest.algorithm)
        manifest.algorithm = fallback ? fallback : FindAlgorithmSpelling("sha256");
    return true;
}

// Takes the entries by value in order to sort them: the same entries give the same text whatever
// order the files were read in.
std::string ManifestText(const DigestAlgorithm& algorithm, std::vector<ManifestEntry> entries,
                         const std::vector<std::string>& folders)
{
    std::sort(entries.begin(), entries.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.name < b.name; });
    std::string text;
    text.reserve(64 + entries.size() * (algorithm.digestSize * 2 + 64));
    text.append(kHeader).append(std::to_string(kVersion)).append(": ").append(algorithm.name).append("\n");
    text.append("# Each file's line follows \"#= SIZE MODIFIED\" (bytes; nanoseconds since 1970-01-01 UTC).\n");
    if (!folders.empty())
        text.append("# It covers the folders on the \"#> FOLDER\" lines only.\n");
    for (const std::string& folder : folders)
    {
        // A leading backslash marks a name that had to be escaped; Unescaped looks for it when the
        // line is read back.
        bool escaped = false;
        const std::string shown = EscapedSumName(folder, escaped);
        text.append(kFolderLead).append(escaped ? "\\" : "").append(shown).append("\n");
    }
    for (const ManifestEntry& entry : entries)
    {
        // Entries without facts get no such line, and so come back without facts when the text is
        // read.
        if (entry.facts.known)
            text.append(kFactsLead).append(FactsText(entry.facts)).append("\n");
        text.append(SumsLineText(algorithm, entry.digest, entry.name, false));
    }
    return text;
}

// Gives names relative to base, sorted. A folder outside base, or one that is not there, fails the
// whole call; a folder that cannot be read becomes an item with its problem instead. An empty
// folders means all of base, and an empty scope on return says the same.
bool ListTree(const fs::path& base, const std::vector<fs::path>& folders, const fs::path& skip,
              std::vector<TreeFile>& files, std::string& problem, std::vector<std::string>* scope)
{
    files.clear();
    if (scope)
        scope->clear();
    bool whole = folders.empty();
    const fs::path root = Clean(base);
    const std::string rootName = ListedNameOfPath(root);
    // The prefix cut from each listed name: "/data" gives "/data/", while a root that already ends
    // in a slash gets no second one.
    const std::string lead = !rootName.empty() && rootName.back() == '/' ? rootName : rootName + "/";

    // The manifest's own files, named as the listing names them.
    const fs::path skipped = Clean(skip);
    // For a manifest directly in root this is ".", which is what ownFile gives as the folder of a
    // name without a slash.
    const std::string skipFolder = ListedNameOfPath(skipped.parent_path().lexically_relative(root));
    const std::string skipName = ListedNameOfPath(skipped.filename());
    const std::string stateName = ListedNameOfPath(ManifestStatePath(skipped).filename());
    const auto ownFile = [&](const std::string& name) {
        const std::size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        if (folder != skipFolder)
            return false;
        // A save in progress: ".NAME.PID-N.tmp"; the state file's too.
        const auto saving = [&](const std::string& of) {
            // The 6 covers the two dots around the name and ".tmp"; the name must be longer than
            // that, so something stands between them. For "sums" the limit is 10, and
            // ".sums.12-1.tmp" with its 14 characters passes.
            return file.size() > of.size() + 6 && file.compare(0, of.size() + 2, "." + of + ".") == 0 &&
                   file.compare(file.size() - 4, 4, ".tmp") == 0;
        };
        return file == skipName || file == stateName || saving(skipName) || saving(stateName);
    };

    std::vector<std::string> names;
    for (const fs::path& folder : folders.empty() ? std::vector<fs::path>{root} : folders)
    {
        const fs::path clean = Clean(folder);
        const fs::path relative = clean.lexically_relative(root);
        // The relative path is empty when the two have no common root, such as two Windows drives.
        // The comparison takes the whole first element, so a folder inside that is named "..x" is
        // not taken for one outside.
        if (relative.empty() || *relative.begin() == "..")
        {
            problem = ListedNameOfPath(folder) + " is not inside the manifest's folder " + rootName;
            return false;
        }
        // The base itself was named, which covers everything; the narrower folders collected in
        // scope are then dropped at the end.
        if (relative == ".")
            whole = true;
        else if (scope)
            scope->push_back(ListedNameOfPath(relative));
        std::error_code error;
        if (!fs::is_directory(clean, error))
        {
            problem = ListedNameOfPath(folder) + ": " +
                      (fs::exists(clean, error) ? "not a folder"
                                                : std::make_error_code(std::errc::no_such_file_or_directory).message());
            return false;
        }
        for (ListedFile& listed : ListFiles({ListedNameOfPath(clean)}, false))
        {
            // With root "/data", "/data/a/b" becomes "a/b".
            std::string name = listed.name.compare(0, lead.size(), lead) == 0 ? listed.name.substr(lead.size())
                                                                              : std::string();
            // The base itself is listed only when it could not be read; it has no name below
            // itself and is shown as ".".
            if (listed.name + "/" == lead)
                name = ".";
            if (name.empty())
                continue;
            // Until the names are complete, files holds only the folders with a problem; they are
            // set aside below and merged in again in name order.
            if (!listed.problem.empty())
            {
                files.push_back({std::move(name), std::move(listed.problem)});
                continue;
            }
            if (!ownFile(name))
                names.push_back(std::move(name));
        }
    }
    if (scope && whole)
        scope->clear();
    std::sort(names.begin(), names.end());
    // Folders given may overlap: "a" and "a/b" both list what is under "a/b". Removing repeats
    // works only on the sorted names.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<TreeFile> unreadable = std::move(files);
    files.clear();
    files.reserve(names.size() + unreadable.size());
    for (std::string& name : names)
        files.push_back({std::move(name), {}});
    // Unreadable folders in their place in the order: before what follows them.
    for (TreeFile& folder : unreadable)
    {
        const auto at = std::lower_bound(files.begin(), files.end(), folder.name,
                                         [](const TreeFile& file, const std::string& name) {
                                             return file.name < name;
                                         });
        files.insert(at, std::move(folder));
    }
    return true;
}

bool ListManifestTree(const fs::path& path, const Manifest& manifest, std::vector<TreeFile>& files,
                      std::string& problem)
{
    // Names in a manifest are relative to the folder it lies in, not to the working folder.
    const fs::path folder = Clean(path).parent_path();
    if (manifest.folders.empty())
        return ListTree(folder, {}, path, files, problem);
    std::vector<fs::path> there;
    for (const std::string& name : manifest.folders)
    {
        const fs::path under = folder / PathOfListedName(name);
        std::error_code error;
        // ListTree fails as a whole on a folder that is not there. Leaving it out lets the others
        // be listed, and the entries beneath it then come out of the audit as missing.
        if (fs::is_directory(under, error))
            there.push_back(under);
    }
    files.clear();
    // Every folder it covers is gone: nothing to list, everything is missing.
    return there.empty() || ListTree(folder, there, path, files, problem);
}

// The result holds one of three things: a digest, a problem or the stopped flag. The facts are
// copied first and so are there in each case.
FileReading FinishFileReading(const DigestAlgorithm& algorithm, const fs::path& path, const FileDigests& read)
{
    FileReading reading;
    reading.facts = read.facts;
    switch (read.status)
    {
    case FileDigestStatus::Done:
        break;
    case FileDigestStatus::Stopped:
        reading.stopped = true;
        return reading;
    // In English, as the audit's lines print them; the front ends show them
    // through the catalog.
    case FileDigestStatus::OpenFailed:
        // The status says only that opening failed, so the path is looked at again for the reason.
        switch (ProblemOfRead(path, read.status).kind)
        {
        case FileProblem::Missing:
            reading.problem = wxTRANSLATE("vanished while the folder was read");
            break;
        case FileProblem::Folder:
            reading.problem = wxTRANSLATE("a folder");
            break;
        case FileProblem::NotRegular:
            reading.problem = wxTRANSLATE("not a regular file");
            break;
        default:
            reading.problem = wxTRANSLATE("could not be opened");
            break;
        }
        return reading;
    case FileDigestStatus::ReadFailed:
        reading.problem = wxTRANSLATE("read error");
        return reading;
    case FileDigestStatus::Changed:
        reading.problem = wxTRANSLATE("changed while it was read");
        return reading;
    }
    // Takes the first digest of the read, so a caller that computes several at once must put this
    // algorithm's row first.
    reading.digest = Lower(PeerOrderDigest(algorithm, read.digests.front()).ToStdString());
    return reading;
}

FileReading ReadFileForManifest(const DigestAlgorithm& algorithm, const fs::path& path, ProgressObserver* observer)
{
    // With a single row, the first digest is the one FinishFileReading needs.
    const DigestAlgorithm* rows[] = {&algorithm};
    return FinishFileReading(algorithm, path, HashRegularFileRows(rows, path, observer));
}

const char* AuditStatusWord(AuditStatus status)
{
    // The same in every language where programs read them (the command
    // line's lines, JSON, reports); a window may show them translated.
    switch (status)
    {
    case AuditStatus::Ok:
        return wxTRANSLATE("OK");
    case AuditStatus::Changed:
        return wxTRANSLATE("CHANGED");
    case AuditStatus::Corrupt:
        return wxTRANSLATE("CORRUPT");
    case AuditStatus::Moved:
        return wxTRANSLATE("MOVED");
    case AuditStatus::New:
        return wxTRANSLATE("NEW");
    case AuditStatus::Missing:
        return wxTRANSLATE("MISSING");
    case AuditStatus::Unreadable:
        return wxTRANSLATE("UNREADABLE");
    }
    return "";
}

// From here on entries are referred to by index, in m_seen, in m_byName and in the rows of m_now,
// so m_manifest.entries must keep its order and size.
ManifestAudit::ManifestAudit(Manifest manifest) : m_manifest(std::move(manifest))
{
    m_seen.assign(m_manifest.entries.size(), false);
    m_byName.reserve(m_manifest.entries.size());
    for (std::size_t e = 0; e < m_manifest.entries.size(); ++e)
        m_byName.emplace(m_manifest.entries[e].name, e);
}

// Each row handed out passes through here once, which keeps the counts equal to the rows. A second
// call of Finish would count its rows again.
AuditRow ManifestAudit::Count(AuditRow row)
{
    ++m_counts[static_cast<std::size_t>(row.status)];
    return row;
}

// Gives no row for a name that is not listed: whether the file is new or has moved depends on
// which listed names are gone, and Finish settles that.
std::optional<AuditRow> ManifestAudit::Found(const std::string& name, const FileFacts& facts, const std::string& digest)
{
    const auto listed = m_byName.find(name);
    if (listed == m_byName.end())
    {
        m_unlisted.push_back(m_now.size());
        // New is provisional, and SIZE_MAX stands for no entry; Finish may replace both.
        m_now.push_back({name, facts, digest, AuditStatus::New, SIZE_MAX});
        return std::nullopt;
    }
    const ManifestEntry& entry = m_manifest.entries[listed->second];
    m_seen[listed->second] = true;
    AuditStatus status = AuditStatus::Ok;
    if (digest != entry.digest)
    {
        // Other content under the same size and time: nothing that writes
        // files leaves both as they were, damage does. Without the facts (a
        // list made elsewhere) an edit cannot be ruled out.
        const bool untouched = entry.facts.known && entry.facts.size == facts.size &&
                               entry.facts.modified == facts.modified;
        status = untouched ? AuditStatus::Corrupt : AuditStatus::Changed;
    }
    m_now.push_back({name, facts, digest, status, listed->second});
    return Count({name, status, digest, {}, {}});
}

AuditRow ManifestAudit::Unreadable(const std::string& name, const std::string& problem, bool folder)
{
    if (folder)
    {
        // The slash closes the folder's name, so that in the loop below "a" covers "a/x" but not
        // "ab/x".
        m_unreadableFolders.push_back(name + "/");
        // Listed files beneath it are not missing: nobody could look.
        for (std::size_t e = 0; e < m_manifest.entries.size(); ++e)
            if (m_manifest.entries[e].name.compare(0, name.size() + 1, name + "/") == 0)
                m_seen[e] = true;
    }
    // Marking the entry as seen keeps Finish from calling it missing. As nothing goes into m_now,
    // Updated carries the old entry over unchanged.
    const auto listed = m_byName.find(name);
    if (listed != m_byName.end())
        m_seen[listed->second] = true;
    return Count({name, AuditStatus::Unreadable, {}, {}, problem});
}

std::vector<AuditRow> ManifestAudit::Finish()
{
    // A gone name's content, by digest and size, for the unlisted files to
    // claim in the order they were found; each gone name is claimed once.
    std::unordered_multimap<std::string, std::size_t> gone;
    // Entries that were neither found nor unreadable; this is complete only once every name has
    // been reported.
    for (std::size_t e = 0; e < m_manifest.entries.size(); ++e)
        if (!m_seen[e])
            gone.emplace(m_manifest.entries[e].digest, e);
    std::vector<bool> claimed(m_manifest.entries.size(), false);
    std::vector<AuditRow> rows;
    for (const std::size_t n : m_unlisted)
    {
        Now& now = m_now[n];
        auto [from, to] = gone.equal_range(now.digest);
        // Looks for a gone entry with this digest that is still free and whose size, if known,
        // agrees. With two gone copies and three unlisted files of that content, two files become
        // moved and the third is new.
        for (; from != to; ++from)
        {
            const ManifestEntry& entry = m_manifest.entries[from->second];
            if (!claimed[from->second] && (!entry.facts.known || entry.facts.size == now.facts.size))
                break;
        }
        if (from != to)
        {
            claimed[from->second] = true;
            now.status = AuditStatus::Moved;
            now.entry = from->second;
            rows.push_back(
                Count({now.name, AuditStatus::Moved, now.digest, m_manifest.entries[from->second].name, {}}));
        }
        else
            rows.push_back(Count({now.name, AuditStatus::New, now.digest, {}, {}}));
    }
    // What is left was neither seen nor claimed as the former name of a moved file.
    for (std::size_t e = 0; e < m_manifest.entries.size(); ++e)
        if (!m_seen[e] && !claimed[e])
            rows.push_back(Count({m_manifest.entries[e].name, AuditStatus::Missing, {}, {}, {}}));
    return rows;
}

// OK is shown even at zero, the others only when they occurred, so an audit that met nothing still
// gives "0 OK".
std::string ManifestAudit::Summary() const
{
    std::string summary;
    for (const AuditStatus status : kSummaryOrder)
        if (Count(status) || status == AuditStatus::Ok)
        {
            if (!summary.empty())
                summary += ", ";
            summary += std::to_string(Count(status)) + " " + AuditStatusWord(status);
        }
    return summary;
}

// Builds the next list from what is there now, with the old entry standing in where the present
// state is not accepted or not known. Missing names are dropped, and a corrupt file takes its new
// digest only if its name is in accepted.
std::vector<ManifestEntry> ManifestAudit::Updated(const std::set<std::string>& accepted) const
{
    std::vector<ManifestEntry> entries;
    entries.reserve(m_now.size() + m_manifest.entries.size());
    std::vector<bool> kept(m_manifest.entries.size(), false);
    for (const Now& now : m_now)
    {
        if (now.status == AuditStatus::Corrupt && !accepted.count(now.name))
            continue; // the old entry stays, below
        // A moved file's row points at the entry of its former name, which is not to be kept; that
        // name was never seen, so the loop below drops it.
        if (now.entry != SIZE_MAX && now.status != AuditStatus::Moved)
            kept[now.entry] = true;
        entries.push_back({now.name, now.digest, now.facts, 0});
    }
    // Old entries that stay as they were: damage not accepted, files that
    // could not be read (also beneath a folder that could not be).
    for (std::size_t e = 0; e < m_manifest.entries.size(); ++e)
    {
        // A kept entry is already in the list with its present digest and facts, and an unseen one
        // is gone or has moved.
        if (kept[e] || !m_seen[e])
            continue;
        entries.push_back(m_manifest.entries[e]);
    }
    return entries;
}

std::string ManifestAudit::UpdatedText(const std::set<std::string>& accepted) const
{
    // The folders are passed on, so the new manifest covers the same part of the tree as the old
    // one.
    return ManifestText(*m_manifest.algorithm, Updated(accepted), m_manifest.folders);
}

// These are the names that Updated leaves at their old digest unless they are accepted.
std::vector<std::string> ManifestAudit::CorruptNames() const
{
    std::vector<std::string> names;
    for (const Now& now : m_now)
        if (now.status == AuditStatus::Corrupt)
            names.push_back(now.name);
    return names;
}

ManifestProgress::ManifestProgress(const fs::path& manifest, std::string key)
    : m_path(ManifestStatePath(manifest)), m_key(std::move(key))
{
    // Any earlier state: taken over when it was written by the same run. A
    // line cut short by a crash, or one in no form, is left out.
    {
        std::ifstream in(m_path, std::ios::binary);
        std::string line;
        // The first line must be the key itself; state from another algorithm or another manifest
        // is not taken over.
        if (in && std::getline(in, line) && line == m_key)
        {
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A last line without its line feed may have been cut within the name and still parse,
            // under a wrong name, so it is dropped unread.
            const bool whole = !content.empty() && content.back() == '\n';
            std::vector<std::string_view> lines = Lines(content);
            if (!whole && !lines.empty())
                lines.pop_back();
            SumLineReader reader;
            for (std::string_view text : lines)
            {
                // "SIZE MODIFIED digest  name"
                const std::size_t first = text.find(' ');
                // Passes npos on when there is no first blank, so that the one test below covers
                // both cases.
                const std::size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
                FileFacts facts;
                SumLine parsed;
                if (second == std::string_view::npos || !ParseFacts(text.substr(0, second), facts) ||
                    !reader.Read(text.substr(second + 1), parsed))
                    continue;
                // A name written twice takes the later line, the more recent reading.
                m_known[parsed.name] = {facts, Lower(parsed.digest)};
            }
        }
    }
    // The state is written anew, never through what is at its name: a link
    // put there by somebody else goes, not what it points to.
    std::error_code ignored;
    fs::remove(m_path, ignored);
    m_out = std::make_unique<platform::NewFile>();
    if (!m_out->Create(m_path))
    {
        // The run can go on without a state file: Record then does nothing, while Known still
        // answers from what was carried over.
        m_out.reset();
        m_problem = "cannot be written beside the manifest";
        return;
    }
    // What is carried over is written again first: the new state stands for
    // everything known.
    m_pending = m_key + "\n";
    for (const auto& [name, known] : m_known)
    {
        bool escaped = false;
        const std::string shown = EscapedSumName(name, escaped);
        m_pending += FactsText(known.first) + " " + (escaped ? "\\" : "") + known.second + "  " + shown + "\n";
    }
    Flush();
}

// A run that ends without Finish leaves its last records in the state file for the next one.
ManifestProgress::~ManifestProgress()
{
    if (!m_finished)
        Flush();
}

// A digest is given back only when size and time are known and equal to those recorded, so an
// edited file is read again. The pointer leads into m_known, which Record does not change, and is
// good as long as this object lives.
const std::string* ManifestProgress::Known(const std::string& name, const FileFacts& facts) const
{
    const auto known = m_known.find(name);
    return known != m_known.end() && facts.known && known->second.first == facts ? &known->second.second : nullptr;
}

void ManifestProgress::Record(const std::string& name, const FileFacts& facts, const std::string& digest)
{
    if (!m_out)
        return;
    bool escaped = false;
    const std::string shown = EscapedSumName(name, escaped);
    m_pending += FactsText(facts) + " " + (escaped ? "\\" : "") + digest + "  " + shown + "\n";
    // The time is looked at only when a record arrives: 256 small files are written together,
    // while a file that took longer than a second is written at once.
    if (++m_pendingCount >= kRecordsPerWrite || std::chrono::steady_clock::now() - m_lastWrite >= kLongestBetweenWrites)
        Flush();
}

void ManifestProgress::Flush()
{
    if (!m_out || m_pending.empty())
        return;
    if (!m_out->Write(m_pending.data(), m_pending.size()))
    {
        // A full disk: the state stops here; what it holds stays whole
        // lines up to the torn one, which a reader leaves out.
        m_out.reset();
        m_problem = "could not be written";
    }
    // Cleared after a failed write as well; m_out is then gone and Record adds nothing more.
    m_pending.clear();
    m_pendingCount = 0;
    m_lastWrite = std::chrono::steady_clock::now();
}

void ManifestProgress::Finish()
{
    // Set first, so that the destructor writes nothing more. The file is let go before it is
    // removed, since Windows may refuse to delete one that is still open.
    m_finished = true;
    m_pending.clear();
    m_out.reset();
    std::error_code ignored;
    fs::remove(m_path, ignored);
}

// The manifest's size and time are part of the key, so progress made against an earlier state of
// the manifest is not taken over.
std::string AuditProgressKey(const DigestAlgorithm& algorithm, const FileFacts& manifest)
{
    return std::string("tallyhash audit progress 1: ") + algorithm.name + " " + std::to_string(manifest.size) + " " +
           std::to_string(manifest.modified);
}

// The algorithm is part of the key because a digest carried over from another one would be written
// as if it were this one's.
std::string ManifestProgressKey(const DigestAlgorithm& algorithm, const std::vector<std::string>& folders)
{
    std::string key = std::string("tallyhash manifest progress 1: ") + algorithm.name;
    for (const std::string& folder : folders)
        key.append(1, ' ').append(folder);
    return key;
}

// Writes a line "digest  name" for each file in name order, takes the SHA-256 of all the lines
// together and gives it as "h1:" and Base64. One file that cannot be read fails the whole, and
// digest is set only on success.
bool FolderDigest(const fs::path& folder, std::string& digest, std::string& problem, ProgressObserver* observer)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        problem = fs::exists(folder, error) ? "not a folder"
                                            : std::make_error_code(std::errc::no_such_file_or_directory).message();
        return false;
    }
    std::vector<TreeFile> files;
    // Nothing of ours to leave out: the name skipped is one no file can have.
    if (!ListTree(folder, {}, folder / "", files, problem))
        return false;
    const DigestAlgorithm* sha256 = FindAlgorithmSpelling("sha256");
    std::string lines;
    for (const TreeFile& file : files)
    {
        // Names and problems are checked for all files before the first is read, so that a refusal
        // does not come after long hashing.
        if (!file.problem.empty())
        {
            problem = file.name + ": " + file.problem;
            return false;
        }
        // The definition writes one line per file: a line feed in a name
        // would make two, and it refuses such names.
        if (file.name.find('\n') != std::string::npos)
        {
            problem = "a file name holds a line feed, which this digest's definition refuses";
            return false;
        }
    }
    for (const TreeFile& file : files)
    {
        const FileReading reading = ReadFileForManifest(*sha256, Clean(folder) / PathOfListedName(file.name), observer);
        if (reading.stopped)
        {
            problem = "stopped";
            return false;
        }
        if (!reading.problem.empty())
        {
            problem = file.name + ": " + reading.problem;
            return false;
        }
        // Names go in as they are, without the escaping a manifest uses; this exact form decides
        // the result.
        lines.append(reading.digest).append("  ").append(file.name).append("\n");
    }
    std::string encoded;
    const std::string sum = Sha256Hex(lines);
    // The last argument turns line breaks off, so 32 bytes give 44 characters on one line. The
    // source owns the encoder, and the encoder owns the sink.
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(sum.data()), sum.size(), true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false));
    digest = "h1:" + encoded;
    return true;
}
