// BLAKE3 from its authors' C implementation, which picks SSE2, SSE4.1, AVX2 or
// AVX-512 at run time. One thread: the C code hashes the tree's chunks in
// SIMD lanes, not on several cores.
#include "digest/private/Backend.h"

#include <blake3.h>

#include <mutex>

namespace digest_detail
{
namespace
{

class Blake3Digest final : public Backend
{
public:
    Blake3Digest() : Backend("BLAKE3", BLAKE3_OUT_LEN) { blake3_hasher_init(&m_hasher); }

    void Update(const CryptoPP::byte* input, std::size_t length) override
    {
        blake3_hasher_update(&m_hasher, input, length);
    }
    void Restart() override { blake3_hasher_reset(&m_hasher); }

protected:
    // The default output length, as b3sum prints it.
    void Digest(CryptoPP::byte* out) override { blake3_hasher_finalize(&m_hasher, out, BLAKE3_OUT_LEN); }

private:
    blake3_hasher m_hasher;
};

} // namespace

std::unique_ptr<CryptoPP::HashTransformation> MakeBlake3()
{
    // The C code finds the processor's features on first use and keeps them
    // in a plain global, unguarded: two threads hashing at once would both
    // write it. One digest made here, once, settles it before any other.
    static std::once_flag featuresFound;
    std::call_once(featuresFound, [] {
        blake3_hasher hasher;
        blake3_hasher_init(&hasher);
        CryptoPP::byte out[BLAKE3_OUT_LEN];
        blake3_hasher_finalize(&hasher, out, sizeof out);
    });
    return std::make_unique<Blake3Digest>();
}

} // namespace digest_detail
