#include "digest/ShredRecord.h"

#include "digest/Report.h"

#include <cstdio>
#include <ctime>

namespace
{

// The record's strings are JSON strings as reports write them.
std::string Quoted(const std::string& text)
{
    return JsonString(text);
}

std::string Quoted(const wxString& text)
{
    return Quoted(text.utf8_string());
}

// UTC with milliseconds, as ISO 8601 writes it.
std::string Time(std::chrono::system_clock::time_point at)
{
    // A time still at the epoch counts as not set and gives a bare null, without quotes.
    if (at.time_since_epoch().count() == 0)
        return "null";
    // Split into whole seconds for the calendar and a rest for the fraction: 1500 ms gives 1 and
    // 500, written as "1970-01-01T00:00:01.500Z".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
#ifdef _WIN32
    // The two systems take the same arguments in opposite order.
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[64];
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

} // namespace

// The words that begin with "removed-" stand for files that are gone but do not count as shredded.
const char* OutcomeKeyword(Shredder::Outcome outcome)
{
    switch (outcome)
    {
    case Shredder::Outcome::Pending:
        return "pending";
    case Shredder::Outcome::Shredded:
        return "shredded";
    case Shredder::Outcome::Refused:
        return "refused";
    case Shredder::Outcome::InUse:
        return "in-use";
    case Shredder::Outcome::PassFailed:
        return "pass-failed";
    case Shredder::Outcome::NotRenamed:
        return "not-renamed";
    case Shredder::Outcome::NotRemoved:
        return "not-removed";
    case Shredder::Outcome::Stopped:
        return "stopped";
    case Shredder::Outcome::NotInPlace:
        return "removed-not-overwritten-in-place";
    case Shredder::Outcome::NotReadBack:
        return "removed-read-back-failed";
    case Shredder::Outcome::Journaled:
        return "removed-journal-keeps-old-data";
    }
    return "";
}

const char* ReadBackKeyword(Shredder::ReadBack readBack)
{
    switch (readBack)
    {
    case Shredder::ReadBack::NotDone:
        return "not-done";
    case Shredder::ReadBack::Matched:
        return "matched";
    case Shredder::ReadBack::Differed:
        return "differed";
    case Shredder::ReadBack::Unreadable:
        return "unreadable";
    case Shredder::ReadBack::NotPossible:
        return "not-possible";
    }
    return "";
}

bool RecordIsAmong(const wxString& record, const std::vector<wxString>& files)
{
    // IdentityOf follows links, so a record reached through a link is recognised too. A record
    // file that does not exist yet cannot be among the files.
    const FileIdentity kept = IdentityOf(record);
    if (kept.taken != FileIdentity::Taken::Yes)
        return false;
    for (const wxString& file : files)
    {
        const FileIdentity other = IdentityOf(file);
        // File numbers repeat between devices, so both must agree, and they mean something only
        // when the identity was taken.
        if (other.taken == FileIdentity::Taken::Yes && other.device == kept.device && other.file == kept.file)
            return true;
    }
    return false;
}

std::string ShredRecordLine(const wxString& path, const Shredder::Result& result, int passesAsked)
{
    const StorageFacts& storage = result.storage;
    std::string warnings, sharedWith;
    // Items arrive already quoted; the comma goes before each one but the first, so an empty list
    // becomes [].
    const auto append = [](std::string& list, const std::string& item) {
        if (!list.empty())
            list += ',';
        list += item;
    };
    // The std::string picks one overload of Quoted: a plain const char* would convert equally well
    // to wxString and be ambiguous.
    for (const StorageRisk risk : RisksOf(storage))
        append(warnings, Quoted(std::string(RiskKeyword(risk))));
    if (result.moved)
        append(warnings, "\"extents-moved\"");
    if (result.shared)
        append(warnings, "\"blocks-shared\"");
    for (const wxString& other : result.sharedWith)
        append(sharedWith, Quoted(other));
    const auto boolean = [](bool value) { return value ? "true" : "false"; };

    std::string line = "{";
    line += "\"path\":" + Quoted(path);
    // The target is written only when it differs from the named path, as for a link.
    if (result.target != path && !result.target.empty())
        line += ",\"target\":" + Quoted(result.target);
    line += ",\"size\":" + std::to_string(result.size);
    line += ",\"device\":" + Quoted(storage.source);
    line += ",\"deviceName\":" + Quoted(storage.deviceName);
    line += ",\"fileSystem\":" + Quoted(storage.fileSystem);
    line += ",\"mountPoint\":" + Quoted(storage.mountPoint);
    // Asked and done can differ: three passes asked and stopped during the second give 3 and 1.
    line += ",\"passes\":" + std::to_string(passesAsked);
    line += ",\"passesDone\":" + std::to_string(result.passesDone);
    line += ",\"started\":" + Time(result.started);
    line += ",\"ended\":" + Time(result.ended);
    // The digest is empty, and null here, unless it was asked for and the first pass completed.
    line += ",\"sha256Before\":" + (result.contentDigest.empty() ? std::string("null") : Quoted(result.contentDigest));
    // Starts from a std::string because two character pointers cannot be added.
    line += std::string(",\"extentsChecked\":") + boolean(result.extentsChecked);
    line += std::string(",\"extentsMoved\":") + boolean(result.moved);
    line += std::string(",\"blocksShared\":") + boolean(result.shared);
    line += ",\"sharedWith\":[" + sharedWith + "]";
    line += ",\"readBack\":" + Quoted(std::string(ReadBackKeyword(result.readBack)));
    line += ",\"warnings\":[" + warnings + "]";
    line += ",\"outcome\":" + Quoted(std::string(OutcomeKeyword(result.outcome)));
    // Line feeds inside names are escaped, so the one added here is the only one and each record
    // stays on its own line.
    return line + "}\n";
}
