#include "digest/Algorithms.h"

#include "digest/private/Backend.h"

#include <wx/intl.h>

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/adler32.h>
#include <cryptopp/crc.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

#include <gcrypt.h>

namespace
{
using HashPtr = std::unique_ptr<CryptoPP::HashTransformation>;

template <class H> HashPtr Make()
{
    return std::make_unique<H>();
}

template <class H> constexpr unsigned Size()
{
    return H::DIGESTSIZE;
}

// The backend where the library serves the algorithm, else the Crypto++ class.
template <HashPtr (*Backend)(), class Reference> HashPtr Prefer()
{
    if (HashPtr hash = Backend())
        return hash;
    return std::make_unique<Reference>();
}

template <const char* Name, class Reference> HashPtr Openssl()
{
    return digest_detail::MakeOpensslDigest(Name, Size<Reference>());
}

template <int Algorithm, class Reference> HashPtr Gcrypt()
{
    return digest_detail::MakeGcryptDigest(Algorithm, Reference::StaticAlgorithmName(), Size<Reference>());
}

constexpr char kMd5[] = "MD5";
constexpr char kSha1[] = "SHA1";
constexpr char kSha256[] = "SHA256";
constexpr char kSha512[] = "SHA512";

using CryptoPP::Weak1::MD5;
using namespace CryptoPP;

// Which library serves which algorithm, and whether reading ahead pays, is
// measured, not assumed: bench_hash puts every candidate side by side, and the
// engine's file path with and without reading ahead (ADLER32 in turn: 6.7
// against 5.6 GB/s; CRC32 ahead: 5.8 against 4.8; SHA-256 ahead: +18%).
const DigestAlgorithm kCatalogue[] = {
    {"ADLER32", Size<Adler32>(), Prefer<digest_detail::MakeLibdeflateAdler32, Adler32>, &Hasher::HashAdler32,
     Make<Adler32>, "libdeflate", false},
    {"CRC32", Size<CRC32>(), Prefer<digest_detail::MakeLibdeflateCrc32, CRC32>, &Hasher::HashCRC32, Make<CRC32>,
     "libdeflate", true},
    {"MD5", Size<MD5>(), Prefer<Openssl<kMd5, MD5>, MD5>, &Hasher::HashMD5, Make<MD5>, "OpenSSL", true},
    {"RIPEMD-160", Size<RIPEMD160>(), Prefer<Gcrypt<GCRY_MD_RMD160, RIPEMD160>, RIPEMD160>, &Hasher::HashRIPEMD160,
     Make<RIPEMD160>, "libgcrypt", true},
    {"RIPEMD-256", Size<RIPEMD256>(), Make<RIPEMD256>, &Hasher::HashRIPEMD256, Make<RIPEMD256>, "Crypto++", true},
    {"SHA-1", Size<SHA1>(), Prefer<Openssl<kSha1, SHA1>, SHA1>, &Hasher::HashSHA1, Make<SHA1>, "OpenSSL", true},
    {"SHA-256", Size<SHA256>(), Prefer<Openssl<kSha256, SHA256>, SHA256>, &Hasher::HashSHA256, Make<SHA256>,
     "OpenSSL", true},
    {"SHA-512", Size<SHA512>(), Prefer<Openssl<kSha512, SHA512>, SHA512>, &Hasher::HashSHA512, Make<SHA512>,
     "OpenSSL", true},
    {"TIGER", Size<Tiger>(), Make<Tiger>, &Hasher::HashTiger, Make<Tiger>, "Crypto++", true},
    {"WHIRLPOOL", Size<Whirlpool>(), Prefer<Gcrypt<GCRY_MD_WHIRLPOOL, Whirlpool>, Whirlpool>, &Hasher::HashWhirlpool,
     Make<Whirlpool>, "libgcrypt", true},
};
} // namespace

std::span<const DigestAlgorithm> DigestCatalogue()
{
    return kCatalogue;
}

const DigestAlgorithm* FindAlgorithm(const wxString& name)
{
    for (const DigestAlgorithm& row : kCatalogue)
        if (name == wxGetTranslation(row.name))
            return &row;
    return nullptr;
}
