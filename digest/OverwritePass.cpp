// One overwrite pass in place, and the read-back from the disk that checks
// what the last pass left there.
#include "digest/private/ShredPass.h"

#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/private/DigestChain.h"
#include "digest/private/ProgressPacer.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>

namespace
{

// Large enough for full-speed I/O, small enough that memory does not grow
// with the file. A multiple of the cipher block and of the alignment that
// reads bypassing the cache need.
constexpr std::size_t kChunk = std::size_t(1) << 20;
static_assert(kChunk % CryptoPP::AES::BLOCKSIZE == 0);
static_assert(kChunk % platform::kUncachedAlignment == 0);

// Every chunk written is handed to the disk at once, so that the disk works
// while the next chunk is encrypted instead of everything waiting for the
// final sync. A pass then waits for the chunk this far behind, which bounds
// the unwritten data in the page cache whatever the file's size.
constexpr std::uint64_t kWritebackLag = 8 * kChunk;

// What is written is hashed as it goes, and what is read back the same way:
// a fast digest, since it only tells the disk's bytes from ours.
const DigestAlgorithm& WrittenDigestRow()
{
    static const DigestAlgorithm* row = FindAlgorithm("XXH128");
    return *row;
}

bool WriteChunk(platform::File& file, std::uint64_t offset, const unsigned char* data, std::size_t size)
{
    if (!file.WriteAt(offset, data, size))
        return false;
    file.StartWriteback(offset, size);
    if (offset >= kWritebackLag)
        file.WaitWriteback(offset - kWritebackLag, kChunk);
    return true;
}

// Holes read as zeros: the digest of the content before the pass gets them
// as such, without reading them.
void PutZeros(digest_detail::DigestChain* chain, std::uint64_t count)
{
    if (!chain)
        return;
    static const unsigned char zeros[64 * 1024] = {};
    for (; count > 0;)
    {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
        chain->Put(zeros, now);
        count -= now;
    }
}

void NoteWritten(shredding::PassWatch& watch, std::uint64_t offset, std::size_t length)
{
    auto& written = watch.written;
    if (!written.empty() && written.back().first + written.back().second == offset)
        written.back().second += length;
    else
        written.emplace_back(offset, length);
}

// Encrypts the file in place, chunk by chunk: every ciphertext chunk goes over
// the very bytes it came from, so the old content is overwritten on its own
// blocks rather than left behind in freed ones. The counter mode keeps the
// length: a pass never grows the file, so it needs no new space and leaves
// other names of the file (hard links) with the length they had. Holes of a
// sparse file are skipped: they hold no data, and writing them would fill the
// disk.
bool EncryptInPlace(platform::File& file, CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption& cipher,
                    shredding::PassWatch& watch, digest_detail::DigestChain& writtenDigest)
{
    // Holds the old content: wiped when released, like the key.
    CryptoPP::SecByteBlock buffer(kChunk);
    const std::uint64_t size = file.Size();
    digest_detail::ProgressPacer pacer(watch.observer, size);
    std::uint64_t offset = 0, start = 0, end = 0, hashedTo = 0;
    while (file.NextData(offset, start, end))
    {
        for (offset = start; offset < end;)
        {
            if (watch.stillOurs && !watch.stillOurs())
                return false;
            if (pacer.Stop())
            {
                watch.stopped = true;
                return false;
            }
            pacer.Report(offset);
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - offset));
            const std::int64_t got = file.ReadAt(offset, buffer.BytePtr(), want);
            if (got < 0)
                return false;
            if (got == 0) // cut short meanwhile: nothing more to overwrite
                break;
            const std::size_t length = static_cast<std::size_t>(got);
            if (watch.contentBefore)
            {
                PutZeros(watch.contentBefore, offset - hashedTo);
                watch.contentBefore->Put(buffer.BytePtr(), length);
                hashedTo = offset + length;
            }
            cipher.ProcessData(buffer.BytePtr(), buffer.BytePtr(), length);
            if (!WriteChunk(file, offset, buffer.BytePtr(), length))
                return false;
            writtenDigest.Put(buffer.BytePtr(), length);
            NoteWritten(watch, offset, length);
            watch.wrote = true;
            offset += length;
        }
    }
    if (watch.contentBefore && size > hashedTo)
        PutZeros(watch.contentBefore, size - hashedTo);
    pacer.Final(size);
    return true;
}

// Memory aligned for reads that bypass the cache.
struct AlignedFree
{
    void operator()(unsigned char* p) const { ::operator delete[](p, std::align_val_t(platform::kUncachedAlignment)); }
};
using AlignedBuffer = std::unique_ptr<unsigned char[], AlignedFree>;

AlignedBuffer MakeAligned(std::size_t size)
{
    return AlignedBuffer(static_cast<unsigned char*>(::operator new[](size,
                                                                      std::align_val_t(platform::kUncachedAlignment))));
}

} // namespace

namespace shredding
{

bool OverwritePass(platform::File& file, PassWatch& watch)
{
    watch.written.clear();
    watch.writtenDigest.clear();
    try
    {
        // Seeded from the system without blocking; key first, then vector.
        CryptoPP::AutoSeededX917RNG<CryptoPP::AES> rng(false);
        CryptoPP::SecByteBlock key(CryptoPP::AES::MAX_KEYLENGTH);
        CryptoPP::SecByteBlock iv(CryptoPP::AES::BLOCKSIZE);
        rng.GenerateBlock(key, key.size());
        rng.GenerateBlock(iv, iv.size());

        CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption cipher;
        cipher.SetKeyWithIV(key, key.size(), iv, iv.size());

        digest_detail::DigestChain writtenDigest(WrittenDigestRow());
        // The pass counts only once it is on the disk: otherwise several passes
        // could meet in the page cache and reach the disk as one, or as none.
        const bool done = EncryptInPlace(file, cipher, watch, writtenDigest) && file.SyncData();
        watch.writtenDigest = writtenDigest.Finish();
        return done;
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

bool OverwritePass(platform::File& file)
{
    PassWatch watch;
    return OverwritePass(file, watch);
}

ReadBackStatus ReadBack(platform::File& file, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& stretches,
                        wxString& digest)
{
    try
    {
        digest_detail::DigestChain chain(WrittenDigestRow());
        if (!stretches.empty())
        {
            if (!file.BeginUncachedReads())
                return ReadBackStatus::NotPossible;
            AlignedBuffer buffer = MakeAligned(kChunk);
            bool readable = true;
            for (const auto& [start, length] : stretches)
            {
                // Whole aligned blocks are read; only the stretch's own bytes count.
                const std::uint64_t end = start + length;
                for (std::uint64_t at = start - start % platform::kUncachedAlignment; readable && at < end;)
                {
                    const std::int64_t got = file.ReadAt(at, buffer.get(), kChunk);
                    const std::uint64_t from = std::max(at, start);
                    const std::uint64_t to = std::min(at + kChunk, end);
                    if (got < 0 || at + std::uint64_t(got) < to)
                    {
                        readable = false;
                        break;
                    }
                    chain.Put(buffer.get() + (from - at), static_cast<std::size_t>(to - from));
                    at += kChunk;
                }
            }
            file.EndUncachedReads();
            if (!readable)
                return ReadBackStatus::Unreadable;
        }
        digest = chain.Finish();
        return ReadBackStatus::Read;
    }
    catch (const std::exception&)
    {
        file.EndUncachedReads();
        return ReadBackStatus::Unreadable;
    }
}

} // namespace shredding
