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

// Catalogs from a list of folders, each laid out as share/locale is
// (<lang>/LC_MESSAGES/<domain>.mo), the first that has one winning. The
// toolkit's own loader asks for the application object, which the window's
// answers on the terminal come before.
class FolderCatalogs : public wxTranslationsLoader
{
public:
    explicit FolderCatalogs(std::vector<std::filesystem::path> folders) : m_folders(std::move(folders)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        for (const std::filesystem::path& folder : m_folders)
        {
            const std::filesystem::path file = CatalogFile(folder, lang, domain);
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error))
                if (wxMsgCatalog* catalog = wxMsgCatalog::CreateFromFile(PathText(file), domain))
                    return catalog;
        }
        return nullptr;
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        wxArrayString languages;
        for (const std::filesystem::path& folder : m_folders)
        {
            std::error_code error;
            for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error))
            {
                const wxString lang = PathText(entry->path().filename());
                std::error_code ignored;
                if (languages.Index(lang) == wxNOT_FOUND &&
                    std::filesystem::is_regular_file(CatalogFile(folder, lang, domain), ignored))
                    languages.Add(lang);
            }
        }
        return languages;
    }

private:
    static std::filesystem::path CatalogFile(const std::filesystem::path& folder, const wxString& lang,
                                             const wxString& domain)
    {
        return folder / PathOfText(lang) / "LC_MESSAGES" / PathOfText(domain + ".mo");
    }

    std::vector<std::filesystem::path> m_folders;
};

// The language gettext would pick from LANGUAGE, a list such as "fr:de"
// that goes before the locale's own: its first entry that is English (the
// texts as written) or that has the catalog; empty when none.
wxString LanguageFromList(const wxArrayString& available)
{
    const char* list = std::getenv("LANGUAGE");
    if (!list)
        return {};
    const wxArrayString entries = wxSplit(wxString::FromUTF8(list), ':', '\0');
    for (const wxString& entry : entries)
    {
        const wxString base = entry.BeforeFirst('_');
        if (base == "en")
            return entry;
        if (available.Index(entry) != wxNOT_FOUND || available.Index(base) != wxNOT_FOUND)
            return entry;
    }
    return {};
}

} // namespace

void UseUserLanguage(const wxString& catalog, const std::vector<wxString>& firstFolders)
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

    auto* translations = new wxTranslations;
    auto* catalogs = new FolderCatalogs(std::move(folders));
    translations->SetLoader(catalogs); // owned by translations
    wxTranslations::Set(translations); // the toolkit owns it from here on
    if (const wxString listed = LanguageFromList(catalogs->GetAvailableTranslations(catalog)); !listed.empty())
        translations->SetLanguage(listed);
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
