// The tag of the BSD form ("SHA256 (name) = digest"), the row's: the usual
// tools' own tag where they have the algorithm, our display name elsewhere.
#pragma once

#include "digest/Algorithms.h"

#include <string>

namespace cli
{

std::string TagOf(const DigestAlgorithm& row);

// The digest text a result line shows: in the row's peer order (CRC32 most
// significant byte first, as every other tool writes it), else as the window
// shows it.
std::string LineDigest(const DigestAlgorithm& row, const wxString& digest);

} // namespace cli
