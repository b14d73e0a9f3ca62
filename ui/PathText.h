// Paths between the engine's std::filesystem form and the toolkit's text.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string_view>

// The path as the toolkit shows and takes it: on POSIX its bytes decoded as
// the toolkit decodes file names (any bytes come back whole).
wxString PathText(const std::filesystem::path& path);
std::filesystem::path PathOfText(const wxString& text);
// A listed name (bytes on POSIX, UTF-8 on Windows) as text.
wxString ListedNameText(std::string_view name);
