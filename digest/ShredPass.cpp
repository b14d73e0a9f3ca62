// One overwrite pass of the shredder: the file becomes its AES-256-CBC
// encryption under a key and vector drawn for this pass alone and wiped after.
#include "digest/Hasher.h"

#include "digest/Platform.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>

#include <cstdint>
#include <cstring>
#include <exception>

namespace
{

// Large enough for full-speed I/O, small enough that memory does not grow
// with the file. A multiple of the cipher block.
constexpr std::size_t kChunk = std::size_t(1) << 20;
static_assert(kChunk % CryptoPP::AES::BLOCKSIZE == 0);

// Encrypts the file in place, chunk by chunk: every ciphertext chunk goes over
// the very bytes it came from, so the old content is overwritten on its own
// blocks rather than left behind in freed ones. CBC chains across chunks; the
// padded last block extends the file to 16 * (floor(L / 16) + 1) bytes.
bool EncryptInPlace(platform::File& file, CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption& cipher)
{
    constexpr std::size_t block = CryptoPP::AES::BLOCKSIZE;
    // Holds the old content: wiped when released, like the key.
    CryptoPP::SecByteBlock buffer(kChunk + block);
    std::uint64_t offset = 0;
    for (;;)
    {
        const std::int64_t got = file.ReadAt(offset, buffer.BytePtr(), kChunk);
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) == kChunk)
        {
            cipher.ProcessData(buffer.BytePtr(), buffer.BytePtr(), kChunk);
            if (!file.WriteAt(offset, buffer.BytePtr(), kChunk))
                return false;
            offset += kChunk;
            continue;
        }
        // The end: PKCS #7, 1 to 16 bytes each holding the padding length.
        const std::size_t tail = static_cast<std::size_t>(got);
        const std::size_t padding = block - tail % block;
        std::memset(buffer.BytePtr() + tail, static_cast<int>(padding), padding);
        cipher.ProcessData(buffer.BytePtr(), buffer.BytePtr(), tail + padding);
        return file.WriteAt(offset, buffer.BytePtr(), tail + padding);
    }
}

} // namespace

bool Hasher::ShredPass(const wxString& path)
{
    try
    {
        // Seeded from the system without blocking; key first, then vector.
        CryptoPP::AutoSeededX917RNG<CryptoPP::AES> rng(false);
        CryptoPP::SecByteBlock key(CryptoPP::AES::MAX_KEYLENGTH);
        CryptoPP::SecByteBlock iv(CryptoPP::AES::BLOCKSIZE);
        rng.GenerateBlock(key, key.size());
        rng.GenerateBlock(iv, iv.size());

        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher;
        cipher.SetKeyWithIV(key, key.size(), iv, iv.size());

        platform::File file;
        if (!file.OpenReadWrite(path))
            return false;
        const bool written = EncryptInPlace(file, cipher);
        // The pass counts only once it is on the disk: otherwise several passes
        // could meet in the page cache and reach the disk as one, or as none.
        const bool synced = written && file.SyncData();
        const bool closed = file.Close();
        return written && synced && closed;
    }
    catch (const CryptoPP::Exception&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
