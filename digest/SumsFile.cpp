#include "digest/SumsFile.h"

#include "digest/AlgorithmNames.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace
{

// The white space the usual tools allow around a line's parts.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsHex(std::string_view digits)
{
    if (digits.empty())
        return false;
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

bool IsTagCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool TakeName(std::string_view raw, bool escaped, std::string& name)
{
    if (raw.find('\0') != std::string_view::npos)
        return false;
    if (escaped)
        return UnescapeSumName(raw, name);
    name.assign(raw);
    return true;
}

// "TAG (name) = digest", from just after the tag's opening parenthesis. The
// name runs to the last closing parenthesis, so it may hold parentheses.
bool ParseBsd(std::string_view rest, bool escaped, SumLine& parsed)
{
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return false;
    if (!TakeName(rest.substr(0, close), escaped, parsed.name))
        return false;
    std::size_t i = close + 1;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    if (i == rest.size() || rest[i] != '=')
        return false;
    ++i;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    parsed.digest.assign(rest.substr(i));
    return IsHex(parsed.digest);
}

} // namespace

bool UnescapeSumName(std::string_view escaped, std::string& name)
{
    name.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i)
    {
        if (escaped[i] == '\0')
            return false;
        if (escaped[i] != '\\')
        {
            name += escaped[i];
            continue;
        }
        if (++i == escaped.size())
            return false;
        switch (escaped[i])
        {
        case '\\':
            name += '\\';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

bool SumLineReader::Read(std::string_view line, SumLine& parsed)
{
    parsed = SumLine{};
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    bool escaped = false;
    if (i < line.size() && line[i] == '\\')
    {
        escaped = true;
        ++i;
    }

    // A tag, then "(" or " (": the BSD form.
    std::size_t tagEnd = i;
    while (tagEnd < line.size() && IsTagCharacter(line[tagEnd]))
        ++tagEnd;
    if (tagEnd > i)
    {
        std::size_t open = tagEnd;
        if (open < line.size() && line[open] == ' ')
            ++open;
        if (open < line.size() && line[open] == '(')
        {
            parsed.tag.assign(line.substr(i, tagEnd - i));
            return ParseBsd(line.substr(open + 1), escaped, parsed);
        }
    }

    // The digits, one blank or tab, then a marker or not; the name keeps every
    // character to the line's end.
    std::size_t digitsEnd = i;
    while (digitsEnd < line.size() && !IsBlank(line[digitsEnd]))
        ++digitsEnd;
    parsed.digest.assign(line.substr(i, digitsEnd - i));
    if (!IsHex(parsed.digest) || digitsEnd == line.size())
        return false;
    std::size_t at = digitsEnd + 1;
    const bool marked = at + 1 < line.size() && (line[at] == ' ' || line[at] == '*');
    if (!marked || m_form == Form::Unmarked)
    {
        // A file that began with markers has them on every line: a line
        // without one may be a name with a leading blank someone slipped in.
        if (m_form == Form::Marked || at == line.size())
            return false;
        m_form = Form::Unmarked;
        return TakeName(line.substr(at), escaped, parsed.name);
    }
    m_form = Form::Marked;
    return TakeName(line.substr(at + 1), escaped, parsed.name);
}

namespace
{

// The lines of a list's content that are neither empty nor a comment, each
// with its number, without its line end (LF or CRLF) and without a
// byte-order mark before the first; read turns each into a SumsFileLine, or
// says (false) that it is no line of the list after all.
// The next such line of a stream into line, counting the lines in number;
// false at the stream's end.
bool NextListLine(std::istream& in, char comment, std::string& line, unsigned long long& number)
{
    while (std::getline(in, line))
    {
        // A byte-order mark that some editors put before the first line.
        if (++number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() != comment)
            return true;
    }
    return false;
}

template <typename ReadLine> std::vector<SumsFileLine> ReadListLines(std::string content, char comment, ReadLine read)
{
    std::vector<SumsFileLine> out;
    std::istringstream lines(std::move(content));
    std::string line;
    unsigned long long number = 0;
    while (NextListLine(lines, comment, line, number))
    {
        SumsFileLine parsed;
        parsed.number = number;
        if (read(line, parsed))
            out.push_back(std::move(parsed));
    }
    return out;
}

// One line of a .sfv list: "name CRC", the CRC's eight hexadecimal digits
// last; the name, which may hold blanks of its own, is all before the blanks
// in front of it. Blanks alone make no line.
bool ReadSfvLine(std::string line, SumsFileLine& parsed)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.back()))
        line.pop_back();
    if (line.empty())
        return false;
    // A name is opened by its bytes up to a NUL: another file's name.
    if (line.find('\0') != std::string::npos)
        return true;
    const std::size_t space = line.find_last_of(" \t");
    if (space == std::string::npos)
        return true;
    std::string digest = line.substr(space + 1);
    std::size_t nameEnd = space;
    while (nameEnd > 0 && blank(line[nameEnd - 1]))
        --nameEnd;
    const bool hex = digest.size() == 8 &&
                     std::all_of(digest.begin(), digest.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (!hex || nameEnd == 0)
        return true;
    parsed.readable = true;
    parsed.line.digest = std::move(digest);
    parsed.line.name = line.substr(0, nameEnd);
    parsed.line.tag = "CRC32";
    return true;
}

} // namespace

std::vector<SumsFileLine> ReadSumsText(std::string content)
{
    SumLineReader reader;
    return ReadListLines(std::move(content), '#', [&](const std::string& line, SumsFileLine& parsed) {
        parsed.readable = reader.Read(line, parsed.line);
        return true;
    });
}

bool SumsLineStream::Next(SumsFileLine& line)
{
    if (!NextListLine(m_in, '#', m_text, m_number))
        return false;
    line.number = m_number;
    line.readable = m_reader.Read(m_text, line.line);
    return true;
}

bool SumsLineStream::Failed() const
{
    return m_in.bad();
}

std::vector<SumsFileLine> ReadSfvText(std::string content)
{
    return ReadListLines(std::move(content), ';', ReadSfvLine);
}

std::vector<const DigestAlgorithm*> SumLineAlgorithms(const SumLine& line,
                                                      const std::vector<const DigestAlgorithm*>& chosen)
{
    const std::size_t length = line.digest.size();
    std::vector<const DigestAlgorithm*> rows = chosen.empty() ? AlgorithmsOfTextLength(length) : chosen;
    if (!line.tag.empty())
    {
        const DigestAlgorithm* tagged = FindAlgorithmSpelling(line.tag);
        if (!tagged || (!chosen.empty() && std::find(chosen.begin(), chosen.end(), tagged) == chosen.end()))
            return {};
        rows = {tagged};
    }
    std::erase_if(rows, [&](const DigestAlgorithm* row) { return 2 * std::size_t(row->digestSize) != length; });
    return rows;
}

std::string EscapedSumName(std::string_view name, bool& escaped)
{
    escaped = name.find_first_of("\n\r\\") != std::string_view::npos;
    if (!escaped)
        return std::string(name);
    std::string out;
    out.reserve(name.size() + 4);
    for (const char c : name)
    {
        switch (c)
        {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string SumsLineText(const DigestAlgorithm& row, const std::string& digest, const std::string& name, bool tagged)
{
    bool escaped = false;
    const std::string shown = EscapedSumName(name, escaped);
    std::string line = escaped ? "\\" : "";
    if (tagged)
        line += std::string(row.bsdTag) + " (" + shown + ") = " + digest;
    else
        line += digest + "  " + shown;
    line += '\n';
    return line;
}
