/*
 * Looks the UTF-8 text up as a translation key; an unchanged result returns the original bytes.
 */
#include "ui/results/ProblemWords.h"

#include <wx/translation.h>

std::string ProblemWords(const std::string& english)
{
    const wxString text = wxString::FromUTF8(english);
    const wxString& translated = wxGetTranslation(text);
    return translated == text ? english : translated.utf8_string();
}
