// The files a sums file lists, as a run's items: each with the algorithm its
// line names, or untagged, the chooser's when the digest's length fits it,
// else every algorithm of that length, the likeliest first.
#pragma once

#include "ui/results/ResultsRun.h"

#include <wx/string.h>

#include <filesystem>
#include <vector>

struct SignedList;

// False with the reason (the system's words) when the file cannot be read.
// A signed list's signature is checked (signature tells how) and the lines
// read are those it signed.
bool ReadSumsFileItems(const std::filesystem::path& sumsFile, const DigestAlgorithm* chooser,
                       std::vector<RunItem>& items, wxString& problem, SignedList& signature);

// Whether a file's name marks it as a sums file: SHA256SUMS, MD5SUMS,
// x.sha256, x.md5, x.sfv...
bool LooksLikeSumsFile(const std::filesystem::path& path);
