// The progress line on standard error: per file being hashed, its share done
// and its speed, fed by the engine's progress observer.
#pragma once

#include "digest/FileDigest.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace cli
{

class ProgressBoard
{
public:
    // columns: the terminal's width (0: unknown). The line stays narrower, so
    // that it never wraps onto a new line.
    explicit ProgressBoard(unsigned columns);

    // key: the file's place in the argument order, in which files are shown.
    void Update(std::size_t key, const std::string& name, std::uint64_t done, std::uint64_t total,
                std::chrono::steady_clock::duration elapsed);
    void Done(std::size_t key);
    // Wipes the line, so that result lines on the same terminal start clean.
    void Clear();

    // The line for these entries, cut to width characters (UTF-8 sequences
    // whole). Public for its tests.
    static std::string Line(const std::map<std::size_t, std::string>& entries, std::size_t width);

private:
    void Draw();

    std::mutex m_mutex;
    std::size_t m_width;
    std::map<std::size_t, std::string> m_entries;
    std::size_t m_drawn = 0; // characters on the line now
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// The engine's observer for one file, reporting under one key of the board.
class FileProgress : public ProgressObserver
{
public:
    FileProgress(ProgressBoard& board, std::size_t key, std::string name);
    void OnProgress(std::uint64_t done, std::uint64_t total) override;

private:
    ProgressBoard& m_board;
    std::size_t m_key;
    std::string m_name;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace cli
