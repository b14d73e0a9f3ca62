#include "digest/Language.h"

#include "digest/PathText.h"
#include "digest/private/Platform.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>
#include <system_error>

namespace
{

// Whether the C library shows messages as written: "C", "POSIX", "C.UTF-8".
bool MessagesAsWritten()
{
#ifdef LC_MESSAGES
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string_view name = messages ? messages : "C";
    return name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
#else
    return false; // the system names the user's languages itself
#endif
}

// The languages the user asks for, in gettext's order: LANGUAGE's list
// ("fr:de"), then the locale's ("de_DE.UTF-8" gives de_DE). Empty where the
// system names the user's languages itself (Windows).
std::vector<wxString> WantedLanguages()
{
    std::vector<wxString> wanted;
    if (const char* list = std::getenv("LANGUAGE"))
        for (const wxString& entry : wxSplit(wxString::FromUTF8(list), ':', '\0'))
            if (!entry.empty())
                wanted.push_back(entry);
#ifdef LC_MESSAGES
    if (const char* messages = std::setlocale(LC_MESSAGES, nullptr))
    {
        const wxString locale = wxString::FromUTF8(messages).BeforeFirst('.').BeforeFirst('@');
        if (!locale.empty())
            wanted.push_back(locale);
    }
#endif
    return wanted;
}

// Catalogs from a list of folders, each laid out as share/locale is
// (<lang>/LC_MESSAGES/<domain>.mo), the first that has one winning. Only the
// languages the user asks for are looked at, when they are known: the
// system's folder holds hundreds, and a start of the command line must stay
// quick. The toolkit's own loader asks for the application object, which the
// window's answers on the terminal come before.
class FolderCatalogs : public wxTranslationsLoader
{
public:
    FolderCatalogs(std::vector<std::filesystem::path> folders, std::vector<wxString> wanted)
        : m_folders(std::move(folders))
    {
        for (const wxString& lang : wanted)
            for (const wxString& candidate : {lang, lang.BeforeFirst('_')})
                if (m_candidates.Index(candidate) == wxNOT_FOUND)
                    m_candidates.Add(candidate);
    }

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        for (const std::filesystem::path& folder : m_folders)
            if (Has(folder, lang, domain))
                if (wxMsgCatalog* catalog = wxMsgCatalog::CreateFromFile(PathText(CatalogFile(folder, lang, domain)),
                                                                         domain))
                    return catalog;
        return nullptr;
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        wxArrayString languages;
        const auto add = [&](const std::filesystem::path& folder, const wxString& lang) {
            if (languages.Index(lang) == wxNOT_FOUND && Has(folder, lang, domain))
                languages.Add(lang);
        };
        for (const std::filesystem::path& folder : m_folders)
        {
            if (!m_candidates.empty())
            {
                for (const wxString& lang : m_candidates)
                    add(folder, lang);
                continue;
            }
            std::error_code error;
            for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error))
                add(folder, PathText(entry->path().filename()));
        }
        return languages;
    }

private:
    static std::filesystem::path CatalogFile(const std::filesystem::path& folder, const wxString& lang,
                                             const wxString& domain)
    {
        return folder / PathOfText(lang) / "LC_MESSAGES" / PathOfText(domain + ".mo");
    }
    static bool Has(const std::filesystem::path& folder, const wxString& lang, const wxString& domain)
    {
        std::error_code error;
        return std::filesystem::is_regular_file(CatalogFile(folder, lang, domain), error);
    }

    std::vector<std::filesystem::path> m_folders;
    wxArrayString m_candidates;
};

} // namespace

void UseUserLanguage(const wxString& catalog, bool toolkitTexts, const std::vector<wxString>& firstFolders)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (MessagesAsWritten())
        return;

    std::vector<std::filesystem::path> folders;
    for (const wxString& folder : firstFolders)
        folders.push_back(PathOfText(folder));
    const std::filesystem::path program = platform::ProgramFile();
    if (!program.empty())
    {
        folders.push_back(program.parent_path() / "locale");
        folders.push_back(program.parent_path().parent_path() / "share" / "locale");
    }
    // The system's catalogs, where the toolkit's own are installed (wx3.2-i18n).
    folders.emplace_back("/usr/share/locale");

    const std::vector<wxString> wanted = WantedLanguages();
    auto* catalogs = new FolderCatalogs(std::move(folders), wanted);
    const wxArrayString available = catalogs->GetAvailableTranslations(catalog);
    // The first language asked for that is English (the texts as written) or
    // has the catalog, as gettext picks it; else the first asked for, whose
    // toolkit texts may still be there.
    wxString language = wanted.empty() ? wxString() : wanted.front();
    for (const wxString& lang : wanted)
    {
        const wxString base = lang.BeforeFirst('_');
        if (base == "en" || available.Index(lang) != wxNOT_FOUND || available.Index(base) != wxNOT_FOUND)
        {
            language = lang;
            break;
        }
    }
    if (language.BeforeFirst('_') == "en")
    {
        delete catalogs;
        return;
    }

    auto* translations = new wxTranslations;
    translations->SetLoader(catalogs); // owned by translations
    wxTranslations::Set(translations); // the toolkit owns it from here on
    if (!language.empty())
        translations->SetLanguage(language);
    if (toolkitTexts)
        translations->AddStdCatalog();
    translations->AddCatalog(catalog);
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

std::string FillPattern(std::string_view pattern, std::initializer_list<std::string_view> values)
{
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

std::string TranslatedWords(const char* pattern, std::initializer_list<std::string_view> values)
{
    return FillPattern(wxGetTranslation(pattern).utf8_string(), values);
}
