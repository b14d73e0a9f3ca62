#include "digest/AlgorithmNames.h"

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

// Short forms of other tools, folded, with the display name each stands for.
struct Alias
{
    const char* folded;
    const char* displayName;
};
constexpr Alias kAliases[] = {
    {"rmd160", "RIPEMD-160"},
    {"rmd256", "RIPEMD-256"},
    {"tiger192", "TIGER"},
};

} // namespace

const DigestAlgorithm* FindAlgorithmSpelling(std::string_view spelling)
{
    const std::string folded = Folded(spelling);
    if (folded.empty())
        return nullptr;
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (folded == Folded(row.name))
            return &row;
    for (const Alias& alias : kAliases)
        if (folded == alias.folded)
            for (const DigestAlgorithm& row : DigestCatalogue())
                if (std::string_view(row.name) == alias.displayName)
                    return &row;
    return nullptr;
}

std::vector<const DigestAlgorithm*> AlgorithmsOfTextLength(std::size_t length)
{
    std::vector<const DigestAlgorithm*> rows;
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (2 * std::size_t(row.digestSize) == length)
            rows.push_back(&row);
    return rows;
}
