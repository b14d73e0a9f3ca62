/*
 * Reads a stream on a second thread so the next chunks are ready before the consumer asks.
 * ReadLoop and the consumer walk the same ring of buffers: the loop fills a slot and counts it in
 * m_filled, Take lends out the oldest filled slot, and Release gives it back. All shared state
 * changes under m_mutex, and each change is followed by a notify on m_changed, on which both sides
 * wait.
 */
#include "digest/private/ReadAhead.h"

namespace digest_detail
{

// Members initialise in declaration order, so m_reader must be declared after everything ReadLoop
// touches.
ReadAhead::ReadAhead(std::istream& in, std::size_t chunkSize, std::size_t chunks)
    : m_in(in), m_buffers(chunks, std::vector<char>(chunkSize)), m_sizes(chunks, 0), m_reader([this] { ReadLoop(); })
{
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

void ReadAhead::ReadLoop()
{
    for (;;)
    {
        std::size_t slot;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_filled < m_buffers.size(); });
            if (m_stopping)
                return;
            slot = m_readSlot;
        }
        // The slot is the reader's alone until it is counted as filled.
        std::vector<char>& buffer = m_buffers[slot];
        bool failed = false;
        std::streamsize got = 0;
        try
        {
            m_in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            got = m_in.gcount();
            failed = m_in.bad() || (!m_in && !m_in.eof());
        }
        catch (...)
        {
            failed = true;
        }
        const bool ended = !failed && !m_in;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A short last read is counted together with m_ended, so its bytes are still handed
            // out.
            if (!failed && got > 0)
            {
                m_sizes[slot] = static_cast<std::size_t>(got);
                m_readSlot = (slot + 1) % m_buffers.size();
                ++m_filled;
            }
            m_failed = failed;
            m_ended = ended;
        }
        m_changed.notify_all();
        if (failed || ended)
            return;
    }
}

ReadAhead::Next ReadAhead::Take(const char*& data, std::size_t& size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_filled > 0 || m_ended || m_failed; });
    // A failure outranks chunks still waiting; the end is reported only once they are used up.
    if (m_failed)
        return Next::Failed;
    if (m_filled == 0)
        return Next::End;
    data = m_buffers[m_takeSlot].data();
    size = m_sizes[m_takeSlot];
    return Next::Chunk;
}

// Call once per chunk taken: the reader may then overwrite the lent data.
void ReadAhead::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_takeSlot = (m_takeSlot + 1) % m_buffers.size();
        --m_filled;
    }
    m_changed.notify_all();
}

} // namespace digest_detail
