// XXH3-64 and XXH128 from xxHash. Where the library was built with its x86
// dispatcher, the update picks SSE2, AVX2 or AVX-512 at run time; a build that
// only has the header (Windows) compiles the functions in, with SSE2.
#include "digest/private/Backend.h"

#ifdef TALLYHASH_XXHASH_HEADER_ONLY
#define XXH_INLINE_ALL
#include <xxhash.h>
#else
#include <xxhash.h>
#ifdef TALLYHASH_XXHASH_DISPATCH
#include <xxh_x86dispatch.h>
#endif
#endif

#include <cstring>

namespace digest_detail
{
namespace
{

// The digest is the hash's canonical form: the number most significant byte
// first, as xxhsum prints it (for XXH128 the high half first).
class Xxh3Digest final : public Backend
{
public:
    Xxh3Digest(const char* name, unsigned digestSize, XXH3_state_t* state)
        : Backend(name, digestSize), m_state(state), m_wide(digestSize == 16)
    {
        Restart();
    }
    ~Xxh3Digest() override { XXH3_freeState(m_state); }
    Xxh3Digest(const Xxh3Digest&) = delete;
    Xxh3Digest& operator=(const Xxh3Digest&) = delete;

    void Update(const CryptoPP::byte* input, std::size_t length) override
    {
        const XXH_errorcode result = m_wide ? XXH3_128bits_update(m_state, input, length)
                                            : XXH3_64bits_update(m_state, input, length);
        if (result != XXH_OK)
            Fail();
    }
    void Restart() override
    {
        if ((m_wide ? XXH3_128bits_reset(m_state) : XXH3_64bits_reset(m_state)) != XXH_OK)
            Fail();
    }

protected:
    void Digest(CryptoPP::byte* out) override
    {
        if (m_wide)
        {
            XXH128_canonical_t canonical;
            XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state));
            std::memcpy(out, canonical.digest, sizeof canonical.digest);
        }
        else
        {
            XXH64_canonical_t canonical;
            XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(m_state));
            std::memcpy(out, canonical.digest, sizeof canonical.digest);
        }
    }

private:
    [[noreturn]] void Fail() const
    {
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, AlgorithmName() + ": the digest library failed");
    }

    XXH3_state_t* m_state;
    bool m_wide;
};

std::unique_ptr<CryptoPP::HashTransformation> MakeXxh3(const char* name, unsigned digestSize)
{
    XXH3_state_t* state = XXH3_createState();
    if (!state)
        throw std::bad_alloc();
    return std::make_unique<Xxh3Digest>(name, digestSize, state);
}

} // namespace

std::unique_ptr<CryptoPP::HashTransformation> MakeXxh3_64()
{
    return MakeXxh3("XXH3-64", 8);
}

std::unique_ptr<CryptoPP::HashTransformation> MakeXxh128()
{
    return MakeXxh3("XXH128", 16);
}

} // namespace digest_detail
