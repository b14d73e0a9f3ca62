#include "digest/Language.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include <clocale>
#include <string_view>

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

} // namespace

void UseUserLanguage(const wxString& catalog, const std::vector<wxString>& firstFolders)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (MessagesAsWritten())
        return;

    for (const wxString& folder : firstFolders)
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath() + wxFILE_SEP_PATH + "locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath() + wxFILE_SEP_PATH + ".." +
                                                         wxFILE_SEP_PATH + "share" + wxFILE_SEP_PATH + "locale");

    auto* translations = new wxTranslations;
    wxTranslations::Set(translations); // owned by the toolkit from here on
    translations->AddStdCatalog();
    translations->AddCatalog(catalog);
}
