#include "cli/Words.h"

#include "cli/Console.h"
#include "digest/Language.h"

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

std::string Words(const wxString& translated, std::initializer_list<std::string_view> values)
{
    // The pattern is converted before the values go in: a name's bytes are
    // never read as text.
    return FillPattern(Words(translated), values);
}

} // namespace cli
