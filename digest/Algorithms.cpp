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
using namespace digest_detail;

template <class H> HashPtr Make()
{
    return std::make_unique<H>();
}

template <class H> constexpr unsigned Size()
{
    return H::DIGESTSIZE;
}

template <class H> constexpr Digester kCryptopp{Make<H>, "Crypto++"};
constexpr Digester kNone{nullptr, ""};

// The backend where the library serves the algorithm, else the fallback; the
// library named is the one asked first.
template <const Digester& Served, const Digester& Fallback> HashPtr MakePreferred()
{
    if (HashPtr hash = Served())
        return hash;
    return Fallback();
}
template <const Digester& Served, const Digester& Fallback>
constexpr Digester kPreferred{MakePreferred<Served, Fallback>, Served.library};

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

// OpenSSL's, else Crypto++'s.
template <const char* Name, class H>
constexpr const Digester& kOpensslOr = kPreferred<kOpenssl<Name, Size<H>()>, kCryptopp<H>>;
// libgcrypt's, else Crypto++'s.
template <int Algorithm, const char* Name, class H>
constexpr const Digester& kGcryptOr = kPreferred<kGcrypt<Algorithm, Name, Size<H>()>, kCryptopp<H>>;
// SHA-512/256 has no Crypto++ class; libgcrypt's is the independent one.
constexpr const Digester& kGcryptSha512_256 = kGcrypt<GCRY_MD_SHA512_256, kSha512t256, 32>;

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
// clang-format off
constexpr DigestAlgorithm kCatalogue[] = {
    {.name = "ADLER32", .digestSize = Size<Adler32>(), .bsdTag = "ADLER32", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 20,
     .make = kPreferred<kLibdeflateAdler32, kCryptopp<Adler32>>, .makeReference = kCryptopp<Adler32>,
     .readAhead = false},
    {.name = "CRC32", .digestSize = Size<CRC32>(), .bsdTag = "CRC32", .spellings = "",
     .peerOrder = PeerOrder::BytesReversed, .likelihood = 90,
     .make = kPreferred<kLibdeflateCrc32, kCryptopp<CRC32>>, .makeReference = kCryptopp<CRC32>,
     .readAhead = true},
    {.name = "MD5", .digestSize = Size<MD5>(), .bsdTag = "MD5", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 100,
     .make = kOpensslOr<kMd5, MD5>, .makeReference = kCryptopp<MD5>,
     .readAhead = true},
    {.name = "RIPEMD-160", .digestSize = Size<RIPEMD160>(), .bsdTag = "RIPEMD-160", .spellings = "rmd160",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 30,
     .make = kGcryptOr<GCRY_MD_RMD160, kRipemd160, RIPEMD160>, .makeReference = kCryptopp<RIPEMD160>,
     .readAhead = true},
    {.name = "RIPEMD-256", .digestSize = Size<RIPEMD256>(), .bsdTag = "RIPEMD-256", .spellings = "rmd256",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 10,
     .make = kCryptopp<RIPEMD256>, .makeReference = kCryptopp<RIPEMD256>,
     .readAhead = true},
    {.name = "SHA-1", .digestSize = Size<SHA1>(), .bsdTag = "SHA1", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 100,
     .make = kOpensslOr<kSha1, SHA1>, .makeReference = kCryptopp<SHA1>,
     .readAhead = true},
    {.name = "SHA-256", .digestSize = Size<SHA256>(), .bsdTag = "SHA256", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 100,
     .make = kOpensslOr<kSha256, SHA256>, .makeReference = kCryptopp<SHA256>,
     .readAhead = true},
    {.name = "SHA-512", .digestSize = Size<SHA512>(), .bsdTag = "SHA512", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 90,
     .make = kOpensslOr<kSha512, SHA512>, .makeReference = kCryptopp<SHA512>,
     .readAhead = true},
    {.name = "TIGER", .digestSize = Size<Tiger>(), .bsdTag = "TIGER", .spellings = "tiger192",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 30,
     .make = kCryptopp<Tiger>, .makeReference = kCryptopp<Tiger>,
     .readAhead = true},
    {.name = "WHIRLPOOL", .digestSize = Size<Whirlpool>(), .bsdTag = "WHIRLPOOL", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 20,
     .make = kGcryptOr<GCRY_MD_WHIRLPOOL, kWhirlpool, Whirlpool>, .makeReference = kCryptopp<Whirlpool>,
     .readAhead = true},

    {.name = "SHA-224", .digestSize = Size<SHA224>(), .bsdTag = "SHA224", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 60,
     .make = kOpensslOr<kSha224, SHA224>, .makeReference = kCryptopp<SHA224>,
     .readAhead = true},
    {.name = "SHA-384", .digestSize = Size<SHA384>(), .bsdTag = "SHA384", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 70,
     .make = kOpensslOr<kSha384, SHA384>, .makeReference = kCryptopp<SHA384>,
     .readAhead = true},
    // FreeBSD's sha512t256 writes the tag; OpenSSL and Python spell it sha512-256, sha512_256.
    {.name = "SHA-512/256", .digestSize = 32, .bsdTag = "SHA512t256", .spellings = "sha512-256",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 20,
     .make = kPreferred<kOpenssl<kSha512_256, 32>, kGcryptSha512_256>, .makeReference = kGcryptSha512_256,
     .readAhead = true},
    {.name = "SHA3-224", .digestSize = Size<SHA3_224>(), .bsdTag = "SHA3-224", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 30,
     .make = kGcryptOr<GCRY_MD_SHA3_224, kSha3_224, SHA3_224>, .makeReference = kCryptopp<SHA3_224>,
     .readAhead = true},
    {.name = "SHA3-256", .digestSize = Size<SHA3_256>(), .bsdTag = "SHA3-256", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 50,
     .make = kGcryptOr<GCRY_MD_SHA3_256, kSha3_256, SHA3_256>, .makeReference = kCryptopp<SHA3_256>,
     .readAhead = true},
    {.name = "SHA3-384", .digestSize = Size<SHA3_384>(), .bsdTag = "SHA3-384", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 30,
     .make = kGcryptOr<GCRY_MD_SHA3_384, kSha3_384, SHA3_384>, .makeReference = kCryptopp<SHA3_384>,
     .readAhead = true},
    {.name = "SHA3-512", .digestSize = Size<SHA3_512>(), .bsdTag = "SHA3-512", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 40,
     .make = kGcryptOr<GCRY_MD_SHA3_512, kSha3_512, SHA3_512>, .makeReference = kCryptopp<SHA3_512>,
     .readAhead = true},
    // b2sum and rhash write the tag BLAKE2b for the full 512-bit digest.
    {.name = "BLAKE2b-512", .digestSize = Size<BLAKE2b>(), .bsdTag = "BLAKE2b", .spellings = "b2",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 70,
     .make = kOpensslOr<kBlake2b512, BLAKE2b>, .makeReference = kCryptopp<BLAKE2b>,
     .readAhead = true},
    {.name = "BLAKE2s-256", .digestSize = Size<BLAKE2s>(), .bsdTag = "BLAKE2s", .spellings = "",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 30,
     .make = kOpensslOr<kBlake2s256, BLAKE2s>, .makeReference = kCryptopp<BLAKE2s>,
     .readAhead = true},
    {.name = "BLAKE3", .digestSize = 32, .bsdTag = "BLAKE3", .spellings = "b3",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 60,
     .make = kBlake3, .makeReference = kNone,
     .readAhead = true},
    // xxhsum -H3 and -H2 write the tags XXH3 and XXH128.
    {.name = "XXH3-64", .digestSize = 8, .bsdTag = "XXH3", .spellings = "xxh3_64bits",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 50,
     .make = kXxh3_64, .makeReference = kNone,
     .readAhead = false},
    {.name = "XXH128", .digestSize = 16, .bsdTag = "XXH128", .spellings = "xxh3_128",
     .peerOrder = PeerOrder::AsComputed, .likelihood = 50,
     .make = kXxh128, .makeReference = kNone,
     .readAhead = false},
};
// clang-format on

// Caught here, before any test runs: the digest chain's buffers hold 64 bytes.
constexpr bool EveryDigestFits()
{
    for (const DigestAlgorithm& row : kCatalogue)
        if (row.digestSize == 0 || row.digestSize > 64)
            return false;
    return true;
}
static_assert(EveryDigestFits());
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
