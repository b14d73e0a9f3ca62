// Every file Tallyhash saves (digests, reports, shred records, manifests) is
// written to a new file beside the old one, synced, and renamed over it: a
// save that fails (a full disk, a device gone) leaves the old file exactly as
// it was, and says why in the system's words.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string_view>

struct SaveOutcome
{
    bool saved = false;
    wxString reason; // the system's words when not saved
};

// Replaces the content of the file at path with content, or creates it.
SaveOutcome SaveWhole(const std::filesystem::path& path, std::string_view content);

// Adds added at the end of the file at path, or creates it: the old content
// and the new go to the new file together, so the old lines are never at risk.
SaveOutcome SaveAppended(const std::filesystem::path& path, std::string_view added);
