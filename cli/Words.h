// The command line's messages in the user's language: the texts are marked
// with _() and wxPLURAL, looked up in the program's catalog (the window's),
// and come out in the bytes the console shows. Names and other values are put
// in as they are, bytes that need not be text. Result lines, JSON and records
// are never worded here: they stay the same in every language.
#pragma once

#include <wx/string.h>
#include <wx/translation.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace cli
{

// A translated text (the result of _() or wxPLURAL) as the console shows it.
std::string Words(const wxString& translated);

// A translated pattern with its values put in: each %s, %d, %u, %zu or %llu
// takes the next value, %N$s (any of those with a position) the Nth, so that a
// language may name them in its own order; %% is a percent sign.
std::string Words(const wxString& translated, std::initializer_list<std::string_view> values);

// Words the engine gives in English (a storage risk, the link-loop note), or
// the system's own: the catalog's text for the engine's, as the console shows
// it; anything the catalog does not hold comes back as it is.
std::string EngineWords(const std::string& words);

} // namespace cli
