/*
 * Packs the rows of a results window into fixed-size blocks and words their results in the user's
 * language. Add appends a row: Reserve finds room for its name and text, the record keeps their
 * position, sizes and flags, and the count of its result goes up. Text turns packed bytes back
 * into hex digits, while TextLessAsRead compares two texts without building either. Row indexes
 * must be below Size(), as nothing here checks them.
 */
#include "ui/results/ResultRows.h"

#include "digest/Manifest.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

// The engine's status words stay as they are in the command line's lines;
// the window shows them in the user's language (the engine marks them).
wxString ShownWord(AuditStatus status)
{
    return wxGetTranslation(AuditStatusWord(status));
}

// An audit's count: MISSING and UNREADABLE are its own words, the others are
// the list's.
wxString AuditCountText(AuditStatus status, std::size_t count)
{
    // Two missing files read "2 MISSING" here, where CountText would give "2 missing".
    switch (status)
    {
    case AuditStatus::Missing:
        return wxString::Format(wxPLURAL("%zu MISSING", "%zu MISSING", count), count);
    case AuditStatus::Unreadable:
        return wxString::Format(wxPLURAL("%zu UNREADABLE", "%zu UNREADABLE", count), count);
    default:
        return CountText(RowResultOf(status), count);
    }
}

} // namespace

wxString ResultText(RowResult result)
{
    switch (result)
    {
    case RowResult::Ok:
        return _("OK");
    case RowResult::Failed:
        return _("FAILED");
    case RowResult::Missing:
        return _("missing");
    case RowResult::Unreadable:
        return _("unreadable");
    case RowResult::Stopped:
        return _("stopped");
    case RowResult::Malformed:
        return _("line not understood");
    case RowResult::NotListed:
        return _("not listed");
    case RowResult::Changed:
        return ShownWord(AuditStatus::Changed);
    case RowResult::Corrupt:
        return ShownWord(AuditStatus::Corrupt);
    case RowResult::Moved:
        return ShownWord(AuditStatus::Moved);
    case RowResult::New:
        return ShownWord(AuditStatus::New);
    }
    // Reached only by a value outside the enum; with no default above, a compiler can warn when a
    // new result has no case.
    return wxString();
}

wxString AuditResultText(RowResult result)
{
    switch (result)
    {
    case RowResult::Ok:
        return ShownWord(AuditStatus::Ok);
    case RowResult::Missing:
        return ShownWord(AuditStatus::Missing);
    case RowResult::Unreadable:
        return ShownWord(AuditStatus::Unreadable);
    default:
        return ResultText(result);
    }
}

// The count goes in twice: wxPLURAL picks the form by it, and Format prints it.
wxString CountText(RowResult result, std::size_t count)
{
    // One text per result, so that a language can inflect the word after
    // the number, whichever it is.
    switch (result)
    {
    case RowResult::Ok:
        return wxString::Format(wxPLURAL("%zu OK", "%zu OK", count), count);
    case RowResult::Failed:
        return wxString::Format(wxPLURAL("%zu FAILED", "%zu FAILED", count), count);
    case RowResult::Missing:
        return wxString::Format(wxPLURAL("%zu missing", "%zu missing", count), count);
    case RowResult::Unreadable:
        return wxString::Format(wxPLURAL("%zu unreadable", "%zu unreadable", count), count);
    case RowResult::Stopped:
        return wxString::Format(wxPLURAL("%zu stopped", "%zu stopped", count), count);
    case RowResult::Malformed:
        return wxString::Format(wxPLURAL("%zu line not understood", "%zu lines not understood", count), count);
    case RowResult::NotListed:
        return wxString::Format(wxPLURAL("%zu not listed", "%zu not listed", count), count);
    case RowResult::Changed:
        return wxString::Format(wxPLURAL("%zu CHANGED", "%zu CHANGED", count), count);
    case RowResult::Corrupt:
        return wxString::Format(wxPLURAL("%zu CORRUPT", "%zu CORRUPT", count), count);
    case RowResult::Moved:
        return wxString::Format(wxPLURAL("%zu MOVED", "%zu MOVED", count), count);
    case RowResult::New:
        return wxString::Format(wxPLURAL("%zu NEW", "%zu NEW", count), count);
    }
    return wxString();
}

// Stopped, NotListed and New count as well, not just failures.
bool IsProblem(RowResult result)
{
    return result != RowResult::Ok;
}

wxString VisibleControls(const wxString& name)
{
    wxString shown;
    shown.reserve(name.length());
    for (const wxUniChar c : name)
    {
        const wxUint32 code = c.GetValue();
        const bool reorders = (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
                              code == 0x200E || code == 0x200F || code == 0x061C;
        // At least four hex digits are printed, so 0x61C becomes "<U+061C>"; a name without such
        // controls comes back unchanged.
        if (reorders)
            shown += wxString::Format("<U+%04X>", static_cast<unsigned>(code));
        else
            shown += c;
    }
    return shown;
}

namespace
{

// A name longer than any path a system takes is cut rather than wrapped
// around the 16-bit size.
std::string_view Capped(std::string_view text)
{
    return text.substr(0, std::numeric_limits<std::uint16_t>::max());
}

// Upper-case digits are refused: Text writes lower case, so a packed "AB" would come back as "ab".
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A digest's text as the engine writes it: lower-case hex, two digits a byte.
bool IsHexBytes(std::string_view text)
{
    // Only the form counts: a reason that reads "dead" is packed too, and comes back the same. An
    // odd length makes no whole bytes, so it stays text.
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](char c) { return HexValue(c) >= 0; });
}

constexpr char kHexDigits[] = "0123456789abcdef";

// A row's text read one character at a time, as Text would give it after a
// prefix: what a sort compares without making the text.
struct TextReader
{
    std::string_view prefix;
    std::string_view stored;
    bool hex;

    std::size_t Size() const { return prefix.size() + (hex ? 2 * stored.size() : stored.size()); }
    // k must be below Size(). Characters come out unsigned, so bytes from 0x80 up sort after
    // ASCII, as they do when TextLess compares string views.
    unsigned char At(std::size_t k) const
    {
        if (k < prefix.size())
            return static_cast<unsigned char>(prefix[k]);
        // With a five-character prefix and hex, k = 8 leaves 3: the second stored byte (3 / 2 =
        // 1), and its low digit, as 3 is odd.
        k -= prefix.size();
        if (!hex)
            return static_cast<unsigned char>(stored[k]);
        const unsigned char byte = static_cast<unsigned char>(stored[k / 2]);
        return static_cast<unsigned char>(kHexDigits[k % 2 == 0 ? byte >> 4 : byte & 0xF]);
    }
};

} // namespace

void ResultRows::Add(std::string_view name, const DigestAlgorithm* algorithm, RowResult result, std::string_view text,
                     bool byLength)
{
    name = Capped(name);
    const bool hex = IsHexBytes(text);
    // Hex is tested before the cut because a digest may be twice as long as plain text: 131070
    // digits make the 65535 bytes textSize can hold. The cut is even, so it splits no pair of
    // digits.
    text = hex ? text.substr(0, 2 * std::numeric_limits<std::uint16_t>::max()) : Capped(text);
    const std::size_t textBytes = hex ? text.size() / 2 : text.size();
    Row row{};
    std::uint64_t at = 0;
    char* bytes = Reserve(name.size() + textBytes, at);
    // Position 0x100000005 is kept as atLow 5 and atHigh 1; Bytes joins them again.
    row.atLow = static_cast<std::uint32_t>(at);
    row.atHigh = static_cast<std::uint8_t>(at >> 32);
    row.nameSize = static_cast<std::uint16_t>(name.size());
    std::copy(name.begin(), name.end(), bytes);
    bytes += name.size();
    row.textSize = static_cast<std::uint16_t>(textBytes);
    if (hex)
        for (std::size_t k = 0; k < textBytes; ++k)
            bytes[k] = static_cast<char>(HexValue(text[2 * k]) << 4 | HexValue(text[2 * k + 1]));
    else
        std::copy(text.begin(), text.end(), bytes);
    row.algorithm = kNone;
    const auto catalogue = DigestCatalogue();
    // Matched by address, not by name: algorithm must point into the catalogue itself, and null or
    // a pointer to a copy leaves kNone.
    for (std::size_t i = 0; algorithm && i < catalogue.size(); ++i)
        if (&catalogue[i] == algorithm)
            row.algorithm = static_cast<std::uint8_t>(i);
    row.result = result;
    row.flags = static_cast<std::uint8_t>((byLength ? kByLength : 0) | (hex ? kHexBytes : 0));
    // Rows 0, 8192 and so on start a new array. Its memory is not initialised, so nothing at or
    // past m_size may be read.
    if (m_size % kRowsPerBlock == 0)
        m_rows.push_back(std::make_unique_for_overwrite<Row[]>(kRowsPerBlock));
    m_rows.back()[m_size % kRowsPerBlock] = row;
    ++m_size;
    ++m_counts[static_cast<std::size_t>(result)];
}

char* ResultRows::Reserve(std::size_t size, std::uint64_t& at)
{
    // A row's bytes stay in one block: a block ends early rather than split one.
    if (m_blockUsed + size > kBlockSize)
    {
        // m_blockUsed starts at kBlockSize, so the first bytes reserved open the first block. A
        // capped name and text take 131070 bytes at most, which an empty block always holds.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        m_blockBytes += kBlockSize;
        m_blockUsed = 0;
    }
    // With two blocks and 100 bytes used in the second, at is 1048576 + 100, and its remainder by
    // kBlockSize is the offset 100 again.
    at = (m_blocks.size() - 1) * kBlockSize + m_blockUsed;
    m_blockUsed += size;
    return m_blocks.back().get() + (at % kBlockSize);
}

std::string ResultRows::Text(std::size_t i) const
{
    const std::string_view stored = Stored(At(i));
    if (!(At(i).flags & kHexBytes))
        return std::string(stored);
    std::string text(2 * stored.size(), '\0');
    for (std::size_t k = 0; k < stored.size(); ++k)
    {
        const unsigned char byte = static_cast<unsigned char>(stored[k]);
        text[2 * k] = kHexDigits[byte >> 4];
        text[2 * k + 1] = kHexDigits[byte & 0xF];
    }
    return text;
}

// TextLess comes here when just one text is hex or either row is MOVED, as stored bytes then no
// longer sort like the text shown.
bool ResultRows::TextLessAsRead(std::size_t a, std::size_t b, std::string_view movedPrefix) const
{
    const bool hexA = (At(a).flags & kHexBytes) != 0;
    const bool hexB = (At(b).flags & kHexBytes) != 0;
    const std::string_view x = Stored(At(a)), y = Stored(At(b));
    const TextReader p{Result(a) == RowResult::Moved ? movedPrefix : std::string_view(), x, hexA};
    const TextReader q{Result(b) == RowResult::Moved ? movedPrefix : std::string_view(), y, hexB};
    const std::size_t common = std::min(p.Size(), q.Size());
    for (std::size_t k = 0; k < common; ++k)
        if (p.At(k) != q.At(k))
            return p.At(k) < q.At(k);
    // The shorter text comes first when it begins the other; equal texts give false, as a sort's
    // strict order needs.
    return p.Size() < q.Size();
}

std::size_t ResultRows::BytesHeld() const
{
    // Whole blocks count, however little of them is used: a single row of 12 bytes holds 8192 * 12
    // + 1048576 = 1146880.
    return m_rows.size() * kRowsPerBlock * sizeof(Row) + m_blockBytes;
}

const DigestAlgorithm* ResultRows::Algorithm(std::size_t i) const
{
    // The pointer is into the catalogue, so it compares equal to the one given to Add.
    return At(i).algorithm == kNone ? nullptr : &DigestCatalogue()[At(i).algorithm];
}

wxString AuditSummaryText(const ManifestAudit& audit)
{
    wxString summary;
    // A status without files is left out, save OK: an audit with no intact file still says "0 OK".
    for (const AuditStatus status : ManifestAudit::kSummaryOrder)
        if (audit.Count(status) || status == AuditStatus::Ok)
            summary += (summary.empty() ? "" : ", ") + AuditCountText(status, audit.Count(status));
    return summary;
}

RowResult RowResultOf(AuditStatus status)
{
    switch (status)
    {
    case AuditStatus::Ok:
        return RowResult::Ok;
    case AuditStatus::Changed:
        return RowResult::Changed;
    case AuditStatus::Corrupt:
        return RowResult::Corrupt;
    case AuditStatus::Moved:
        return RowResult::Moved;
    case AuditStatus::New:
        return RowResult::New;
    case AuditStatus::Missing:
        return RowResult::Missing;
    case AuditStatus::Unreadable:
        return RowResult::Unreadable;
    }
    // A value outside the enum becomes a problem row, not an OK one.
    return RowResult::Unreadable;
}
