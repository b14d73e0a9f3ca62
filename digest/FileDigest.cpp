#include "digest/FileDigest.h"

#include "digest/private/DigestChain.h"
#include "digest/private/Platform.h"
#include "digest/private/ProgressPacer.h"
#include "digest/private/ReadAhead.h"
#include "digest/private/TextBytes.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <streambuf>
#include <system_error>
#include <utility>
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

using digest_detail::ReadAhead;

// Reads the stream in turn, a chunk at a time, behind the read-ahead's
// interface.
class InTurn
{
public:
    // chunk: the most read at once; a small file's size and one byte more,
    // so that a buffer of 1 MiB is not filled with zeros for a file of 1 KiB.
    InTurn(std::istream& in, std::size_t chunk) : m_in(in), m_chunk(chunk) {}

    ReadAhead::Next Take(const char*& data, std::size_t& size)
    {
        if (m_ended)
            return ReadAhead::Next::End;
        m_in.read(m_chunk.data(), static_cast<std::streamsize>(m_chunk.size()));
        const std::streamsize got = m_in.gcount();
        if (m_in.bad() || (!m_in && !m_in.eof()))
            return ReadAhead::Next::Failed;
        m_ended = !m_in;
        if (got == 0)
            return ReadAhead::Next::End;
        data = m_chunk.data();
        size = static_cast<std::size_t>(got);
        return ReadAhead::Next::Chunk;
    }
    void Release() {}

private:
    std::istream& m_in;
    std::vector<char> m_chunk;
    bool m_ended = false;
};

// Takes the source's chunks to its end, each chunk through every chain, so
// that the file is read once however many digests are made of it. total
// receives the count of bytes read. Done at the end, else ReadFailed or
// Stopped.
template <class Source>
FileDigestStatus Pump(Source& source, Chains& chains, digest_detail::ProgressPacer& pacer, std::uintmax_t& total)
{
    total = 0;
    for (;;)
    {
        if (pacer.Stop())
            return FileDigestStatus::Stopped;
        const char* data = nullptr;
        std::size_t size = 0;
        switch (source.Take(data, size))
        {
        case ReadAhead::Next::Failed:
            return FileDigestStatus::ReadFailed;
        case ReadAhead::Next::End:
            return FileDigestStatus::Done;
        case ReadAhead::Next::Chunk:
            break;
        }
        for (auto& chain : chains)
            chain->Put(data, size);
        source.Release();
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
        std::optional<ReadAhead> reader;
        try
        {
            reader.emplace(in, kReadChunk, kReadAheadChunks);
        }
        catch (const std::system_error&)
        {
        }
        if (reader)
            return Pump(*reader, chains, pacer, total);
    }
    InTurn reader(in, static_cast<std::size_t>(std::min<std::uintmax_t>(kReadChunk, size + 1)));
    return Pump(reader, chains, pacer, total);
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

namespace
{

// The file read by a caller that holds it open: native names it for its size.
// The facts of the file being read, as it is now; unknown on an error.
using FactsNow = std::function<FileFacts()>;

FileDigests HashOpened(std::span<const DigestAlgorithm* const> rows, std::istream& in, const FactsNow& factsNow,
                       ProgressObserver* observer)
{
    FileDigests result;
    result.status = FileDigestStatus::ReadFailed;
    const FileFacts before = factsNow();
    if (!before.known)
        return result;
    const std::uintmax_t sizeBefore = before.size;

    Chains chains = MakeChains(rows);
    digest_detail::ProgressPacer pacer(observer, sizeBefore);
    std::uintmax_t total = 0;
    result.status = ReadFile(in, sizeBefore, rows, chains, pacer, total);
    if (result.status != FileDigestStatus::Done)
        return result;

    // A file cut short or grown while it was read gives the digest of neither
    // content: that is no result. Files of the kernel's pseudo file systems
    // report no size and are taken as read.
    // A write that keeps the size moves the time: that content is mixed too.
    const FileFacts after = factsNow();
    const std::uintmax_t sizeAfter = after.size;
    const bool sizeUnknown = after.known && sizeBefore == 0 && sizeAfter == 0;
    if (!after.known)
    {
        result.status = FileDigestStatus::ReadFailed;
        return result;
    }
    if ((!sizeUnknown && (total != sizeBefore || total != sizeAfter)) || after.modified != before.modified)
    {
        result.status = FileDigestStatus::Changed;
        return result;
    }
    result.facts = before;

    pacer.Final(total);
    Finish(chains, result);
    return result;
}

// A stream over a file the platform opened: reads go straight to it, a chunk
// at a time, with no buffer of its own in between.
class ReaderBuffer : public std::streambuf
{
public:
    explicit ReaderBuffer(platform::RegularFileReader& file) : m_file(file) {}

protected:
    int_type underflow() override
    {
        const std::int64_t got = m_file.Read(&m_one, 1);
        if (got < 0)
            throw std::ios_base::failure("read");
        if (got == 0)
            return traits_type::eof();
        setg(&m_one, &m_one, &m_one + 1);
        return traits_type::to_int_type(m_one);
    }
    std::streamsize xsgetn(char* data, std::streamsize size) override
    {
        std::streamsize done = 0;
        if (gptr() < egptr() && size > 0)
        {
            *data = *gptr();
            gbump(1);
            done = 1;
        }
        while (done < size)
        {
            const std::int64_t got = m_file.Read(data + done, static_cast<std::size_t>(size - done));
            if (got < 0)
                throw std::ios_base::failure("read");
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

private:
    platform::RegularFileReader& m_file;
    char m_one = 0;
};

} // namespace

FileDigests HashFileRows(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& native,
                         ProgressObserver* observer)
{
    if (native.empty())
        return {};
    std::ifstream in(native, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return {};
    // Asked by name, size only: a stream gives no other way, and a name
    // that stands for a link is followed, as the open did.
    FileDigests result = HashOpened(
        rows, in,
        [&native] {
            FileFacts facts;
            std::error_code error;
            facts.size = std::filesystem::file_size(native, error);
            facts.known = !error;
            return facts;
        },
        observer);
    result.facts = FileFacts{};
    return result;
}

FileDigests HashRegularFileRows(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& native,
                                ProgressObserver* observer)
{
    FileDigests result;
    platform::RegularFileReader file;
    if (native.empty() || !file.Open(native))
        return result;
    ReaderBuffer buffer(file);
    // A failed read throws from the buffer; the stream turns it into badbit.
    std::istream in(&buffer);
    return HashOpened(
        rows, in,
        [&file, opened = true]() mutable {
            // First as the file was opened, then as it is now.
            FileFacts facts;
            if (std::exchange(opened, false))
                facts = {true, file.OpenedSize(), file.OpenedModified()};
            else
                facts.known = file.Facts(facts.size, facts.modified);
            return facts;
        },
        observer);
}

FileDigests HashStreamRows(std::span<const DigestAlgorithm* const> rows, std::istream& in, ProgressObserver* observer)
{
    FileDigests result;
    Chains chains = MakeChains(rows);
    digest_detail::ProgressPacer pacer(observer, 0);
    std::uintmax_t total = 0;
    InTurn reader(in, kReadChunk);
    result.status = Pump(reader, chains, pacer, total);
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
