// The rows of a results window, kept compact so that a folder of 100,000
// files costs a few megabytes: one small fixed record per row, and the names
// and texts packed one after another in blocks of a mebibyte, a digest as its
// bytes rather than its hex. Blocks are never moved or grown, so adding rows
// copies nothing and leaves no freed buffer behind.
#pragma once

#include "digest/Algorithms.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class AuditStatus : std::uint8_t; // digest/Manifest.h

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
    Moved, // the text is the listed name it came from
    New
};
constexpr std::size_t kRowResults = 11;

// The results as a summary names them: what calls for the user first (a
// digest that does not match, damage, files gone or unread), then what only
// asks for a look, OK last.
constexpr std::array<RowResult, kRowResults> kWorstFirst = {
    RowResult::Failed,    RowResult::Corrupt, RowResult::Missing, RowResult::Unreadable,
    RowResult::Malformed, RowResult::Changed, RowResult::Moved,   RowResult::New,
    RowResult::NotListed, RowResult::Stopped, RowResult::Ok};

// OK, FAILED, missing, ...: as the results window shows it.
wxString ResultText(RowResult result);
// An audit's rows in the engine's words (MISSING, UNREADABLE, CORRUPT...),
// as its summary and the command line say them, in the user's language;
// others as ResultText.
wxString AuditResultText(RowResult result);
// "3 OK", "1 line not understood": a count with its result's word, in the
// plural form the count takes.
wxString CountText(RowResult result, std::size_t count);
// The row an audit's status takes.
RowResult RowResultOf(AuditStatus status);
// The audit's summary as the command line prints it ("1 CORRUPT, 2 OK"), in
// the user's language.
wxString AuditSummaryText(const class ManifestAudit& audit);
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
    // results' folder. text: the digest in the peers' order; for a MOVED row
    // the listed name it came from; for another row without a digest why
    // not (empty when the result says it all). algorithm may be null;
    // byLength: only the digest's length named it.
    void Add(std::string_view name, const DigestAlgorithm* algorithm, RowResult result, std::string_view text,
             bool byLength = false);

    std::size_t Size() const { return m_size; }
    std::string_view Name(std::size_t i) const { return std::string_view(Bytes(At(i)), At(i).nameSize); }
    // The text as it was added.
    std::string Text(std::size_t i) const;
    // Text(a) < Text(b), made of neither; a MOVED row's text read as
    // movedPrefix and its name, as the list shows it.
    bool TextLess(std::size_t a, std::size_t b, std::string_view movedPrefix) const
    {
        // Hex keeps the bytes' order (and one is a prefix of the other
        // exactly when their bytes are), so two digests compare as bytes.
        const Row& x = At(a);
        const Row& y = At(b);
        if ((x.flags & kHexBytes) == (y.flags & kHexBytes) && x.result != RowResult::Moved &&
            y.result != RowResult::Moved)
            return Stored(x) < Stored(y);
        return TextLessAsRead(a, b, movedPrefix);
    }
    const DigestAlgorithm* Algorithm(std::size_t i) const;
    bool ByLength(std::size_t i) const { return (At(i).flags & kByLength) != 0; }
    RowResult Result(std::size_t i) const { return At(i).result; }
    // Whether the row's text is a digest rather than a reason.
    bool HasDigest(std::size_t i) const { return Result(i) == RowResult::Ok || Result(i) == RowResult::Failed; }

    // How many rows have each result.
    std::size_t Count(RowResult result) const { return m_counts[static_cast<std::size_t>(result)]; }

    // Memory held, for the benchmark.
    std::size_t BytesHeld() const;

private:
    struct Row
    {
        // Where the name starts among the blocks (block * kBlockSize +
        // offset), 40 bits: the text of a very large run outgrows 4 GiB. The
        // text follows the name.
        std::uint32_t atLow;
        std::uint16_t nameSize;
        std::uint16_t textSize; // stored bytes: half the hex of a digest kept as bytes
        std::uint8_t atHigh;
        std::uint8_t algorithm; // catalogue index; kNone: none
        RowResult result;
        std::uint8_t flags;
    };
    // Rows are most of a large run's memory.
    static_assert(sizeof(Row) <= 12);
    static constexpr std::uint8_t kNone = 0xFF;
    static constexpr std::uint8_t kByLength = 1; // flags
    static constexpr std::uint8_t kHexBytes = 2; // the text is lower-case hex, kept as its bytes
    static constexpr std::size_t kBlockSize = std::size_t(1) << 20;
    static constexpr std::size_t kRowsPerBlock = 8192;

    const Row& At(std::size_t i) const { return m_rows[i / kRowsPerBlock][i % kRowsPerBlock]; }
    const char* Bytes(const Row& row) const
    {
        const std::uint64_t at = static_cast<std::uint64_t>(row.atHigh) << 32 | row.atLow;
        return m_blocks[at / kBlockSize].get() + at % kBlockSize;
    }
    std::string_view Stored(const Row& row) const { return std::string_view(Bytes(row) + row.nameSize, row.textSize); }
    bool TextLessAsRead(std::size_t a, std::size_t b, std::string_view movedPrefix) const;
    // Room for size bytes in one block; where they go.
    char* Reserve(std::size_t size, std::uint64_t& at);

    std::vector<std::unique_ptr<Row[]>> m_rows;
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockUsed = kBlockSize; // in the last block
    std::size_t m_blockBytes = 0;         // held by all blocks, for BytesHeld
    std::size_t m_counts[kRowResults] = {};
};
