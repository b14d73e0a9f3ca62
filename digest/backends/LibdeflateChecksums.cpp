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

// A running 32-bit checksum: libdeflate's function, its starting value, and
// the byte order in which the Crypto++ class writes the value.
class LibdeflateChecksum final : public Backend
{
public:
    using Function = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);

    LibdeflateChecksum(const char* name, Function function, std::uint32_t initial, bool mostSignificantFirst)
        : Backend(name, 4),
          m_function(function),
          m_initial(initial),
          m_value(initial),
          m_mostSignificantFirst(mostSignificantFirst)
    {
    }

    void Update(const CryptoPP::byte* input, std::size_t length) override
    {
        m_value = m_function(m_value, input, length);
    }
    void Restart() override { m_value = m_initial; }

protected:
    void Digest(CryptoPP::byte* out) override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = CryptoPP::byte(m_value >> (8 * (m_mostSignificantFirst ? 3 - i : i)));
    }

private:
    Function m_function;
    std::uint32_t m_initial;
    std::uint32_t m_value;
    bool m_mostSignificantFirst;
};

} // namespace

// Crypto++'s CRC32 writes the value least significant byte first, its Adler32
// most significant first.
std::unique_ptr<CryptoPP::HashTransformation> MakeLibdeflateCrc32()
{
    return std::make_unique<LibdeflateChecksum>("CRC32", &libdeflate_crc32, 0, false);
}

std::unique_ptr<CryptoPP::HashTransformation> MakeLibdeflateAdler32()
{
    return std::make_unique<LibdeflateChecksum>("Adler32", &libdeflate_adler32, 1, true);
}

} // namespace digest_detail
