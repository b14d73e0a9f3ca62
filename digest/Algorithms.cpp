#include "digest/Algorithms.h"

#include "digest/private/Backend.h"

#include <wx/intl.h>

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/adler32.h>
#include <cryptopp/blake2.h>
#include <cryptopp/crc.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/sha3.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

#include <gcrypt.h>

namespace
{
using HashPtr = std::unique_ptr<CryptoPP::HashTransformation>;
using MakeFunction = HashPtr (*)();

template <class H> HashPtr Make()
{
    return std::make_unique<H>();
}

template <class H> constexpr unsigned Size()
{
    return H::DIGESTSIZE;
}

// The backend where the library serves the algorithm, else the fallback.
template <MakeFunction Backend, MakeFunction Fallback> HashPtr Prefer()
{
    if (HashPtr hash = Backend())
        return hash;
    return Fallback();
}

template <const char* Name, unsigned DigestSize> HashPtr Openssl()
{
    return digest_detail::MakeOpensslDigest(Name, DigestSize);
}

template <int Algorithm, const char* Name, unsigned DigestSize> HashPtr Gcrypt()
{
    return digest_detail::MakeGcryptDigest(Algorithm, Name, DigestSize);
}

// OpenSSL's names (also the names libgcrypt's SHA-3 digesters report).
constexpr char kMd5[] = "MD5";
constexpr char kSha1[] = "SHA1";
constexpr char kSha224[] = "SHA224";
constexpr char kSha256[] = "SHA256";
constexpr char kSha384[] = "SHA384";
constexpr char kSha512[] = "SHA512";
constexpr char kSha512_256[] = "SHA512-256";
constexpr char kSha3_224[] = "SHA3-224";
constexpr char kSha3_256[] = "SHA3-256";
constexpr char kSha3_384[] = "SHA3-384";
constexpr char kSha3_512[] = "SHA3-512";
constexpr char kBlake2b512[] = "BLAKE2B-512";
constexpr char kBlake2s256[] = "BLAKE2S-256";
// The algorithm names the libgcrypt digesters report.
constexpr char kRipemd160[] = "RIPEMD-160";
constexpr char kWhirlpool[] = "Whirlpool";
constexpr char kSha512t256[] = "SHA-512/256";

using CryptoPP::Weak1::MD5;
using namespace CryptoPP;

// SHA-512/256 has no Crypto++ class; libgcrypt's is the independent one.
constexpr auto GcryptSha512_256 = Gcrypt<GCRY_MD_SHA512_256, kSha512t256, 32>;

// Which library serves which algorithm, and whether reading ahead pays, is
// measured, not assumed: bench_hash puts every candidate side by side, and the
// engine's file path with and without reading ahead (ADLER32 in turn: 6.7
// against 5.6 GB/s; CRC32 ahead: 5.8 against 4.8; SHA-256 ahead: +18%).
// SHA-3 from libgcrypt (10-40% ahead of OpenSSL in one run, level in
// another, on a loaded machine), BLAKE2 from OpenSSL (BLAKE2b about 1.5 times
// libgcrypt's, BLAKE2s twice); SHA-224 and SHA-384 go with their siblings,
// every library within noise of the others on the SHA instructions.
//
// The first ten are the original set, in the chooser's original order; the
// rows after them were added later and keep their own order.
const DigestAlgorithm kCatalogue[] = {
    {"ADLER32", Size<Adler32>(), "ADLER32", "", PeerOrder::AsComputed, 20,
     Prefer<digest_detail::MakeLibdeflateAdler32, Make<Adler32>>, Make<Adler32>, "libdeflate", "Crypto++", false},
    {"CRC32", Size<CRC32>(), "CRC32", "", PeerOrder::BytesReversed, 90,
     Prefer<digest_detail::MakeLibdeflateCrc32, Make<CRC32>>, Make<CRC32>, "libdeflate", "Crypto++", true},
    {"MD5", Size<MD5>(), "MD5", "", PeerOrder::AsComputed, 100, Prefer<Openssl<kMd5, Size<MD5>()>, Make<MD5>>,
     Make<MD5>, "OpenSSL", "Crypto++", true},
    {"RIPEMD-160", Size<RIPEMD160>(), "RIPEMD-160", "rmd160", PeerOrder::AsComputed, 30,
     Prefer<Gcrypt<GCRY_MD_RMD160, kRipemd160, Size<RIPEMD160>()>, Make<RIPEMD160>>, Make<RIPEMD160>, "libgcrypt",
     "Crypto++", true},
    {"RIPEMD-256", Size<RIPEMD256>(), "RIPEMD-256", "rmd256", PeerOrder::AsComputed, 10, Make<RIPEMD256>,
     Make<RIPEMD256>, "Crypto++", "Crypto++", true},
    {"SHA-1", Size<SHA1>(), "SHA1", "", PeerOrder::AsComputed, 100, Prefer<Openssl<kSha1, Size<SHA1>()>, Make<SHA1>>,
     Make<SHA1>, "OpenSSL", "Crypto++", true},
    {"SHA-256", Size<SHA256>(), "SHA256", "", PeerOrder::AsComputed, 100,
     Prefer<Openssl<kSha256, Size<SHA256>()>, Make<SHA256>>, Make<SHA256>, "OpenSSL", "Crypto++", true},
    {"SHA-512", Size<SHA512>(), "SHA512", "", PeerOrder::AsComputed, 90,
     Prefer<Openssl<kSha512, Size<SHA512>()>, Make<SHA512>>, Make<SHA512>, "OpenSSL", "Crypto++", true},
    {"TIGER", Size<Tiger>(), "TIGER", "tiger192", PeerOrder::AsComputed, 30, Make<Tiger>, Make<Tiger>, "Crypto++",
     "Crypto++", true},
    {"WHIRLPOOL", Size<Whirlpool>(), "WHIRLPOOL", "", PeerOrder::AsComputed, 20,
     Prefer<Gcrypt<GCRY_MD_WHIRLPOOL, kWhirlpool, Size<Whirlpool>()>, Make<Whirlpool>>, Make<Whirlpool>, "libgcrypt",
     "Crypto++", true},

    {"SHA-224", Size<SHA224>(), "SHA224", "", PeerOrder::AsComputed, 60,
     Prefer<Openssl<kSha224, Size<SHA224>()>, Make<SHA224>>, Make<SHA224>, "OpenSSL", "Crypto++", true},
    {"SHA-384", Size<SHA384>(), "SHA384", "", PeerOrder::AsComputed, 70,
     Prefer<Openssl<kSha384, Size<SHA384>()>, Make<SHA384>>, Make<SHA384>, "OpenSSL", "Crypto++", true},
    // FreeBSD's sha512t256 writes the tag; OpenSSL and Python spell it sha512-256, sha512_256.
    {"SHA-512/256", 32, "SHA512t256", "sha512-256", PeerOrder::AsComputed, 20,
     Prefer<Openssl<kSha512_256, 32>, GcryptSha512_256>, GcryptSha512_256, "OpenSSL", "libgcrypt", true},
    {"SHA3-224", Size<SHA3_224>(), "SHA3-224", "", PeerOrder::AsComputed, 30,
     Prefer<Gcrypt<GCRY_MD_SHA3_224, kSha3_224, Size<SHA3_224>()>, Make<SHA3_224>>, Make<SHA3_224>, "libgcrypt",
     "Crypto++", true},
    {"SHA3-256", Size<SHA3_256>(), "SHA3-256", "", PeerOrder::AsComputed, 50,
     Prefer<Gcrypt<GCRY_MD_SHA3_256, kSha3_256, Size<SHA3_256>()>, Make<SHA3_256>>, Make<SHA3_256>, "libgcrypt",
     "Crypto++", true},
    {"SHA3-384", Size<SHA3_384>(), "SHA3-384", "", PeerOrder::AsComputed, 30,
     Prefer<Gcrypt<GCRY_MD_SHA3_384, kSha3_384, Size<SHA3_384>()>, Make<SHA3_384>>, Make<SHA3_384>, "libgcrypt",
     "Crypto++", true},
    {"SHA3-512", Size<SHA3_512>(), "SHA3-512", "", PeerOrder::AsComputed, 40,
     Prefer<Gcrypt<GCRY_MD_SHA3_512, kSha3_512, Size<SHA3_512>()>, Make<SHA3_512>>, Make<SHA3_512>, "libgcrypt",
     "Crypto++", true},
    // b2sum and rhash write the tag BLAKE2b for the full 512-bit digest.
    {"BLAKE2b-512", Size<BLAKE2b>(), "BLAKE2b", "b2", PeerOrder::AsComputed, 70,
     Prefer<Openssl<kBlake2b512, Size<BLAKE2b>()>, Make<BLAKE2b>>, Make<BLAKE2b>, "OpenSSL", "Crypto++", true},
    {"BLAKE2s-256", Size<BLAKE2s>(), "BLAKE2s", "", PeerOrder::AsComputed, 30,
     Prefer<Openssl<kBlake2s256, Size<BLAKE2s>()>, Make<BLAKE2s>>, Make<BLAKE2s>, "OpenSSL", "Crypto++", true},
    {"BLAKE3", 32, "BLAKE3", "b3", PeerOrder::AsComputed, 60, digest_detail::MakeBlake3, nullptr, "BLAKE3", "", true},
    // xxhsum -H3 and -H2 write the tags XXH3 and XXH128.
    {"XXH3-64", 8, "XXH3", "xxh3_64bits", PeerOrder::AsComputed, 50, digest_detail::MakeXxh3_64, nullptr, "xxHash", "",
     false},
    {"XXH128", 16, "XXH128", "xxh3_128", PeerOrder::AsComputed, 50, digest_detail::MakeXxh128, nullptr, "xxHash", "",
     false},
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
