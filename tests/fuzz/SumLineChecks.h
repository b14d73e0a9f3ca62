// What a read sum line promises whatever the text it came from, and what the
// command line makes of it: the algorithms its digest may come from and the
// digest as it is compared.
#pragma once

#include "FuzzCheck.h"

#include "digest/AlgorithmNames.h"
#include "digest/SumsFile.h"
#include "digest/SuppliedDigest.h"

#include <algorithm>
#include <vector>

inline bool FuzzIsHex(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// chooser picks the algorithms given on the command line: 0, none (any row);
// else the catalogue's row chooser - 1, when there is one.
inline void CheckReadSumLine(const SumLine& line, unsigned chooser)
{
    FUZZ_CHECK(FuzzIsHex(line.digest));
    FUZZ_CHECK(line.name.find('\0') == std::string::npos);
    for (const char c : line.tag)
        FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_');

    std::vector<const DigestAlgorithm*> chosen;
    const auto catalogue = DigestCatalogue();
    if (chooser > 0 && chooser <= catalogue.size())
        chosen.push_back(&catalogue[chooser - 1]);
    for (const DigestAlgorithm* row : SumLineAlgorithms(line, chosen))
    {
        FUZZ_CHECK(row != nullptr);
        FUZZ_CHECK(2 * std::size_t(row->digestSize) == line.digest.size());
        FUZZ_CHECK(chosen.empty() || row == chosen.front());
    }
    const wxString normalized = NormalizedSuppliedDigest(wxString(line.digest));
    FUZZ_CHECK(normalized.length() == line.digest.size());
    FUZZ_CHECK(SuppliedDigestMatches(normalized, wxString(line.digest)));
}
