// Reports that other programs read: one row per file (name, algorithm,
// digest, result, reason) as CSV or JSON, and how many rows had each result.
// Keys and result words are fixed English words whatever the language the
// front ends speak, so that a script can rely on them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The result words of a report. An audit's own (CHANGED, CORRUPT, MOVED, NEW)
// are AuditStatusWord's, which the same words share.
namespace report_result
{
constexpr const char* kOk = "OK";
constexpr const char* kFailed = "FAILED";
constexpr const char* kMissing = "MISSING";
constexpr const char* kUnreadable = "UNREADABLE";
constexpr const char* kStopped = "STOPPED";
constexpr const char* kImproper = "IMPROPER";  // a line of a sums file in no form we read
constexpr const char* kNotListed = "UNLISTED"; // a file the sums file does not list
} // namespace report_result

struct ReportRow
{
    std::string_view name = {};      // bytes as listed; not always UTF-8 on POSIX
    std::string_view algorithm = {}; // the catalogue's name; empty: none
    std::string_view digest = {};    // empty: none
    std::string_view result = {};    // one of the result words
    std::string_view reason = {};    // why there is no digest, or what else the result needs said
    std::string_view from = {};      // MOVED: the listed name the file came from
};

enum class ReportFormat
{
    Csv,
    Json
};

// ".json" (any case) makes JSON; anything else CSV.
ReportFormat ReportFormatOf(const std::filesystem::path& path);

// A field as RFC 4180 writes it: in double quotes, quotes doubled, when it
// holds a comma, a quote, a line break, or blanks at its ends; else as it is.
std::string CsvField(std::string_view text);

// A JSON string, quotes included; bytes that are not UTF-8 become U+FFFD
// (for texts such as reasons; names keep their bytes through JsonName).
std::string JsonString(std::string_view text);

// "key":"name" when the name is UTF-8, else "key_bytes":[104,255]: the bytes
// as numbers, so that a name no text can hold still comes out exactly.
std::string JsonName(std::string_view key, std::string_view name);

// One row as one JSON object on one line, without the line end:
// {"name":...,"algorithm":...,"digest":...,"result":...,"reason":...}.
std::string ReportJsonObject(const ReportRow& row);

// How many rows had each result, in the order the results were first met.
class ReportCounts
{
public:
    void Add(std::string_view result);
    const std::vector<std::pair<std::string, std::size_t>>& Counts() const { return m_counts; }
    // "3 OK, 1 FAILED"; empty when nothing was counted.
    std::string Text() const;
    // {"summary":{"OK":3,"FAILED":1}}
    std::string JsonObject() const;

private:
    std::vector<std::pair<std::string, std::size_t>> m_counts;
};

// A report file's text, a row at a time. CSV: a header line, a line per row
// and a last line "","","","SUMMARY","3 OK, 1 FAILED", lines ending in CR LF.
// JSON: one document, {"rows":[...],"summary":{"OK":3,"FAILED":1}}, a row
// per line.
class ReportWriter
{
public:
    explicit ReportWriter(ReportFormat format);
    void Add(const ReportRow& row);
    // The whole text, summary last. Called once.
    std::string Finish();

private:
    ReportFormat m_format;
    std::string m_text;
    ReportCounts m_counts;
    bool m_first = true;
};
