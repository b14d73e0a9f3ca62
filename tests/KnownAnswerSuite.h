// The published known answers as a parameterised suite: the text path here, by
// name and by method; each platform's test file adds its file-path tests to the
// same suite. Include once per test program, inside no namespace.
#pragma once

#include "digest/Algorithms.h"
#include "digest/Hasher.h"
#include "tests/DigestVectors.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>

namespace digest_vectors
{
// A failure names the vector, not its bytes.
inline void PrintTo(const KnownAnswer& v, std::ostream* out)
{
    *out << v.algorithm << " of " << v.message.size() << " bytes";
}

// The per-algorithm methods of the first ten rows; nullptr for the others.
using HashMethod = const wxString& (Hasher::*)(const wxString&, bool);
inline HashMethod MethodOf(const std::string& name)
{
    const std::pair<const char*, HashMethod> methods[] = {
        {"ADLER32", &Hasher::HashAdler32},      {"CRC32", &Hasher::HashCRC32},          {"MD5", &Hasher::HashMD5},
        {"RIPEMD-160", &Hasher::HashRIPEMD160}, {"RIPEMD-256", &Hasher::HashRIPEMD256}, {"SHA-1", &Hasher::HashSHA1},
        {"SHA-256", &Hasher::HashSHA256},       {"SHA-512", &Hasher::HashSHA512},       {"TIGER", &Hasher::HashTiger},
        {"WHIRLPOOL", &Hasher::HashWhirlpool},
    };
    for (const auto& [algorithm, method] : methods)
        if (name == algorithm)
            return method;
    return nullptr;
}

inline std::string VectorName(const ::testing::TestParamInfo<KnownAnswer>& info)
{
    std::string name = info.param.algorithm;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name + "_" + std::to_string(info.index);
}
} // namespace digest_vectors

class KnownAnswers : public ::testing::TestWithParam<digest_vectors::KnownAnswer>
{
};

// Text is hashed as its UTF-8 bytes up to the first NUL, so only messages
// that are such texts go through the text path; the file path takes them all.
TEST_P(KnownAnswers, TextPathByNameByRowAndByMethod)
{
    const digest_vectors::KnownAnswer& v = GetParam();
    const DigestAlgorithm* row = FindAlgorithm(v.algorithm);
    ASSERT_NE(row, nullptr);
    const wxString text = wxString::FromUTF8(v.message.data(), v.message.size());
    if (v.message.find('\0') != std::string::npos || text.utf8_str().length() != v.message.size())
        return;

    Hasher byName;
    EXPECT_EQ(byName.HashByName(v.algorithm, text, false), v.digest);
    Hasher byRow;
    EXPECT_EQ(byRow.Hash(*row, text, false), v.digest);
    if (const digest_vectors::HashMethod method = digest_vectors::MethodOf(v.algorithm))
    {
        Hasher byMethod;
        EXPECT_EQ((byMethod.*method)(text, false), v.digest);
    }
}

INSTANTIATE_TEST_SUITE_P(Published, KnownAnswers, ::testing::ValuesIn(digest_vectors::kKnownAnswers),
                         digest_vectors::VectorName);
