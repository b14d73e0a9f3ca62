// The spellings people type for our algorithms on a command line or find in a
// sum file's tag, and the algorithms a digest text of a given length can be.
// The window needs neither (its chooser holds the exact display names); every
// other front end shares these.
#pragma once

#include "digest/Algorithms.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The row for a usual spelling of an algorithm: its display name in any case,
// with or without the hyphen or an underscore ("sha256", "SHA_256",
// "ripemd-160"), and the short forms other tools use ("rmd160", "tiger192",
// "crc-32"). nullptr for anything else, also for a name that fits two rows.
const DigestAlgorithm* FindAlgorithmSpelling(std::string_view spelling);

// Every row whose digest text has length characters, in catalogue order: none,
// one, or two where lengths coincide (8, 40, 64 and 128 digits).
std::vector<const DigestAlgorithm*> AlgorithmsOfTextLength(std::size_t length);
