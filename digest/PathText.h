// Paths between the engine's std::filesystem form, the bytes that command lines,
// sums files and folder listings carry, and the toolkit's text. Every part of
// Tallyhash converts through these, so a name comes back as it went in.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>
#include <string_view>

// The path as the toolkit shows and takes it: the wide form on Windows,
// elsewhere its bytes decoded the way the toolkit decodes file names (any
// bytes, UTF-8 or not, come back whole).
wxString PathText(const std::filesystem::path& path);
// The path a text names, up to its first NUL (the reverse of PathText).
std::filesystem::path PathOfText(const wxString& text);

// A listed name (bytes on POSIX, UTF-8 on Windows) as a path, and a path as a
// name (each the other's reverse).
std::filesystem::path PathOfListedName(const std::string& name);
std::string ListedNameOfPath(const std::filesystem::path& path);
// A listed name as text.
wxString ListedNameText(std::string_view name);
