// Every catalogue row's digester against its reference (the Crypto++ class it
// stands in for, or another library's) where the machine has one:
// random messages of many lengths, fed in odd pieces, with restarts and reuse
// of one object, must give the same digest bytes. Include once per test
// program, inside no namespace; engine-internal (needs digest/private).
#pragma once

#include "digest/Algorithms.h"
#include "digest/private/Backend.h"

#include <cryptopp/cryptlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <typeinfo>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace backend_equality
{
using Bytes = std::vector<CryptoPP::byte>;

inline Bytes RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = CryptoPP::byte(random());
    return bytes;
}

// The reference's digest; where the machine has no second implementation, the
// row's own digester given the message in one update (its known answers and
// the peers in the script tests vouch for that one).
inline Bytes Reference(const DigestAlgorithm& row, const Bytes& message)
{
    const auto hash = row.makeReference ? row.makeReference() : row.make();
    Bytes digest(hash->DigestSize());
    hash->CalculateDigest(digest.data(), message.data(), message.size());
    return digest;
}

// Puts message into hash in pieces whose sizes cycle through pieces, then
// takes the digest.
inline Bytes InPieces(CryptoPP::HashTransformation& hash, const Bytes& message, const std::vector<std::size_t>& pieces)
{
    std::size_t at = 0;
    for (std::size_t i = 0; at < message.size(); ++i)
    {
        const std::size_t size = std::min(pieces[i % pieces.size()], message.size() - at);
        hash.Update(message.data() + at, size);
        at += size;
    }
    Bytes digest(hash.DigestSize());
    hash.Final(digest.data());
    return digest;
}

inline std::string RowName(const ::testing::TestParamInfo<const DigestAlgorithm*>& info)
{
    std::string name = info.param->name;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

// Around the block sizes (64, 128) and the backends' vector strides, odd
// sizes, and several MiB.
inline const std::size_t kLengths[] = {0,   1,    2,    3,    7,    31,    32,    33,      55,     56,
                                       63,  64,   65,   111,  112,  127,   128,   129,     255,    256,
                                       257, 1000, 4095, 4096, 4097, 65535, 65537, 1048583, 3145735};
} // namespace backend_equality

class BackendEquality : public ::testing::TestWithParam<const DigestAlgorithm*>
{
};

TEST_P(BackendEquality, ServedByItsLibraryWhereOneIsNamed)
{
    const DigestAlgorithm& row = *GetParam();
    const auto hash = row.make();
    const bool isBackend = dynamic_cast<digest_detail::Backend*>(hash.get()) != nullptr;
    // A library that silently fails to serve its rows would leave the
    // reference in place: right digests, none of the speed.
    EXPECT_EQ(isBackend, std::string(row.make.library) != "Crypto++") << row.make.library;
    if (row.makeReference)
    {
        const auto reference = row.makeReference();
        const CryptoPP::HashTransformation& served = *hash;
        const CryptoPP::HashTransformation& referenced = *reference;
        EXPECT_EQ(typeid(served) == typeid(referenced), row.make.library == std::string(row.makeReference.library))
            << "the row's digester is its reference's class exactly when they are one library";
    }
    EXPECT_EQ(hash->DigestSize(), row.digestSize);
}

TEST_P(BackendEquality, SameDigestAsTheReferenceForManyLengthsInOddPieces)
{
    using namespace backend_equality;
    const DigestAlgorithm& row = *GetParam();
    const std::vector<std::vector<std::size_t>> pieceCycles = {
        {std::size_t(1) << 30}, {1}, {3, 61, 64, 65}, {127, 1, 4099}, {65536 + 17, 5}};
    std::uint32_t seed = 1;
    for (std::size_t length : kLengths)
    {
        const Bytes message = RandomBytes(length, seed++);
        const Bytes expected = Reference(row, message);
        for (const auto& pieces : pieceCycles)
        {
            // Byte-at-a-time over several MiB adds time and nothing else.
            if (pieces.front() == 1 && length > 70000)
                continue;
            const auto hash = row.make();
            EXPECT_EQ(InPieces(*hash, message, pieces), expected)
                << row.name << ", " << length << " bytes in pieces of " << pieces.front() << "...";
        }
    }
}

TEST_P(BackendEquality, OneObjectServesManyMessagesAndRestartForgetsInput)
{
    using namespace backend_equality;
    const DigestAlgorithm& row = *GetParam();
    const auto hash = row.make();
    std::uint32_t seed = 100;
    for (std::size_t length : {std::size_t(0), std::size_t(129), std::size_t(1048583), std::size_t(3)})
    {
        const Bytes message = RandomBytes(length, seed++);
        // Final restarts the object, so each message starts clean.
        EXPECT_EQ(InPieces(*hash, message, {77}), Reference(row, message)) << row.name << ", " << length;
    }

    const Bytes junk = RandomBytes(1000, 7);
    const Bytes message = RandomBytes(4097, 8);
    hash->Update(junk.data(), junk.size());
    hash->Restart();
    EXPECT_EQ(InPieces(*hash, message, {4097}), Reference(row, message)) << row.name << " after Restart";

    // A truncated digest is the digest's first bytes, and restarts too.
    const Bytes full = Reference(row, message);
    Bytes truncated(3);
    hash->Update(message.data(), message.size());
    hash->TruncatedFinal(truncated.data(), truncated.size());
    EXPECT_EQ(truncated, Bytes(full.begin(), full.begin() + 3)) << row.name;
    EXPECT_EQ(InPieces(*hash, message, {1000}), full) << row.name << " after a truncated digest";
    EXPECT_THROW(hash->TruncatedFinal(truncated.data(), row.digestSize + 1), CryptoPP::Exception) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BackendEquality, ::testing::ValuesIn([] {
                             std::vector<const DigestAlgorithm*> rows;
                             for (const DigestAlgorithm& row : DigestCatalogue())
                                 rows.push_back(&row);
                             return rows;
                         }()),
                         backend_equality::RowName);
