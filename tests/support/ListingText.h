// What the window writes for a list of files, and the paths' forms the tests
// compare, shared by the tests that choose, drop or hand over files.
#pragma once

#include "digest/PathText.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <initializer_list>
#include <ostream>
#include <string>

// Paths in failure messages as text rather than character codes.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

inline wxArrayString Paths(std::initializer_list<wxString> paths)
{
    wxArrayString out;
    for (const wxString& path : paths)
        out.Add(path);
    return out;
}

// The lines the window writes when files are chosen; nothing for no file.
inline wxString Listing(const wxArrayString& paths)
{
    if (paths.empty())
        return wxString();
    wxString text = wxString('_', 80) + "\n\n" +
                    wxString::Format("%d file(s) selected...\n", static_cast<int>(paths.size()));
    for (const wxString& path : paths)
        text += "File: '" + path + "'\n";
    return text;
}

// The bytes of the file a path names.
inline std::string Bytes(const wxString& path)
{
    return ListedNameOfPath(PathOfText(path));
}
