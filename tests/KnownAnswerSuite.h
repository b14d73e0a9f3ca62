// The published known answers as a parameterised suite: the text path here, by
// name and by method; each platform's test file adds its file-path tests to the
// same suite. Include once per test program, inside no namespace.
#pragma once

#include "digest/Algorithms.h"
#include "digest/Hasher.h"
#include "tests/DigestVectors.h"

#include <gtest/gtest.h>

#include <string>

namespace digest_vectors
{
inline const DigestAlgorithm* FindRow(const wxString& name)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (name == row.name)
            return &row;
    return nullptr;
}

inline std::string VectorName(const ::testing::TestParamInfo<KnownAnswer>& info)
{
    std::string name = info.param.algorithm;
    std::erase(name, '-');
    return name + "_" + std::to_string(info.index);
}
} // namespace digest_vectors

class KnownAnswers : public ::testing::TestWithParam<digest_vectors::KnownAnswer>
{
};

TEST_P(KnownAnswers, TextPathByNameAndByMethod)
{
    const digest_vectors::KnownAnswer& v = GetParam();
    const DigestAlgorithm* row = digest_vectors::FindRow(v.algorithm);
    ASSERT_NE(row, nullptr);

    Hasher byName;
    EXPECT_EQ(byName.HashByName(v.algorithm, wxString::FromUTF8(v.message), false), v.digest);
    Hasher byMethod;
    EXPECT_EQ((byMethod.*row->method)(wxString::FromUTF8(v.message), false), v.digest);
}

INSTANTIATE_TEST_SUITE_P(Published, KnownAnswers, ::testing::ValuesIn(digest_vectors::kKnownAnswers),
                         digest_vectors::VectorName);
