// The spellings people type for our algorithms on a command line or find in a
// sum file's tag, and the algorithms a digest text of a given length can be,
// both read from the catalogue's rows. The window needs neither (its chooser
// holds the exact display names); every other front end shares these.
#pragma once

#include "digest/Algorithms.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The row for a usual spelling of an algorithm: its display name, its BSD tag
// or one of the row's other spellings, in any case, with or without hyphens
// and underscores ("sha256", "SHA_256", "ripemd-160", "rmd160", "BLAKE2b"),
// and a tool's name, the spelling followed by "sum" ("sha384sum", "b3sum").
// nullptr for anything else, also for a name that fits two rows.
const DigestAlgorithm* FindAlgorithmSpelling(std::string_view spelling);

// Every row whose digest text has length characters, the likeliest first (the
// rows' likelihood; catalogue order between equals).
std::vector<const DigestAlgorithm*> AlgorithmsOfTextLength(std::size_t length);
