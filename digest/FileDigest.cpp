#include "digest/FileDigest.h"

#include "digest/private/DigestChain.h"
#include "digest/private/ProgressPacer.h"
#include "digest/private/TextBytes.h"

#include <fstream>
#include <vector>

namespace
{
// Large reads: a source pumping into the hash filter reads one hash block at a
// time (64 or 128 bytes), which halves the speed of the faster algorithms. A
// chunk also bounds how long a stop request waits: a few milliseconds even for
// the slowest algorithm.
constexpr std::size_t kReadChunk = std::size_t(1) << 20;

} // namespace

void ProgressObserver::OnProgress(std::uint64_t, std::uint64_t) {}

bool ProgressObserver::StopRequested()
{
    return false;
}

FileDigest HashFile(const DigestAlgorithm& row, const wxString& path, ProgressObserver* observer)
{
    FileDigest result;
    const std::filesystem::path native = digest_detail::NativePath(path);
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

    digest_detail::DigestChain chain(row);
    digest_detail::ProgressPacer pacer(observer, sizeBefore);
    std::vector<char> chunk(kReadChunk);
    std::uintmax_t total = 0;
    for (;;)
    {
        if (pacer.Stop())
        {
            result.status = FileDigestStatus::Stopped;
            return result;
        }
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (in.bad() || (!in && !in.eof()))
            return result;
        if (got > 0)
        {
            chain.Put(chunk.data(), static_cast<std::size_t>(got));
            total += static_cast<std::uintmax_t>(got);
            pacer.Report(total);
        }
        if (!in)
            break;
    }

    // A file cut short or grown while it was read gives the digest of neither
    // content: that is a failed read, not a result. Files of the kernel's
    // pseudo file systems report no size and are taken as read.
    const std::uintmax_t sizeAfter = std::filesystem::file_size(native, error);
    const bool sizeUnknown = !error && sizeBefore == 0 && sizeAfter == 0;
    if (error || (!sizeUnknown && (total != sizeBefore || total != sizeAfter)))
        return result;

    pacer.Final(total);
    result.digest = chain.Finish();
    result.status = FileDigestStatus::Done;
    return result;
}
