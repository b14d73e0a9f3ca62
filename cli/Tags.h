// The tag of the BSD form ("SHA256 (name) = digest"): the usual tools' own tag
// where they have the algorithm, our display name elsewhere.
#pragma once

#include "digest/Algorithms.h"

#include <string>

namespace cli
{

std::string TagOf(const DigestAlgorithm& row);

// The digest text a result line shows: as the window shows it, except CRC32,
// which goes most significant byte first as every other tool writes it.
std::string LineDigest(const DigestAlgorithm& row, const wxString& digest);

} // namespace cli
