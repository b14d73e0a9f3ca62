// The catalogue's rows as the tests reach them: by name, and with what a row
// is known to give, taken from the published vectors rather than from the row.
#pragma once

#include "digest/Algorithms.h"
#include "tests/DigestVectors.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// The row of a display name; a name no row has stops the test.
inline const DigestAlgorithm& RowNamed(const char* name)
{
    const DigestAlgorithm* row = FindAlgorithm(name);
    if (!row)
        throw std::logic_error(std::string("no row ") + name);
    return *row;
}

// The original ten, in the chooser's original order: the catalogue lists them
// first, and every later row comes after them.
inline const std::vector<std::string> kOriginalTen = {"ADLER32", "CRC32",   "MD5",     "RIPEMD-160", "RIPEMD-256",
                                                      "SHA-1",   "SHA-256", "SHA-512", "TIGER",      "WHIRLPOOL"};

// The length of the row's digest text as its published vectors write it; 0
// for a row with no known answer.
inline std::size_t KnownTextLength(const DigestAlgorithm& row)
{
    for (const digest_vectors::KnownAnswer& answer : digest_vectors::kKnownAnswers)
        if (std::string(answer.algorithm) == row.name)
            return std::strlen(answer.digest);
    return 0;
}
