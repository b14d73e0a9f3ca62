#include "ui/results/ResultRows.h"

#include "digest/Manifest.h"

#include <wx/intl.h>

#include <algorithm>
#include <limits>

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
        return AuditStatusWord(AuditStatus::Changed);
    case RowResult::Corrupt:
        return AuditStatusWord(AuditStatus::Corrupt);
    case RowResult::Moved:
        return AuditStatusWord(AuditStatus::Moved);
    case RowResult::New:
        return AuditStatusWord(AuditStatus::New);
    }
    return wxString();
}

wxString AuditResultText(RowResult result)
{
    switch (result)
    {
    case RowResult::Ok:
        return AuditStatusWord(AuditStatus::Ok);
    case RowResult::Missing:
        return AuditStatusWord(AuditStatus::Missing);
    case RowResult::Unreadable:
        return AuditStatusWord(AuditStatus::Unreadable);
    default:
        return ResultText(result);
    }
}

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

} // namespace

void ResultRows::Add(std::string_view name, const DigestAlgorithm* algorithm, RowResult result, std::string_view text,
                     bool byLength)
{
    name = Capped(name);
    text = Capped(text);
    Row row{};
    row.at = m_text.size();
    row.nameSize = static_cast<std::uint16_t>(name.size());
    m_text.append(name);
    row.textSize = static_cast<std::uint16_t>(text.size());
    m_text.append(text);
    row.algorithm = kNone;
    const auto catalogue = DigestCatalogue();
    for (std::size_t i = 0; algorithm && i < catalogue.size(); ++i)
        if (&catalogue[i] == algorithm)
            row.algorithm = static_cast<std::uint8_t>(i);
    row.result = result;
    row.byLength = byLength;
    m_rows.push_back(row);
    ++m_counts[static_cast<std::size_t>(result)];
}

std::string_view ResultRows::Name(std::size_t i) const
{
    return std::string_view(m_text).substr(m_rows[i].at, m_rows[i].nameSize);
}

std::string_view ResultRows::Text(std::size_t i) const
{
    return std::string_view(m_text).substr(m_rows[i].at + m_rows[i].nameSize, m_rows[i].textSize);
}

const DigestAlgorithm* ResultRows::Algorithm(std::size_t i) const
{
    return m_rows[i].algorithm == kNone ? nullptr : &DigestCatalogue()[m_rows[i].algorithm];
}
