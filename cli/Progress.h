// The progress line on standard error: per file being hashed, its share done
// and its speed, fed by the engine's progress observer.
#pragma once

#include "digest/FileDigest.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace cli
{

class ProgressBoard
{
public:
    // slots: the most files in progress at once.
    explicit ProgressBoard(std::size_t slots);

    void Update(std::size_t slot, const std::string& name, std::uint64_t done, std::uint64_t total,
                std::chrono::steady_clock::duration elapsed);
    void Done(std::size_t slot);
    // Wipes the line, so that result lines on the same terminal start clean.
    void Clear();

private:
    struct Slot
    {
        bool active = false;
        std::string text;
    };
    void Draw();

    std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::size_t m_drawn = 0; // characters on the line now
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// The engine's observer for one file, reporting to one slot of the board.
class FileProgress : public ProgressObserver
{
public:
    FileProgress(ProgressBoard& board, std::size_t slot, std::string name);
    void OnProgress(std::uint64_t done, std::uint64_t total) override;

private:
    ProgressBoard& m_board;
    std::size_t m_slot;
    std::string m_name;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace cli
