/*
 * Keeps one status line on standard error, redrawn in place with a carriage return. A FileProgress
 * adds the time since its construction to each engine report and passes it to the board, which
 * stores the text under the file's key and draws at intervals. One mutex guards the entries and
 * the drawn width, so several workers can report at once. Clear has to come before other text is
 * written to the same terminal.
 */
#include "cli/Progress.h"

#include "cli/Console.h"
#include "cli/Output.h"

#include <algorithm>
#include <cstdio>

namespace cli
{

namespace
{

// Where the terminal does not tell its width.
constexpr std::size_t kDefaultColumns = 80;
constexpr std::size_t kNameWidth = 24;
constexpr auto kDrawInterval = std::chrono::milliseconds(100);

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters as the terminal counts them: each UTF-8 sequence one.
std::size_t Columns(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// The first columns characters of text, no sequence cut.
std::string Cut(const std::string& text, std::size_t columns)
{
    std::size_t seen = 0;
    // Stops at the start of character number columns + 1: for "abcd" and 3, seen is 3 at d, which
    // leaves "abc".
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!IsContinuation(text[i]) && seen++ == columns)
            return text.substr(0, i);
    return text;
}

std::string ShortName(const std::string& name)
{
    std::string shown = Quoted(name);
    const std::size_t columns = Columns(shown);
    if (columns <= kNameWidth)
        return shown;
    // Cut at the front, where the folders are; the file's own name stays.
    std::size_t drop = columns - (kNameWidth - 3), i = 0;
    // Room is kept for the dots: of 30 columns 9 are dropped, and 21 plus "..." make 24.
    for (; i < shown.size() && drop > 0; ++i)
        if (!IsContinuation(shown[i]))
            --drop;
    // The last character dropped may have continuation bytes left, which must go too.
    while (i < shown.size() && IsContinuation(shown[i]))
        ++i;
    return "..." + shown.substr(i);
}

} // namespace

ProgressBoard::ProgressBoard(unsigned columns)
    : m_width((columns ? columns : kDefaultColumns) - 1) // the last column would wrap on some terminals
{
}

std::string ProgressBoard::Line(const std::map<std::size_t, std::string>& entries, std::size_t width)
{
    std::string text;
    for (const auto& [key, entry] : entries)
    {
        if (!text.empty())
            text += "  |  ";
        text += entry;
    }
    return Cut(text, width);
}

void ProgressBoard::Update(std::size_t key, const std::string& name, std::uint64_t done, std::uint64_t total,
                           std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // The average since the start, in units of 10^6 bytes; no time elapsed gives 0 rather than a
    // division by zero.
    const double rate = seconds > 0 ? static_cast<double>(done) / 1e6 / seconds : 0.0;
    char figures[64];
    // Without a total there is no percentage, so the amount read is shown. A file that grew past
    // its total stays at 100%.
    if (total > 0)
        std::snprintf(figures, sizeof figures, " %3u%% %7.1f MB/s",
                      static_cast<unsigned>(done >= total ? 100 : done * 100 / total), rate);
    else
        std::snprintf(figures, sizeof figures, " %.1f MB %7.1f MB/s", static_cast<double>(done) / 1e6, rate);

    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored even when the draw is skipped, so the next draw, whichever file causes it, shows it.
    m_entries[key] = ShortName(name) + figures;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDraw < kDrawInterval)
        return;
    m_lastDraw = now;
    Draw();
}

// Does not redraw: the entry stays on the screen until the next draw or Clear.
void ProgressBoard::Done(std::size_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(key);
}

void ProgressBoard::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_drawn == 0)
        return;
    // A return, m_drawn blanks, a return: the old text is overwritten and the cursor ends at the
    // line's start.
    std::string line(m_drawn + 2, ' ');
    line.front() = '\r';
    line.back() = '\r';
    std::string ignored;
    console::Write(console::StandardStream::Error, line, ignored);
    m_drawn = 0;
}

// Runs with m_mutex already held by Update; locking it again here would deadlock.
void ProgressBoard::Draw()
{
    const std::string text = Line(m_entries, m_width);
    const std::size_t columns = Columns(text);
    std::string line(1, '\r');
    line += text;
    // Blanks cover what a longer line left behind: 40 columns after 60 get 20 blanks.
    if (columns < m_drawn)
        line += std::string(m_drawn - columns, ' ');
    std::string ignored;
    console::Write(console::StandardStream::Error, line, ignored);
    // Keeps the widest line since the last Clear, so that Clear wipes all of it.
    m_drawn = std::max(m_drawn, columns);
}

// Holds only a reference, so the board must outlive it.
FileProgress::FileProgress(ProgressBoard& board, std::size_t key, std::string name)
    : m_board(board), m_key(key), m_name(std::move(name))
{
}

void FileProgress::OnProgress(std::uint64_t done, std::uint64_t total)
{
    m_board.Update(m_key, m_name, done, total, std::chrono::steady_clock::now() - m_start);
}

} // namespace cli
