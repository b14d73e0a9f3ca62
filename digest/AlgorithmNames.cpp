/*
 * Matches typed spellings and digest lengths against the catalogue's rows, keeping no state. A
 * spelling and each row's names are folded the same way before they are compared, and a spelling
 * that two rows answer to yields no row. A length gives all fitting rows, ordered by likelihood.
 */
#include "digest/AlgorithmNames.h"

#include <algorithm>
#include <string>

namespace
{

// Lower case, with the separators people put in or leave out removed.
std::string Folded(std::string_view spelling)
{
    std::string folded;
    folded.reserve(spelling.size());
    for (const char c : spelling)
    {
        if (c == '-' || c == '_')
            continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

// Whether the row answers to folded: its name, its tag, or a spelling of its list.
bool Answers(const DigestAlgorithm& row, const std::string& folded)
{
    if (folded == Folded(row.name) || folded == Folded(row.bsdTag))
        return true;
    std::string_view rest = row.spellings;
    while (!rest.empty())
    {
        const std::size_t blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        // Two blanks in a row give an empty word, which is skipped.
        if (!word.empty() && folded == Folded(word))
            return true;
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return false;
}

const DigestAlgorithm* OnlyRowAnswering(const std::string& folded)
{
    const DigestAlgorithm* found = nullptr;
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (Answers(row, folded))
        {
            if (found)
                return nullptr;
            found = &row;
        }
    return found;
}

} // namespace

const DigestAlgorithm* FindAlgorithmSpelling(std::string_view spelling)
{
    const std::string folded = Folded(spelling);
    // A spelling of separators alone, such as "--", folds to nothing.
    if (folded.empty())
        return nullptr;
    if (const DigestAlgorithm* row = OnlyRowAnswering(folded))
        return row;
    constexpr std::string_view kTool = "sum";
    // The whole spelling goes first, so the ending is cut only when no single row answered:
    // "sha384sum" becomes "sha384". A bare "sum" is left alone.
    if (folded.size() > kTool.size() && folded.ends_with(kTool))
        return OnlyRowAnswering(folded.substr(0, folded.size() - kTool.size()));
    return nullptr;
}

std::vector<const DigestAlgorithm*> AlgorithmsOfTextLength(std::size_t length)
{
    std::vector<const DigestAlgorithm*> rows;
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (2 * std::size_t(row.digestSize) == length)
            rows.push_back(&row);
    // Eight digits give CRC32 (90) before ADLER32 (20), though the catalogue has them the other
    // way round.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DigestAlgorithm* a, const DigestAlgorithm* b) { return a->likelihood > b->likelihood; });
    return rows;
}
