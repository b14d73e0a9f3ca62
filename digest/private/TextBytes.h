// How the engine turns texts and paths into bytes.
#pragma once

#include "digest/private/Internal.h"

#include <wx/string.h>

#include <filesystem>
#include <string>

namespace digest_detail
{

// A text's UTF-8 bytes up to its first NUL; code units that are no Unicode
// character (a lone surrogate, a value past U+10FFFF) become U+FFFD.
std::string TextBytes(const wxString& text);

// The file the path names, in the form the platform's file API takes it: the
// wide path on Windows, elsewhere the bytes wx made the name from (so that a
// UTF-8 name is found also when the locale is C). A path that no file can
// have (a NUL inside, code units that are no characters) gives an empty path.
std::filesystem::path NativePath(const wxString& path);

// The path as UTF-8, for error texts.
std::string ErrorName(const wxString& path);

} // namespace digest_detail
