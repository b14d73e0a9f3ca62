// Reads a stream on a thread of its own into a small ring of chunk buffers, so
// that reading the next chunk overlaps hashing this one. At several GB/s the
// read (a copy out of the page cache) costs as much as the checksum itself.
// Memory stays at chunks x chunkSize whatever the stream's length.
#pragma once

#include "digest/private/Internal.h"

#include <condition_variable>
#include <cstddef>
#include <istream>
#include <mutex>
#include <thread>
#include <vector>

namespace digest_detail
{

class ReadAhead
{
public:
    enum class Next
    {
        Chunk,  // data and size hold the next chunk, until Release
        End,    // the stream ended after the chunks already taken
        Failed, // the stream could not be read
    };

    // Throws std::system_error where no thread can be started.
    ReadAhead(std::istream& in, std::size_t chunkSize, std::size_t chunks);
    // Stops the reader (after the read it is in) and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits for the next chunk.
    Next Take(const char*& data, std::size_t& size);
    // Hands the chunk taken last back to the reader.
    void Release();

private:
    void ReadLoop();

    std::istream& m_in;
    std::vector<std::vector<char>> m_buffers;
    std::vector<std::size_t> m_sizes;
    std::size_t m_readSlot = 0; // the reader's next buffer
    std::size_t m_takeSlot = 0; // the consumer's next buffer

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_filled = 0;
    bool m_ended = false;
    bool m_failed = false;
    bool m_stopping = false;

    std::thread m_reader; // last: starts once everything above is ready
};

} // namespace digest_detail
