/*
 * Wraps each hashing library in one small streaming interface so that bench_hash can drive them
 * alike. The catalogue's own rows come first, then the candidates built by the per-library
 * helpers. A candidate holds two names and a factory; nothing is hashed or opened until the
 * factory runs, and each run gives a feeder with fresh state, to be fed through Update and closed
 * by one Final. Library setup is global and done in HashCandidates, so that function has to run
 * before a factory is called. Feeders own their library handles and free them on destruction.
 */
#include "HashCandidates.h"

#include "digest/Algorithms.h"

#include <gcrypt.h>
#include <libdeflate.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>
#ifdef TALLYHASH_BENCH_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif
#ifdef TALLYHASH_BENCH_RHASH
#include <rhash.h>
#endif

#include <algorithm>

namespace
{
using Digest = std::vector<std::uint8_t>;

// Each cast keeps the low eight bits of the shifted value: 0xCBF43926 becomes 26 39 F4 CB.
Digest LittleEndian(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// The same four bytes, highest first: 0x11E60398 becomes 11 E6 03 98.
Digest BigEndian(std::uint32_t v)
{
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// A running 32-bit checksum: fn(state, data, size) -> state.
template <class Fn> class ChecksumFeeder final : public HashFeeder
{
public:
    ChecksumFeeder(Fn fn, std::uint32_t initial, bool bigEndian) : m_fn(fn), m_state(initial), m_bigEndian(bigEndian) {}
    // The state goes back in as the next call's seed, so splitting the data into blocks does not
    // change the result. Fn must therefore accept its own return value as a starting state.
    void Update(const std::uint8_t* data, std::size_t size) override { m_state = m_fn(m_state, data, size); }
    Digest Final() override { return m_bigEndian ? BigEndian(m_state) : LittleEndian(m_state); }

private:
    Fn m_fn;
    std::uint32_t m_state;
    bool m_bigEndian;
};

// Builds a checksum candidate; the algorithm's name alone picks both seed and byte order. ADLER32
// starts at 1 and is written high byte first, so no input gives 00 00 00 01. Another name gets
// seed 0 and low byte first, which is right for CRC32 but would have to be reconsidered for a
// further checksum.
template <class Fn> HashCandidate Checksum(const char* algorithm, const char* library, Fn fn)
{
    const bool adler = std::string(algorithm) == "ADLER32";
    return {algorithm, library,
            [=] { return std::unique_ptr<HashFeeder>(new ChecksumFeeder<Fn>(fn, adler ? 1 : 0, adler)); }};
}

// The row's reference class (Crypto++'s, or another library's where Crypto++
// lacks the algorithm), else the row's own digester: the digest every other
// candidate must give.
class ReferenceFeeder final : public HashFeeder
{
public:
    explicit ReferenceFeeder(const DigestAlgorithm& row) : m_hash(row.makeReference ? row.makeReference() : row.make())
    {
    }
    void Update(const std::uint8_t* data, std::size_t size) override { m_hash->Update(data, size); }
    Digest Final() override
    {
        // The buffer must have its full size before Final, which writes DigestSize() bytes through
        // the bare pointer.
        Digest d(m_hash->DigestSize());
        m_hash->Final(d.data());
        return d;
    }

private:
    std::unique_ptr<CryptoPP::HashTransformation> m_hash;
};

class OpensslFeeder final : public HashFeeder
{
public:
    // Takes over the caller's reference to md, which the destructor releases. The context has to
    // be initialised here, before the first Update.
    explicit OpensslFeeder(EVP_MD* md) : m_md(md), m_context(EVP_MD_CTX_new())
    {
        EVP_DigestInit_ex(m_context, m_md, nullptr);
    }
    ~OpensslFeeder() override
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_md);
    }
    void Update(const std::uint8_t* data, std::size_t size) override { EVP_DigestUpdate(m_context, data, size); }
    Digest Final() override
    {
        // The buffer starts at the largest size OpenSSL can produce and is cut to the length
        // reported back: SHA-1 leaves 20 bytes of it.
        Digest d(EVP_MAX_MD_SIZE);
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_context, d.data(), &size);
        d.resize(size);
        return d;
    }

private:
    EVP_MD* m_md;
    EVP_MD_CTX* m_context;
};

// The factory keeps the name pointer, not a copy of the text, so name must outlive the candidate;
// the string literals passed below do. An algorithm that no loaded provider offers gives a null
// feeder, which bench_hash prints as refused.
HashCandidate Openssl(const char* algorithm, const char* name)
{
    return {algorithm, "OpenSSL", [=]() -> std::unique_ptr<HashFeeder> {
                EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
                return md ? std::make_unique<OpensslFeeder>(md) : nullptr;
            }};
}

class GcryptFeeder final : public HashFeeder
{
public:
    // Takes ownership of an open handle. The algorithm is kept because reading the digest and
    // asking for its length both need it.
    GcryptFeeder(gcry_md_hd_t handle, int algorithm) : m_handle(handle), m_algorithm(algorithm) {}
    ~GcryptFeeder() override { gcry_md_close(m_handle); }
    void Update(const std::uint8_t* data, std::size_t size) override { gcry_md_write(m_handle, data, size); }
    Digest Final() override
    {
        // Reading also finalises the hash. The bytes returned belong to the handle, so they are
        // copied out before gcry_md_close can release them.
        const unsigned char* d = gcry_md_read(m_handle, m_algorithm);
        Digest digest(d, d + gcry_md_get_algo_dlen(m_algorithm));
        // libgcrypt's CRC32 is the value most significant byte first.
        if (m_algorithm == GCRY_MD_CRC32)
            std::reverse(digest.begin(), digest.end());
        return digest;
    }

private:
    gcry_md_hd_t m_handle;
    int m_algorithm;
};

HashCandidate Gcrypt(const char* algorithm, int id)
{
    return {algorithm, "libgcrypt", [=]() -> std::unique_ptr<HashFeeder> {
                gcry_md_hd_t handle = nullptr;
                // A non-zero result is an error code, for instance when the build of libgcrypt
                // lacks the algorithm; the caller then gets a null feeder.
                if (gcry_md_open(&handle, id, 0) != 0)
                    return nullptr;
                return std::make_unique<GcryptFeeder>(handle, id);
            }};
}

#ifdef TALLYHASH_BENCH_RHASH
class RhashFeeder final : public HashFeeder
{
public:
    RhashFeeder(rhash context, unsigned id) : m_context(context), m_id(id) {}
    ~RhashFeeder() override { rhash_free(m_context); }
    void Update(const std::uint8_t* data, std::size_t size) override { rhash_update(m_context, data, size); }
    Digest Final() override
    {
        // With a null result pointer the digest stays in the context, from where rhash_print
        // fetches it below.
        rhash_final(m_context, nullptr);
        Digest d(std::size_t(rhash_get_digest_size(m_id)));
        // RHPR_RAW asks for the binary digest; the default would be printed text, which is longer
        // than this buffer.
        rhash_print(reinterpret_cast<char*>(d.data()), m_context, m_id, RHPR_RAW);
        // The CRC arrives high byte first, as from libgcrypt, and is turned round to match the
        // low-byte-first form of the other CRC32 candidates.
        if (m_id == RHASH_CRC32)
            std::reverse(d.begin(), d.end());
        return d;
    }

private:
    rhash m_context;
    unsigned m_id;
};

HashCandidate Rhash(const char* algorithm, unsigned id)
{
    return {algorithm, "librhash", [=]() -> std::unique_ptr<HashFeeder> {
                rhash context = rhash_init(id);
                return context ? std::make_unique<RhashFeeder>(context, id) : nullptr;
            }};
}
#endif
} // namespace

std::vector<HashCandidate> HashCandidates()
{
    // libgcrypt wants this order: the version check initialises the library, settings follow, and
    // the last call declares setup finished.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    // WHIRLPOOL lives in OpenSSL's legacy provider.
    OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default one.
    // Without this line only the legacy algorithms could be fetched, and SHA-256 and the like
    // would be refused.
    OSSL_PROVIDER_load(nullptr, "default");
#ifdef TALLYHASH_BENCH_RHASH
    // Has to precede the first rhash_init, which happens when a candidate's factory runs.
    rhash_library_init();
#endif

    std::vector<HashCandidate> candidates;
    // These go in before the other candidates because bench_hash takes the first digest it meets
    // for a name as the one to compare with. The factory refers to the row itself, so the
    // catalogue's rows must outlive the candidates.
    for (const DigestAlgorithm& row : DigestCatalogue())
        candidates.push_back({row.name, row.makeReference ? row.makeReference.library : row.make.library,
                              [&row] { return std::unique_ptr<HashFeeder>(new ReferenceFeeder(row)); }});

    auto deflateCrc = [](std::uint32_t s, const std::uint8_t* p, std::size_t n) { return libdeflate_crc32(s, p, n); };
    auto deflateAdler = [](std::uint32_t s, const std::uint8_t* p, std::size_t n) {
        return libdeflate_adler32(s, p, n);
    };
    // The _z variants take a size_t length. zlib returns an unsigned long, which may be 64 bits
    // wide, while the checksum fits in 32, so the cast loses nothing.
    auto zlibCrc = [](std::uint32_t s, const std::uint8_t* p, std::size_t n) {
        return std::uint32_t(crc32_z(s, p, n));
    };
    auto zlibAdler = [](std::uint32_t s, const std::uint8_t* p, std::size_t n) {
        return std::uint32_t(adler32_z(s, p, n));
    };
    candidates.push_back(Checksum("CRC32", "libdeflate", deflateCrc));
    candidates.push_back(Checksum("ADLER32", "libdeflate", deflateAdler));
    candidates.push_back(Checksum("CRC32", "zlib", zlibCrc));
    candidates.push_back(Checksum("ADLER32", "zlib", zlibAdler));
#ifdef TALLYHASH_BENCH_ISAL
    auto isalCrc = [](std::uint32_t s, const std::uint8_t* p, std::size_t n) {
        return crc32_gzip_refl(s, p, std::uint64_t(n));
    };
    auto isalAdler = [](std::uint32_t s, const std::uint8_t* p, std::size_t n) {
        return isal_adler32(s, p, std::uint64_t(n));
    };
    candidates.push_back(Checksum("CRC32", "ISA-L", isalCrc));
    candidates.push_back(Checksum("ADLER32", "ISA-L", isalAdler));
#endif
    candidates.push_back(Gcrypt("CRC32", GCRY_MD_CRC32));
    // Maps the catalogue's names to each library's own. A null openssl or a negative gcrypt means
    // no candidate from that library: TIGER adds only a libgcrypt one here, SHA-512/256 only an
    // OpenSSL one. The first column must match the catalogue's spelling, since bench_hash groups
    // candidates by it.
    const struct
    {
        const char* algorithm;
        const char* openssl;
        int gcrypt;
    } digests[] = {
        {"MD5", "MD5", GCRY_MD_MD5},
        {"RIPEMD-160", "RIPEMD160", GCRY_MD_RMD160},
        {"SHA-1", "SHA1", GCRY_MD_SHA1},
        {"SHA-256", "SHA256", GCRY_MD_SHA256},
        {"SHA-512", "SHA512", GCRY_MD_SHA512},
        {"TIGER", nullptr, GCRY_MD_TIGER1},
        {"WHIRLPOOL", "WHIRLPOOL", GCRY_MD_WHIRLPOOL},
        {"SHA-224", "SHA224", GCRY_MD_SHA224},
        {"SHA-384", "SHA384", GCRY_MD_SHA384},
        {"SHA-512/256", "SHA512-256", -1},
        {"SHA3-224", "SHA3-224", GCRY_MD_SHA3_224},
        {"SHA3-256", "SHA3-256", GCRY_MD_SHA3_256},
        {"SHA3-384", "SHA3-384", GCRY_MD_SHA3_384},
        {"SHA3-512", "SHA3-512", GCRY_MD_SHA3_512},
        {"BLAKE2b-512", "BLAKE2B-512", GCRY_MD_BLAKE2B_512},
        {"BLAKE2s-256", "BLAKE2S-256", GCRY_MD_BLAKE2S_256},
    };
    // (SHA-512/256's libgcrypt class is the row's reference, listed above.)
    for (const auto& d : digests)
    {
        if (d.openssl)
            candidates.push_back(Openssl(d.algorithm, d.openssl));
        if (d.gcrypt >= 0)
            candidates.push_back(Gcrypt(d.algorithm, d.gcrypt));
    }
#ifdef TALLYHASH_BENCH_RHASH
    const struct
    {
        const char* algorithm;
        unsigned id;
    } rhashes[] = {{"CRC32", RHASH_CRC32},          {"MD5", RHASH_MD5},
                   {"RIPEMD-160", RHASH_RIPEMD160}, {"SHA-1", RHASH_SHA1},
                   {"SHA-256", RHASH_SHA256},       {"SHA-512", RHASH_SHA512},
                   {"TIGER", RHASH_TIGER},          {"WHIRLPOOL", RHASH_WHIRLPOOL},
                   {"SHA-224", RHASH_SHA224},       {"SHA-384", RHASH_SHA384},
                   {"SHA3-224", RHASH_SHA3_224},    {"SHA3-256", RHASH_SHA3_256},
                   {"SHA3-384", RHASH_SHA3_384},    {"SHA3-512", RHASH_SHA3_512},
                   {"BLAKE2b-512", RHASH_BLAKE2B},  {"BLAKE2s-256", RHASH_BLAKE2S}};
    for (const auto& r : rhashes)
        candidates.push_back(Rhash(r.algorithm, r.id));
#endif
    return candidates;
}
