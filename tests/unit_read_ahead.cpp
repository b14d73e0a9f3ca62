// The read-ahead ring: the stream's bytes in order, a failed read reported as
// such, and a reader that never runs more than the ring ahead nor outlives it.
#include "digest/private/ReadAhead.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>

namespace
{
TALLYHASH_ENGINE_ENVIRONMENT;

using digest_detail::ReadAhead;

// Everything the ring hands out, in order; the last Take's answer in last.
std::string TakeAll(ReadAhead& ahead, ReadAhead::Next& last)
{
    std::string taken;
    const char* data = nullptr;
    std::size_t size = 0;
    while ((last = ahead.Take(data, size)) == ReadAhead::Next::Chunk)
    {
        taken.append(data, size);
        ahead.Release();
    }
    return taken;
}

std::string Pattern(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 2654435761u) >> 11);
    return s;
}

TEST(ReadAhead, DeliversTheStreamInOrderWhateverItsLength)
{
    const std::size_t chunk = 4096;
    for (std::size_t length : {std::size_t(0), std::size_t(1), chunk - 1, chunk, chunk + 1, 3 * chunk, 40 * chunk + 7})
    {
        const std::string content = Pattern(length);
        std::istringstream in(content);
        ReadAhead ahead(in, chunk, 3);
        ReadAhead::Next last{};
        EXPECT_EQ(TakeAll(ahead, last), content) << length << " bytes";
        EXPECT_EQ(last, ReadAhead::Next::End) << length << " bytes";
        const char* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(ahead.Take(data, size), ReadAhead::Next::End) << "the end stays the end";
    }
}

// Gives pattern bytes forever, or throws (a failing device) once failAt bytes
// are out; counts what it gave.
class EndlessSource : public std::streambuf
{
public:
    explicit EndlessSource(std::size_t failAt) : m_failAt(failAt), m_block(Pattern(1000)) {}
    std::atomic<std::size_t> given{0};

protected:
    int_type underflow() override
    {
        if (given >= m_failAt)
            throw std::runtime_error("input/output error");
        given += m_block.size();
        setg(m_block.data(), m_block.data(), m_block.data() + m_block.size());
        return traits_type::to_int_type(m_block[0]);
    }

private:
    std::size_t m_failAt;
    std::string m_block;
};

TEST(ReadAhead, AFailedReadIsAFailureNotAnEnd)
{
    EndlessSource source(50000);
    std::istream in(&source);
    ReadAhead ahead(in, 4096, 2);
    ReadAhead::Next last{};
    const std::string taken = TakeAll(ahead, last);
    EXPECT_EQ(last, ReadAhead::Next::Failed);
    EXPECT_LE(taken.size(), 50000u);
    std::string expected;
    while (expected.size() < taken.size())
        expected += Pattern(1000);
    EXPECT_EQ(taken, expected.substr(0, taken.size())) << "the chunks before the failure are the stream's bytes";
}

TEST(ReadAhead, TheReaderStaysWithinTheRingAndStopsWithIt)
{
    const std::size_t chunk = 4096, chunks = 3;
    EndlessSource source(std::size_t(-1));
    std::istream in(&source);
    {
        ReadAhead ahead(in, chunk, chunks);
        const char* data = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(ahead.Take(data, size), ReadAhead::Next::Chunk);
        // The reader fills the ring and waits: it may not read on while the
        // consumer holds on, or memory would grow with the stream.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_LE(source.given.load(), chunks * chunk + 1000);
        EXPECT_GE(source.given.load(), chunks * chunk);
        // Leaving the scope here, with a chunk taken and the ring full, must
        // end the reader rather than wait for an endless stream's end.
    }
    const std::size_t afterwards = source.given.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(source.given.load(), afterwards) << "the reader outlived the ring";
}

} // namespace
