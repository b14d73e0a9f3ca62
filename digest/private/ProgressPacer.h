// Tells a progress observer at most every kProgressIntervalMs, and once at the end.
#pragma once

#include "digest/private/Internal.h"

#include "digest/FileDigest.h"

#include <chrono>
#include <cstdint>

namespace digest_detail
{

// Forwards a running count to an observer, which may be null: Report drops counts that come too
// soon after the last one forwarded, Final drops none, and without an observer Stop is false.
class ProgressPacer
{
public:
    ProgressPacer(ProgressObserver* observer, std::uint64_t total) : m_observer(observer), m_total(total) {}
    void Report(std::uint64_t done)
    {
        if (!m_observer)
            return;
        const auto now = std::chrono::steady_clock::now();
        // A dropped count leaves m_last alone, so frequent calls cannot keep postponing the next
        // one.
        if (now - m_last < std::chrono::milliseconds(kProgressIntervalMs))
            return;
        m_last = now;
        m_observer->OnProgress(done, m_total);
    }
    // Skips the interval check, so the closing count arrives even right after a Report.
    void Final(std::uint64_t done)
    {
        if (m_observer)
            m_observer->OnProgress(done, m_total);
    }
    bool Stop() const { return m_observer && m_observer->StopRequested(); }

private:
    ProgressObserver* m_observer;
    std::uint64_t m_total;
    // Counts from construction, so work shorter than one interval is told of only through Final.
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace digest_detail
