// The rows of a results window, kept compact so that a folder of 100,000
// files costs a few megabytes: one small fixed record per row and the names
// and digests packed one after another in a single buffer.
#pragma once

#include "digest/Algorithms.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class RowResult : std::uint8_t
{
    Ok,
    Failed,
    Missing,
    Unreadable,
    Stopped,
    Malformed, // a line of a sums file that is in no form we read
    NotListed, // a file of a folder that the sums file does not list
    // An audit's own: the manifest's words (see digest/Manifest.h).
    Changed,
    Corrupt,
    Moved, // the text names the listed name it came from
    New
};
constexpr std::size_t kRowResults = 11;

// OK, FAILED, missing, ...: as the results window shows it.
wxString ResultText(RowResult result);
// An audit's rows in the engine's words (MISSING, UNREADABLE, CORRUPT...),
// as its summary and the command line say them; others as ResultText.
wxString AuditResultText(RowResult result);
// The results that call for the user's attention.
bool IsProblem(RowResult result);

// A name as the window shows it: the controls that reorder text drawn after
// them (U+202E and its kin) shown as "<U+202E>", so that "invoice<U+202E>gpj.exe"
// cannot pass for "invoiceexe.jpg". Only for showing: names copied or saved
// stay as they are.
wxString VisibleControls(const wxString& name);

class ResultRows
{
public:
    // name: as listed (bytes on POSIX, UTF-8 on Windows), relative to the
    // results' folder. text: the digest in the peers' order, or for a row
    // without one why not (empty when the result says it all). algorithm may
    // be null; byLength: only the digest's length named it.
    void Add(std::string_view name, const DigestAlgorithm* algorithm, RowResult result, std::string_view text,
             bool byLength = false);

    std::size_t Size() const { return m_rows.size(); }
    std::string_view Name(std::size_t i) const;
    std::string_view Text(std::size_t i) const;
    const DigestAlgorithm* Algorithm(std::size_t i) const;
    bool ByLength(std::size_t i) const { return m_rows[i].byLength; }
    RowResult Result(std::size_t i) const { return m_rows[i].result; }
    // Whether the row's text is a digest rather than a reason.
    bool HasDigest(std::size_t i) const
    {
        return m_rows[i].result == RowResult::Ok || m_rows[i].result == RowResult::Failed;
    }

    // How many rows have each result.
    std::size_t Count(RowResult result) const { return m_counts[static_cast<std::size_t>(result)]; }

    // Memory held, for the benchmark.
    std::size_t BytesHeld() const { return m_rows.capacity() * sizeof(Row) + m_text.capacity(); }

private:
    struct Row
    {
        // Where the name starts in m_text; the text follows it. 64 bits: the
        // buffer of a very large run outgrows 4 GiB.
        std::uint64_t at;
        std::uint16_t nameSize;
        std::uint16_t textSize;
        std::uint8_t algorithm; // catalogue index; kNone: none
        RowResult result;
        bool byLength;
    };
    // Rows are most of a large run's memory.
    static_assert(sizeof(Row) <= 16);
    static constexpr std::uint8_t kNone = 0xFF;

    std::vector<Row> m_rows;
    std::string m_text;
    std::size_t m_counts[kRowResults] = {};
};
