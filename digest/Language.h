// The user's language for the words both front ends show. The engine's own
// words for users (the storage risks, the link-loop note) are marked with
// wxTRANSLATE and translated where a front end shows them.
#pragma once

#include <wx/string.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Takes the C library's locale from the environment, but keeps numbers as
// machines read them (LC_NUMERIC "C": sums, JSON, manifests and reports are
// the same in every language), and loads the catalog named (tallyhash) for
// the user's language. The catalogs are looked up in
// the folders given, then in locale/ beside the program (a build folder, the
// Windows package), the program's installed ../share/locale, and the
// system's. The language is gettext's: the first of LANGUAGE's list that is
// English or has the catalog, else the locale's (LC_ALL, LC_MESSAGES, LANG).
// Under the C or POSIX locale every text stays as written, whatever LANGUAGE
// says.
// toolkitTexts: the toolkit's own catalog too, for its stock buttons and
// dialogs (a window's; the command line shows none).
void UseUserLanguage(const wxString& catalog, bool toolkitTexts, const std::vector<wxString>& firstFolders = {});

// A pattern with its values put in as they are (bytes, never read as text):
// each %s, %d, %u, %zu or %llu takes the next value, %N$s (any of those with
// a position) the Nth, so that a language may name them in its own order; %%
// is a percent sign.
std::string FillPattern(std::string_view pattern, std::initializer_list<std::string_view> values);

// The engine's own words for users that are more than a fixed text (a
// signature's verdict): the pattern (marked with wxTRANSLATE) in the user's
// language, as UTF-8, with its values put in.
std::string TranslatedWords(const char* pattern, std::initializer_list<std::string_view> values);
