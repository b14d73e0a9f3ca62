/*
 * Converts between std::filesystem paths, listed names and the toolkit's text: wide strings and
 * UTF-8 serve on Windows, while POSIX bytes go through the toolkit's file name conversion in both
 * directions.
 */
#include "ui/PathText.h"

#include <wx/strconv.h>

#include <string>

wxString PathText(const std::filesystem::path& path)
{
#ifdef _WIN32
    return wxString(path.wstring());
#else
    return wxString(path.c_str(), *wxConvFileName);
#endif
}

std::filesystem::path PathOfText(const wxString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.ToStdWstring());
#else
    return std::filesystem::path(std::string(text.fn_str()));
#endif
}

wxString ListedNameText(std::string_view name)
{
#ifdef _WIN32
    return wxString::FromUTF8(name.data(), name.size());
#else
    return wxString(std::string(name).c_str(), *wxConvFileName);
#endif
}
