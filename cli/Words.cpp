#include "cli/Words.h"

#include "cli/Console.h"

#include <vector>

namespace cli
{

std::string Words(const wxString& translated)
{
    return console::ConsoleText(translated.ToStdWstring());
}

std::string EngineWords(const std::string& words)
{
    const wxString english = wxString::FromUTF8(words);
    const wxString& translated = wxGetTranslation(english);
    return translated == english ? words : Words(translated);
}

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of a conversion the patterns use ("s", "d", "u", "zu", "llu"),
// after its '%' and position; 0 when it is none of them.
std::size_t ConversionLength(std::string_view rest)
{
    for (const std::string_view conversion : {"s", "d", "u", "zu", "llu", "lu"})
        if (rest.substr(0, conversion.size()) == conversion)
            return conversion.size();
    return 0;
}

} // namespace

std::string Words(const wxString& translated, std::initializer_list<std::string_view> values)
{
    // The pattern is converted before the values go in: a name's bytes are
    // never read as text.
    const std::string pattern = Words(translated);
    const std::vector<std::string_view> given(values);
    std::string out;
    out.reserve(pattern.size() + 64);
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] != '%' || i + 1 == pattern.size())
        {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%')
        {
            out += '%';
            ++i;
            continue;
        }
        std::size_t at = i + 1;
        std::size_t position = 0;
        while (at < pattern.size() && IsDigit(pattern[at]))
            position = position * 10 + std::size_t(pattern[at++] - '0');
        const bool positional = at < pattern.size() && pattern[at] == '$' && position > 0;
        if (positional)
            ++at;
        else
            at = i + 1;
        const std::size_t length = ConversionLength(std::string_view(pattern).substr(at));
        if (length == 0)
        {
            out += '%';
            continue;
        }
        const std::size_t index = positional ? position - 1 : next++;
        if (index < given.size())
            out.append(given[index]);
        i = at + length - 1;
    }
    return out;
}

} // namespace cli
