// The common shape of a digester from another library behind Crypto++'s hash
// interface: the digest chain, the catalogue and every caller see only
// HashTransformation, and a backend's digest bytes are exactly those of the
// Crypto++ class it stands in for.
#pragma once

#include "digest/private/Internal.h"

#include "digest/Algorithms.h"

#include <cryptopp/cryptlib.h>

#include <algorithm>
#include <memory>
#include <string>

namespace digest_detail
{

class Backend : public CryptoPP::HashTransformation
{
public:
    Backend(const char* algorithmName, unsigned digestSize) : m_name(algorithmName), m_digestSize(digestSize) {}

    std::string AlgorithmName() const override { return m_name; }
    unsigned int DigestSize() const override { return m_digestSize; }

    // Crypto++'s contract: the digest's first size bytes, then a fresh state.
    void TruncatedFinal(CryptoPP::byte* digest, std::size_t size) override
    {
        ThrowIfInvalidTruncatedSize(size);
        CryptoPP::byte full[kMaxDigestSize];
        Digest(full);
        std::copy(full, full + size, digest);
        Restart();
    }

protected:
    static constexpr unsigned kMaxDigestSize = 64;
    // Writes the whole digest of what was put since the last restart.
    virtual void Digest(CryptoPP::byte* out) = 0;

private:
    std::string m_name;
    unsigned m_digestSize;
};

// Each returns nullptr where the library refuses the algorithm (a policy that
// forbids it, say); the catalogue then falls back to the row's reference.
std::unique_ptr<CryptoPP::HashTransformation> MakeLibdeflateCrc32();
std::unique_ptr<CryptoPP::HashTransformation> MakeLibdeflateAdler32();
// name: OpenSSL's name for the digest ("MD5", "SHA512"...).
std::unique_ptr<CryptoPP::HashTransformation> MakeOpensslDigest(const char* name, unsigned digestSize);
// algorithm: libgcrypt's GCRY_MD_* number.
std::unique_ptr<CryptoPP::HashTransformation> MakeGcryptDigest(int algorithm, const char* name, unsigned digestSize);
// The algorithms' own libraries, which never refuse: there is nothing else to
// fall back to.
std::unique_ptr<CryptoPP::HashTransformation> MakeXxh3_64();
std::unique_ptr<CryptoPP::HashTransformation> MakeXxh128();
std::unique_ptr<CryptoPP::HashTransformation> MakeBlake3();

template <const char* Name, unsigned DigestSize> std::unique_ptr<CryptoPP::HashTransformation> MakeOpenssl()
{
    return MakeOpensslDigest(Name, DigestSize);
}

template <int Algorithm, const char* Name, unsigned DigestSize>
std::unique_ptr<CryptoPP::HashTransformation> MakeGcrypt()
{
    return MakeGcryptDigest(Algorithm, Name, DigestSize);
}

// Each adapter as the catalogue's rows take it: its maker with its library's
// name, written here beside the maker and nowhere else.
inline constexpr Digester kLibdeflateCrc32{MakeLibdeflateCrc32, "libdeflate"};
inline constexpr Digester kLibdeflateAdler32{MakeLibdeflateAdler32, "libdeflate"};
template <const char* Name, unsigned DigestSize>
inline constexpr Digester kOpenssl{MakeOpenssl<Name, DigestSize>, "OpenSSL"};
template <int Algorithm, const char* Name, unsigned DigestSize>
inline constexpr Digester kGcrypt{MakeGcrypt<Algorithm, Name, DigestSize>, "libgcrypt"};
inline constexpr Digester kXxh3_64{MakeXxh3_64, "xxHash"};
inline constexpr Digester kXxh128{MakeXxh128, "xxHash"};
inline constexpr Digester kBlake3{MakeBlake3, "BLAKE3"};

} // namespace digest_detail
