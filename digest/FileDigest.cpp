#include "digest/FileDigest.h"

#include "digest/private/DigestChain.h"
#include "digest/private/ProgressPacer.h"
#include "digest/private/ReadAhead.h"
#include "digest/private/TextBytes.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace
{
// Large reads: a source pumping into the hash filter reads one hash block at a
// time (64 or 128 bytes), which halves the speed of the faster algorithms. A
// chunk also bounds how long a stop request waits: a few milliseconds even for
// the slowest algorithm.
constexpr std::size_t kReadChunk = std::size_t(1) << 20;
// Files from this size on are read on a thread of their own, a few chunks
// ahead of the hashing; smaller ones are done before a thread would start.
constexpr std::uintmax_t kReadAheadFrom = 4 * kReadChunk;
constexpr std::size_t kReadAheadChunks = 4;

using Chains = std::vector<std::unique_ptr<digest_detail::DigestChain>>;

Chains MakeChains(std::span<const DigestAlgorithm* const> rows)
{
    Chains chains;
    chains.reserve(rows.size());
    for (const DigestAlgorithm* row : rows)
        chains.push_back(std::make_unique<digest_detail::DigestChain>(*row));
    return chains;
}

// Reads in to its end in large chunks, each chunk through every chain, so that
// the file is read once however many digests are made of it. total receives
// the count of bytes read. Done at the end, else ReadFailed or Stopped.
FileDigestStatus ReadThrough(std::istream& in, Chains& chains, digest_detail::ProgressPacer& pacer,
                             std::uintmax_t& total)
{
    std::vector<char> chunk(kReadChunk);
    total = 0;
    for (;;)
    {
        if (pacer.Stop())
            return FileDigestStatus::Stopped;
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (in.bad() || (!in && !in.eof()))
            return FileDigestStatus::ReadFailed;
        if (got > 0)
        {
            for (auto& chain : chains)
                chain->Put(chunk.data(), static_cast<std::size_t>(got));
            total += static_cast<std::uintmax_t>(got);
            pacer.Report(total);
        }
        if (!in)
            return FileDigestStatus::Done;
    }
}

// As ReadThrough, with the reading done ahead on a thread of its own.
FileDigestStatus ReadAheadThrough(std::istream& in, Chains& chains, digest_detail::ProgressPacer& pacer,
                                  std::uintmax_t& total)
{
    digest_detail::ReadAhead ahead(in, kReadChunk, kReadAheadChunks);
    total = 0;
    for (;;)
    {
        if (pacer.Stop())
            return FileDigestStatus::Stopped;
        const char* data = nullptr;
        std::size_t size = 0;
        switch (ahead.Take(data, size))
        {
        case digest_detail::ReadAhead::Next::Failed:
            return FileDigestStatus::ReadFailed;
        case digest_detail::ReadAhead::Next::End:
            return FileDigestStatus::Done;
        case digest_detail::ReadAhead::Next::Chunk:
            break;
        }
        for (auto& chain : chains)
            chain->Put(data, size);
        ahead.Release();
        total += size;
        pacer.Report(total);
    }
}

// Large files read ahead where a row gains by it; where no thread can be had,
// in turn.
FileDigestStatus ReadFile(std::istream& in, std::uintmax_t size, std::span<const DigestAlgorithm* const> rows,
                          Chains& chains, digest_detail::ProgressPacer& pacer, std::uintmax_t& total)
{
    const bool ahead = std::any_of(rows.begin(), rows.end(), [](const DigestAlgorithm* row) { return row->readAhead; });
    if (ahead && size >= kReadAheadFrom)
    {
        try
        {
            return ReadAheadThrough(in, chains, pacer, total);
        }
        catch (const std::system_error&)
        {
            if (total != 0 || !in.good())
                return FileDigestStatus::ReadFailed;
        }
    }
    return ReadThrough(in, chains, pacer, total);
}

void Finish(Chains& chains, FileDigests& result)
{
    result.digests.reserve(chains.size());
    for (auto& chain : chains)
        result.digests.push_back(chain->Finish());
    result.status = FileDigestStatus::Done;
}

} // namespace

void ProgressObserver::OnProgress(std::uint64_t, std::uint64_t) {}

bool ProgressObserver::StopRequested()
{
    return false;
}

FileDigests HashFileRows(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& native,
                         ProgressObserver* observer)
{
    FileDigests result;
    if (native.empty())
        return result;
    std::ifstream in(native, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return result;

    result.status = FileDigestStatus::ReadFailed;
    std::error_code error;
    const std::uintmax_t sizeBefore = std::filesystem::file_size(native, error);
    if (error)
        return result;

    Chains chains = MakeChains(rows);
    digest_detail::ProgressPacer pacer(observer, sizeBefore);
    std::uintmax_t total = 0;
    result.status = ReadFile(in, sizeBefore, rows, chains, pacer, total);
    if (result.status != FileDigestStatus::Done)
        return result;
    result.status = FileDigestStatus::ReadFailed;

    // A file cut short or grown while it was read gives the digest of neither
    // content: that is a failed read, not a result. Files of the kernel's
    // pseudo file systems report no size and are taken as read.
    const std::uintmax_t sizeAfter = std::filesystem::file_size(native, error);
    const bool sizeUnknown = !error && sizeBefore == 0 && sizeAfter == 0;
    if (error || (!sizeUnknown && (total != sizeBefore || total != sizeAfter)))
        return result;

    pacer.Final(total);
    Finish(chains, result);
    return result;
}

FileDigests HashStreamRows(std::span<const DigestAlgorithm* const> rows, std::istream& in, ProgressObserver* observer)
{
    FileDigests result;
    Chains chains = MakeChains(rows);
    digest_detail::ProgressPacer pacer(observer, 0);
    std::uintmax_t total = 0;
    result.status = ReadThrough(in, chains, pacer, total);
    if (result.status != FileDigestStatus::Done)
        return result;
    pacer.Final(total);
    Finish(chains, result);
    return result;
}

FileDigest HashFile(const DigestAlgorithm& row, const wxString& path, ProgressObserver* observer)
{
    const DigestAlgorithm* const rows[] = {&row};
    FileDigests digests = HashFileRows(rows, digest_detail::NativePath(path), observer);
    FileDigest result;
    result.status = digests.status;
    if (digests.status == FileDigestStatus::Done)
        result.digest = digests.digests.front();
    return result;
}
