// CRC-32 and Adler-32 from libdeflate, which folds with carry-less multiply and
// wide vectors where the processor has them (several GB/s against Crypto++'s
// table walk).
#include "digest/private/Backend.h"

#include <libdeflate.h>

#include <cstdint>

namespace digest_detail
{
namespace
{

class LibdeflateCrc32 final : public Backend
{
public:
    LibdeflateCrc32() : Backend("CRC32", 4) {}

    void Update(const CryptoPP::byte* input, std::size_t length) override
    {
        m_crc = libdeflate_crc32(m_crc, input, length);
    }
    void Restart() override { m_crc = 0; }

protected:
    // Least significant byte first, as Crypto++'s CRC32 writes it.
    void Digest(CryptoPP::byte* out) override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = CryptoPP::byte(m_crc >> (8 * i));
    }

private:
    std::uint32_t m_crc = 0;
};

class LibdeflateAdler32 final : public Backend
{
public:
    LibdeflateAdler32() : Backend("Adler32", 4) {}

    void Update(const CryptoPP::byte* input, std::size_t length) override
    {
        m_adler = libdeflate_adler32(m_adler, input, length);
    }
    void Restart() override { m_adler = 1; }

protected:
    // Most significant byte first, as Crypto++'s Adler32 writes it.
    void Digest(CryptoPP::byte* out) override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = CryptoPP::byte(m_adler >> (8 * (3 - i)));
    }

private:
    std::uint32_t m_adler = 1;
};

} // namespace

std::unique_ptr<CryptoPP::HashTransformation> MakeLibdeflateCrc32()
{
    return std::make_unique<LibdeflateCrc32>();
}

std::unique_ptr<CryptoPP::HashTransformation> MakeLibdeflateAdler32()
{
    return std::make_unique<LibdeflateAdler32>();
}

} // namespace digest_detail
