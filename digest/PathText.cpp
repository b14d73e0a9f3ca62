#include "digest/PathText.h"

#include <wx/strconv.h>

// The one place that knows how each system spells a path: on POSIX a path is
// its bytes, whatever they are, decoded for the toolkit as it decodes file
// names; on Windows a path is wide text and listed names are UTF-8.
#ifdef _WIN32

wxString PathText(const std::filesystem::path& path)
{
    return wxString(path.wstring());
}

std::filesystem::path PathOfText(const wxString& text)
{
    return std::filesystem::path(text.ToStdWstring());
}

std::filesystem::path PathOfListedName(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string ListedNameOfPath(const std::filesystem::path& path)
{
    const std::u8string bytes = path.generic_u8string();
    return std::string(bytes.begin(), bytes.end());
}

wxString ListedNameText(std::string_view name)
{
    return wxString::FromUTF8(name.data(), name.size());
}

#else

wxString PathText(const std::filesystem::path& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

std::filesystem::path PathOfText(const wxString& text)
{
    // Through the converter itself rather than wxString::fn_str(), which caches
    // its result inside the string: two threads converting one string would
    // race on that cache.
    const std::wstring wide = text.ToStdWstring();
    const wxCharBuffer bytes = wxConvFileName->cWC2MB(wide.c_str(), wide.size() + 1, nullptr);
    return std::filesystem::path(std::string(bytes.data() ? bytes.data() : ""));
}

std::filesystem::path PathOfListedName(const std::string& name)
{
    return std::filesystem::path(name);
}

std::string ListedNameOfPath(const std::filesystem::path& path)
{
    return path.native();
}

wxString ListedNameText(std::string_view name)
{
    return PathText(PathOfListedName(std::string(name)));
}

#endif
