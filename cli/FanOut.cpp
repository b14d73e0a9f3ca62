/*
 * Hashes one file with several algorithms at once: the calling thread reads chunks into a shared
 * ring, and one thread per row hashes them through a stream view of that ring. The producer
 * repeats Fill and Publish and finishes with End; a consumer pairs each successful Take with a
 * Release. One mutex and one condition variable guard the counters, while chunk bytes are read and
 * written outside the lock. The results are gathered after the joins, and a single failed row
 * fails the whole file.
 */
#include "cli/FanOut.h"

#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <streambuf>
#include <system_error>
#include <thread>
#include <vector>

namespace cli
{

namespace
{

constexpr std::size_t kChunk = std::size_t(1) << 20;
// Bounds both memory and lead: the ring holds 4 MiB whatever the file's size, and the reader gets
// at most four chunks ahead of the slowest consumer.
constexpr std::size_t kChunks = 4;

// One producer's chunks, each seen by every consumer, in a ring: a slot is
// filled again once every consumer has released it.
class Broadcast
{
public:
    explicit Broadcast(std::size_t consumers)
        : m_buffers(kChunks, std::vector<char>(kChunk)), m_sizes(kChunks), m_pending(kChunks), m_next(consumers)
    {
    }

    // The producer's next buffer, once every consumer is done with it.
    char* Fill()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A slot with nothing pending belongs to the producer until Publish, since consumers stop
        // at m_produced. That is why the caller may fill the buffer after the lock is gone.
        m_changed.wait(lock, [&] { return m_pending[m_produced % kChunks] == 0; });
        return m_buffers[m_produced % kChunks].data();
    }
    void Publish(std::size_t size)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sizes[m_produced % kChunks] = size;
            // Size and count are set in the same locked step that raises m_produced, so a consumer
            // that sees the chunk also sees both.
            m_pending[m_produced % kChunks] = m_next.size();
            ++m_produced;
        }
        m_changed.notify_all();
    }
    void End()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    // Consumer c's next chunk; false at the end.
    bool Take(std::size_t c, char*& data, std::size_t& size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_next[c] < m_produced || m_ended; });
        // Tested after the wait, so chunks published before End are still handed out; false comes
        // only when this consumer has caught up. Take does not advance: a second Take without
        // Release gives the same chunk.
        if (m_next[c] == m_produced)
            return false;
        data = m_buffers[m_next[c] % kChunks].data();
        size = m_sizes[m_next[c] % kChunks];
        return true;
    }
    void Release(std::size_t c)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Frees the slot of the current chunk and then steps on: at chunk 5 it lowers the
            // count of slot 1 and moves to chunk 6.
            --m_pending[m_next[c]++ % kChunks];
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<char>> m_buffers;
    std::vector<std::size_t> m_sizes;
    std::vector<std::size_t> m_pending; // per slot: consumers yet to release it
    std::vector<std::size_t> m_next;    // per consumer: the chunk it takes next
    std::size_t m_produced = 0;
    bool m_ended = false;
};

// A consumer's view of the broadcast as a stream, for the engine's stream
// hashing.
class ConsumerBuffer : public std::streambuf
{
public:
    ConsumerBuffer(Broadcast& broadcast, std::size_t consumer) : m_broadcast(broadcast), m_consumer(consumer) {}
    ~ConsumerBuffer() override { Drain(); }

    // Releases what is left, so that the producer never waits for a consumer
    // that stopped reading.
    void Drain()
    {
        // Marking the chunk as fully read makes the next underflow release it and take another,
        // until the producer has ended.
        while (underflow() != traits_type::eof())
            setg(egptr(), egptr(), egptr());
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // A chunk is given back only when the next one is asked for, because the stream's pointers
        // lead into it until then. At the end m_holding is false, so further calls release nothing
        // twice.
        if (m_holding)
            m_broadcast.Release(m_consumer);
        char* data = nullptr;
        std::size_t size = 0;
        m_holding = m_broadcast.Take(m_consumer, data, size);
        if (!m_holding)
            return traits_type::eof();
        setg(data, data, data + size);
        return size ? traits_type::to_int_type(*data) : underflow();
    }

private:
    Broadcast& m_broadcast;
    std::size_t m_consumer;
    bool m_holding = false;
};

} // namespace

FileDigests HashRowsInParallel(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& path,
                               ProgressObserver* observer)
{
    FileDigests result;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return result;
    // From here on every early return reports a failed read; before this, the default status
    // stands for a file that did not open.
    result.status = FileDigestStatus::ReadFailed;
    std::error_code error;
    const std::uintmax_t sizeBefore = std::filesystem::file_size(path, error);
    if (error)
        return result;

    Broadcast broadcast(rows.size());
    std::vector<FileDigests> digests(rows.size());
    std::vector<std::thread> threads;
    threads.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        threads.emplace_back([&, r] {
            // Lives outside the try, so it is drained even after hashing throws; otherwise the
            // producer would wait in Fill for this row forever. Each thread writes only its own
            // element of digests, which needs no lock.
            ConsumerBuffer buffer(broadcast, r);
            std::istream stream(&buffer);
            try
            {
                digests[r] = HashStreamRows(rows.subspan(r, 1), stream);
            }
            catch (const std::exception&)
            {
                digests[r].status = FileDigestStatus::ReadFailed;
            }
        });

    std::uintmax_t total = 0;
    bool stopped = false, failed = false;
    for (;;)
    {
        if (observer && observer->StopRequested())
        {
            stopped = true;
            break;
        }
        char* data = broadcast.Fill();
        in.read(data, static_cast<std::streamsize>(kChunk));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        // A short last read sets the fail bit together with eof, which is no error. A file of 2.5
        // MiB publishes 1, 1 and 0.5 MiB, then leaves the loop; one of exactly 2 MiB needs a third
        // read that gets nothing and publishes nothing.
        if (in.bad() || (!in && !in.eof()))
        {
            failed = true;
            break;
        }
        if (got > 0)
        {
            broadcast.Publish(got);
            total += got;
            if (observer)
                observer->OnProgress(total, sizeBefore);
        }
        if (!in)
            break;
    }
    // Needed on every way out of the loop, before the joins: consumers that have caught up wait
    // until they see the end.
    broadcast.End();
    for (std::thread& thread : threads)
        thread.join();

    if (stopped)
    {
        result.status = FileDigestStatus::Stopped;
        return result;
    }
    const std::uintmax_t sizeAfter = std::filesystem::file_size(path, error);
    // The bytes read must equal the size both before and after, so a file that grew or shrank
    // meanwhile yields no digest.
    if (failed || error || total != sizeBefore || total != sizeAfter)
        return result;
    for (const FileDigests& digest : digests)
    {
        if (digest.status != FileDigestStatus::Done)
            return result;
        result.digests.push_back(digest.digests.front());
    }
    result.status = FileDigestStatus::Done;
    return result;
}

} // namespace cli
