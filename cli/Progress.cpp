#include "cli/Progress.h"

#include "cli/Console.h"

#include <algorithm>
#include <cstdio>

namespace cli
{

namespace
{

// A line that fits a usual terminal; longer names are cut at the front.
constexpr std::size_t kWidth = 78;
constexpr std::size_t kNameWidth = 24;
constexpr auto kDrawInterval = std::chrono::milliseconds(100);

std::string ShortName(const std::string& name)
{
    bool escaped = false;
    std::string shown = EscapedName(name, escaped);
    if (shown.size() > kNameWidth)
        shown.replace(0, shown.size() - (kNameWidth - 3), "...");
    return shown;
}

} // namespace

ProgressBoard::ProgressBoard(std::size_t slots) : m_slots(slots) {}

void ProgressBoard::Update(std::size_t slot, const std::string& name, std::uint64_t done, std::uint64_t total,
                           std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / 1e6 / seconds : 0.0;
    char figures[64];
    if (total > 0)
        std::snprintf(figures, sizeof figures, " %3u%% %7.1f MB/s",
                      static_cast<unsigned>(done >= total ? 100 : done * 100 / total), rate);
    else
        std::snprintf(figures, sizeof figures, " %.1f MB %7.1f MB/s", static_cast<double>(done) / 1e6, rate);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot >= m_slots.size())
        return;
    m_slots[slot].active = true;
    m_slots[slot].text = ShortName(name) + figures;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDraw < kDrawInterval)
        return;
    m_lastDraw = now;
    Draw();
}

void ProgressBoard::Done(std::size_t slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot < m_slots.size())
        m_slots[slot].active = false;
}

void ProgressBoard::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_drawn == 0)
        return;
    std::string line(m_drawn + 2, ' ');
    line.front() = '\r';
    line.back() = '\r';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    m_drawn = 0;
}

void ProgressBoard::Draw()
{
    std::string text;
    for (const Slot& slot : m_slots)
    {
        if (!slot.active)
            continue;
        if (!text.empty())
            text += "  |  ";
        text += slot.text;
    }
    if (text.size() > kWidth)
        text.resize(kWidth);
    std::string line(1, '\r');
    line += text;
    if (text.size() < m_drawn)
        line += std::string(m_drawn - text.size(), ' ');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    m_drawn = std::max(m_drawn, text.size());
}

FileProgress::FileProgress(ProgressBoard& board, std::size_t slot, std::string name)
    : m_board(board), m_slot(slot), m_name(std::move(name))
{
}

void FileProgress::OnProgress(std::uint64_t done, std::uint64_t total)
{
    m_board.Update(m_slot, m_name, done, total, std::chrono::steady_clock::now() - m_start);
}

} // namespace cli
