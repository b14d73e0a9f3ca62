// Verify finds the digest for you: a sums file beside the chosen file that
// lists it (x.iso.sha256, x.iso.md5, SHA256SUMS listing x.iso) gives the
// digest the prompt comes filled with.
#pragma once

#include "digest/Algorithms.h"

#include <wx/string.h>

#include <filesystem>

struct SidecarDigest
{
    wxString digest; // as the sums file writes it; empty: none found
    std::filesystem::path source;
    // When the sums file is signed: what its signature means and says. A
    // list whose signature speaks against it fills nothing in.
    wxString signatureHeadline;
    wxString signatureVerdicts;
    bool distrusted = false;
};

// The digest of file that a sums file beside it lists, of the chooser's
// algorithm when one is chosen (by the line's tag, or else by its length).
// The lists are read off the window's thread; the window's events go on
// meanwhile, so call it only where a run holds the commands back.
SidecarDigest FindSidecarDigest(const std::filesystem::path& file, const DigestAlgorithm* chooser);

// What the prompt adds when a digest was found: where it came from, and who
// signed the list. Empty when none was, so that the prompt is then as it
// always was.
wxString SidecarNote(const SidecarDigest& found);
