// The catalogue is the one source of what the engine and the front ends know
// about an algorithm, so every row must be whole: a row added without one of
// its facts fails here rather than in a front end that reads it.
#include "digest/AlgorithmNames.h"
#include "digest/Algorithms.h"
#include "tests/DigestVectors.h"
#include "tests/support/CatalogueRows.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace
{
TALLYHASH_ENGINE_ENVIRONMENT;

bool IsTagCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A row must come with published answers: they fix its digest's length from
// outside the row, and the known-answer suites check its bytes with them.
TEST(CatalogueRows, EveryRowHasKnownAnswersOfItsLength)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        SCOPED_TRACE(row.name);
        std::size_t answers = 0;
        for (const digest_vectors::KnownAnswer& answer : digest_vectors::kKnownAnswers)
            if (std::string_view(answer.algorithm) == row.name)
            {
                ++answers;
                EXPECT_EQ(std::string_view(answer.digest).size(), 2 * row.digestSize) << answer.digest;
            }
        EXPECT_GT(answers, 0u) << "add the algorithm's published vectors to tests/DigestVectors.h";
    }
    for (const digest_vectors::KnownAnswer& answer : digest_vectors::kKnownAnswers)
        EXPECT_NE(FindAlgorithm(answer.algorithm), nullptr) << "a vector for no row: " << answer.algorithm;
}

TEST(CatalogueRows, TheOriginalTenComeFirstInTheirOrder)
{
    const auto rows = DigestCatalogue();
    ASSERT_GE(rows.size(), kOriginalTen.size());
    for (std::size_t i = 0; i < kOriginalTen.size(); ++i)
        EXPECT_EQ(rows[i].name, kOriginalTen[i]);
}

TEST(CatalogueRows, EveryRowHasEveryField)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        ASSERT_NE(row.name, nullptr);
        SCOPED_TRACE(row.name);
        EXPECT_NE(std::string_view(row.name), "");
        EXPECT_GE(row.digestSize, 4u);
        EXPECT_LE(row.digestSize, 64u) << "the digest chain's text buffer";
        ASSERT_NE(row.bsdTag, nullptr);
        EXPECT_NE(std::string_view(row.bsdTag), "");
        for (const char c : std::string_view(row.bsdTag))
            EXPECT_TRUE(IsTagCharacter(c)) << "a sum line's tag cannot hold '" << c << "'";
        EXPECT_NE(row.spellings, nullptr);
        EXPECT_TRUE(row.peerOrder == PeerOrder::AsComputed || row.peerOrder == PeerOrder::BytesReversed);
        EXPECT_GE(row.likelihood, 1u);
        EXPECT_LE(row.likelihood, 100u);
        ASSERT_NE(row.make, nullptr);
        ASSERT_NE(row.make.library, nullptr);
        EXPECT_NE(std::string_view(row.make.library), "");
        ASSERT_NE(row.makeReference.library, nullptr);
        // A reference and the name of its library come together.
        EXPECT_EQ(row.makeReference != nullptr, std::string_view(row.makeReference.library) != "");

        const auto hash = row.make();
        ASSERT_NE(hash, nullptr);
        EXPECT_EQ(hash->DigestSize(), row.digestSize);
        if (row.makeReference)
        {
            const auto reference = row.makeReference();
            ASSERT_NE(reference, nullptr);
            EXPECT_EQ(reference->DigestSize(), row.digestSize);
        }
    }
}

// Every name a row answers to leads back to that row alone: a spelling shared
// by two rows would be refused for both.
TEST(CatalogueRows, NamesTagsAndSpellingsLeadToTheirOwnRow)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindAlgorithm(row.name), &row);
        EXPECT_EQ(FindAlgorithmSpelling(row.name), &row);
        EXPECT_EQ(FindAlgorithmSpelling(row.bsdTag), &row);
        std::string_view rest = row.spellings;
        while (!rest.empty())
        {
            const std::size_t blank = rest.find(' ');
            const std::string word(rest.substr(0, blank));
            EXPECT_EQ(FindAlgorithmSpelling(word), &row) << "spelling " << word;
            EXPECT_EQ(FindAlgorithmSpelling(word + "sum"), &row) << "tool " << word << "sum";
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
    }
}

TEST(CatalogueRows, DisplayNamesAndTagsAreUnique)
{
    std::set<std::string> names, tags;
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(tags.insert(row.bsdTag).second) << row.bsdTag;
    }
}

// An untagged line is tried likeliest first; two rows of one length with the
// same likelihood would leave that order to the catalogue's by accident.
TEST(CatalogueRows, LikelihoodsOfOneLengthDiffer)
{
    std::map<unsigned, std::set<unsigned>> byLength;
    for (const DigestAlgorithm& row : DigestCatalogue())
        EXPECT_TRUE(byLength[row.digestSize].insert(row.likelihood).second)
            << row.name << " shares its likelihood with another row of " << row.digestSize << " bytes";
}

} // namespace
