#include "cli/SumLine.h"

namespace cli
{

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

// Undoes the escapes of an escaped name: \\, \n and \r, nothing else.
bool Unescape(std::string_view escaped, std::string& name)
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

bool TakeName(std::string_view raw, bool escaped, std::string& name)
{
    if (raw.find('\0') != std::string_view::npos)
        return false;
    if (escaped)
        return Unescape(raw, name);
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

} // namespace cli
